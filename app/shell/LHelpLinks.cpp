// The extra links of the main window's Help menu (LHelpLinks.h).
#include "app/shell/LHelpLinks.h"

#include "app/kit/LCommandIds.h"
#include "foundation/LSystemUtils.h"
#include "services/LWebLinks.h"
#include "toolkit/frame/LCocoaMenuImpl.h"

void LHelpLinks::AddToHelpMenu(LWindow* window, const LHelpLink* links, int count) {
  pLinks = links;
  nCount = links ? count : 0;
  LNativeMenu help = LCocoaMenuImpl::helpMenu();
  if (!help || !window) return;
  // A separator after the shell's items, then the links whose pages are
  // configured (a link that would open nothing is left out).
  bool separatorDue = LCocoaMenuImpl::getItemCount(help) > 0;
  for (int i = 0; i < nCount; ++i) {
    char url[kShortTextSize] = {};
    if (!pLinks[i].szTitle || !pLinks[i].szTitle[0]) continue;
    MakeWebPageURL(url, pLinks[i].szTopic);
    if (!url[0]) continue;
    if (separatorDue) LCocoaMenuImpl::addSeparator(help);
    separatorDue = false;
    LCocoaMenuImpl::addItem(help, kCmdFirstHelpLink + i, pLinks[i].szTitle);
  }
}

bool LHelpLinks::OpenLink(int command) const {
  int index = command - kCmdFirstHelpLink;
  if (!pLinks || index < 0 || index >= nCount) return false;
  // A page of the maker's web host; nothing opens while no host is set up.
  char url[kShortTextSize] = {};
  MakeWebPageURL(url, pLinks[index].szTopic);
  if (url[0]) OpenURL(url);
  return true;
}
