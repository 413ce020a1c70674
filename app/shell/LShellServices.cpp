// The shell's one service table (LShellServices.h): every entry empty until
// the program fills it in before the application starts.
#include "app/shell/LShellServices.h"

LShellServices g_shellServices;
