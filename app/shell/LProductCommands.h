// The product's commands of the main window: the maker's pages of the Help
// menu (product, support, suggestion, bug report, newsletter, company,
// business, forum and social pages), the toolbar's share links, Install
// Related Tools, Check for New Version, the suite and the push-notification
// info bar's commands. The main window's command table (kMainCommands) runs
// them; they call the product services (services/) by name. Here too the
// main window's product part around its life (LProductCommands.cpp:
// MainDialog's OnFrameCreated, OnFrameShown, OnThanksTimer, OnClosing,
// OnFrameClosed): usage counts, crash detection, the push-notification
// client, the thanks pages, the run statistics with the closing prompts and
// the launch-at-login entry. The frame (toolkit/frame/LMainWindow.h) builds
// the menus and asks IsProductCommandAvailable which items lead somewhere.
#pragma once

#include "foundation/LString.h"

class LMainWindow;

// Opens the page of a Help or Share menu command that shows the maker's
// page on one of its hosts (kCmdProductPage, kCmdSupportPage,
// kCmdBusinessPage, kCmdForumPage, kCmdLikeOnFacebook, kCmdShareLike,
// kCmdFollowOnTwitter); a page whose host is not configured is not opened,
// and the user is told so.
void OpenMakerPage(int command);
// The feedback page with an optional suggestion.
void OpenSuggestionPage(const char* text);
// The bug-report page with the installation id, the system facts and the
// last bug-report thread.
void OpenBugReportPage();
// The maker's home page and the newsletter page, or the notice that the
// program has no address for them.
void OpenCompanyHomePage();
void OpenNewsletterCommand();
// The share link of the product page by a short status message (Share
// menu); nothing without a product page or a configured share host.
void ShareProductPageByTweet(const LMainWindow& window);
// Whether the command of the Help or Share menu, or the toolbar's suite
// button, leads somewhere: its page's host is configured, or there is
// something to install, check or offer. productPage: the window's
// szProductPage, which the share links need. Every other command: true.
bool IsProductCommandAvailable(int command, const char* productPage);
// The product page as an https address (the about box's link); false (and
// the empty text) while the product web host is not configured.
bool MakeProductPageURL(char out[kShortTextSize]);
// The product page's host and path into the window's szProductPage (empty
// while the product web host is not configured) and its percent-encoded
// form into szEncodedProductPage.
void FillProductPage(LMainWindow& window);
