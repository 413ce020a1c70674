// The online-banking services of the account windows and their styled
// questions (LAccountServices.h).
#include "app/shell/LAccountServices.h"

#include "toolkit/LMessageBox.h"

LAccountServices& GetAccountServices() {
  static LAccountServices services;
  return services;
}

bool AskWithStyle(LNativeView owner, int style, const char* text, const char* heading,
                  const char* first, const char* second) {
  LMessageBox box(owner, text, heading);
  box.style = style;
  CopyStringBounded(box.button1, first, sizeof box.button1);
  CopyStringBounded(box.button2, second, sizeof box.button2);
  return box.Show() == 1;
}
