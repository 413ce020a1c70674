// The extra links of the main window's Help menu: pages of the maker's web
// host, each a menu item of its own.
#pragma once

#include "toolkit/LWindow.h"

// One extra link of the Help menu.
struct LHelpLink {
  const char* szTitle;
  const char* szTopic;  // "+" and a path: a page of the maker's web host
};

struct LHelpLinks {
  // Adds one Help menu item per link (kCmdFirstHelpLink + index) to the window's
  // main menu and keeps the table.
  void AddToHelpMenu(LWindow* window, const LHelpLink* links, int count);
  // Opens the link of the command; false when the command names none.
  bool OpenLink(int command) const;

  const LHelpLink* pLinks = nullptr;  // the table of links, the caller's
  int nCount = 0;                     // links in the table
};
