// Construction of the application's list and report windows and
// their help topics.
#include "app/shell/LApplicationWindows.h"

#include "app/shell/LDialogLayout.h"

