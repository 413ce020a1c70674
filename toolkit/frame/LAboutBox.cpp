// The about box (LAboutBox.h).
#include "toolkit/frame/LAboutBox.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LSharedSettings.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LCocoaFrameServices.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/views/LEditView.h"
#include "toolkit/views/LGuiFont.h"

namespace {

// Builds the modal about box and switches it between an icon-and-version page and a read-only text
// page. OnInitDialog loads both texts first, because whether they are empty decides the box's size
// and which tabs stay. It then creates the controls of both pages and lets ShowSelectedTab pick
// one. Later tab changes arrive through OnCommand and take the same path. bAboutPageShown records
// the page on view, so that OnActivate can apply it again. The two free functions supply the
// link's address and the texts.
int Round(double x) { return static_cast<int>(x + 0.5); }

constexpr int kAboutIconResource = 323;
constexpr const char* kDefaultDistributor = "QXV Software";

// An http or https address with a host name after the "//".
bool IsDistributorAddress(const char* text) {
  // Stays null unless a scheme matches, in either letter case; at most one of the two can match,
  // as they differ at the fifth character.
  const char* rest = nullptr;
  if (strncasecmp(text, "http://", 7) == 0) rest = text + 7;
  if (strncasecmp(text, "https://", 8) == 0) rest = text + 8;
  if (!rest || !*rest || *rest == '/' || *rest == ':') return false;
  // The scan covers the whole address. The cast keeps UTF-8 bytes from 0x80 up from counting as
  // negative, which would refuse them as control characters.
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) <= ' ' || *p == '"' || *p == '<' || *p == '>' || *p == '\\') return false;
  return true;
}

// The box's client size: the About page's, or with a licence or credits
// tab the larger of it and the text pages', so that the box keeps one size
// whichever tab is chosen.
void AboutBoxSize(const LAboutBox& box, int* width, int* height) {
  // With cells of 8 x 16 pixels the About page needs 340 x 240; any text raises that to 500 x 565.
  double cw = box.fCharWidthPixels, ch = box.fCharHeightPixels;
  *width = Round(42.5 * cw);
  *height = Round(15 * ch);
  if (!box.strLicenseTerms.IsEmpty() || !box.strCredits.IsEmpty()) {
    *width = std::max(*width, Round(62.5 * cw));
    *height = std::max(*height, Round(35.3 * ch));
  }
}

}  // namespace

void GetDistributorWebAddress(char out[kShortTextSize]) {
  // The program's own page, as the product gives it; else none.
  char programPage[kShortTextSize] = "";
  // The service may be unset or may refuse; the buffer is emptied again then, whatever the call
  // left in it.
  auto page = GetMainWindowServices().getProgramPage;
  if (!page || !page(programPage)) programPage[0] = '\0';
  char url[kShortTextSize];
  GetSharedSetting("Distributor", "URL", "", url);
  // A bare host name ("www.example.com/page") is taken as an http address.
  char prefixed[kShortTextSize];
  if (url[0] && !std::strchr(url, ':')) {
    // Formatted into a second buffer, since SNPrintf must not read from the buffer it writes.
    SNPrintf(prefixed, kShortTextSize, "http://%s", url);
    StrlcpyUTF8(url, prefixed, kShortTextSize);
  }
  StrlcpyUTF8(out, IsDistributorAddress(url) ? url : programPage, kShortTextSize);
}

void LoadTextResource(const char* name, LString* text) {
  text->Clear();
  char folder[kShortTextSize], path[kShortTextSize];
  GetResourcesFolder(folder, sizeof folder);
  SNPrintf(path, kShortTextSize, "%s/resources/text/%s", folder, name);
  // A failed read counts as an empty text, which in turn removes the text's tab.
  if (!ReadWholeFile(path, *text)) text->Clear();
}

bool LAboutBox::Run(LNativeView parentView) { return DoModalWithCharSize(parentView, 42.5, 15); }

void LAboutBox::OnInitDialog() {
  double cw = fCharWidthPixels, ch = fCharHeightPixels, scale = GetBackingScaleFactor();
  // Both texts must be loaded before AboutBoxSize, which tests them for being empty.
  LoadTextResource("License.txt", &strLicenseTerms);
  LoadTextResource("Credits.txt", &strCredits);
  int W = 0, H = 0;
  AboutBoxSize(*this, &W, &H);
  LNativeView tabs = NewTabBarView(this, kIdAboutTabs, kCmdAboutTab);
  AddSubview(hView, tabs);
  // Adding or removing a tab sends no command, so the first page is chosen by the explicit
  // ShowSelectedTab at the end.
  for (const char* title : {"About", "License Terms", "Credits"}) AddTabBarTab(tabs, title);
  // Only a provisional place; each page's Show method moves the bar to its real one.
  MoveControl(kIdAboutTabs, 0, -300, 500, 30);

  // The icon's side in window pixels: 128 at a scale of 2. Its top, with a cell height of 16 and a
  // box height of 565, is 19 + 18 + 162 = 199.
  int s = static_cast<int>(64 * scale);
  // The About page's picture and texts, centred in the height the box keeps.
  int m = Round(1.2 * ch) + 2 * Round(0.59 * ch) + (H - Round(15 * ch)) / 2;
  AddSubview(hView, NewPictureView(kIdAboutIcon, kAboutIconResource, s, s));
  MoveControl(kIdAboutIcon, (W - s) / 2, m, s, s);

  LStaticStyle centred;
  centred.nAlignment = 1;
  int y = m + s + Round(0.59 * ch);
  LNativeView name = CreateStaticTextWithStyle(kIdAboutProductName, "Pursewell", &centred);
  LGuiFont bold;
  bold.InitFromControl(name, nullptr, kFontOn, kFontKeep, kFontKeep, 1.25f, kFontKeep);
  SetViewFont(name, &bold);
  MoveControl(kIdAboutProductName, 0, y, W, Round(1.25 * ch) + Round(0.25 * ch));

  // With a cell height of 16 the name's frame is 24 high and the version starts 29 below the
  // name's top, which leaves 5 pixels between them.
  y += Round(1.25 * ch) + Round(0.59 * ch);
  char text[kShortTextSize];
  SNPrintf(text, kShortTextSize, "Version %s", GetMainBundle()->strVersion.c_str());
  LNativeView version = CreateStaticTextWithStyle(kIdAboutVersion, text, &centred);
  LGuiFont small;
  small.InitFromControl(version, nullptr, kFontKeep, kFontKeep, kFontKeep, 0.8f, kFontKeep);
  SetViewFont(version, &small);
  // Measured only after the smaller font is set, as the distributor line is placed directly below
  // this height.
  int versionHeight = GetStaticTextHeight(kIdAboutVersion, W);
  MoveControl(kIdAboutVersion, 0, y, W, versionHeight);

  char distributor[kShortTextSize];
  GetSharedSetting("Distributor", "Name", kDefaultDistributor, distributor);
  SNPrintf(text, kShortTextSize, "Distributed by %s", distributor);
  LNativeView by = CreateStaticTextWithStyle(kIdAboutDistributor, text, &centred);
  SetViewFont(by, &small);
  int byTop = y + versionHeight;
  int byHeight = GetStaticTextHeight(kIdAboutDistributor, W);
  MoveControl(kIdAboutDistributor, 0, byTop, W, byHeight);

  // The link only while there is a page to open.
  char address[kShortTextSize];
  GetDistributorWebAddress(address);
  if (address[0]) {
    AddSubview(hView, NewLinkView(this, kIdAboutWebLink, "Pursewell Web Page", address));
    int G = MeasureTextWidth(0, "Pursewell Web Page");
    // Centred by the text's width alone; the extra cell of width lies to its right. For a box of
    // 340 and a text of 130 the link starts at 105.
    MoveControl(kIdAboutWebLink, (W - G) / 2, byTop + byHeight + Round(0.59 * ch) - 3, G + Round(1.0 * cw),
                Round(1.23 * ch));
  }

  LEditFlags flags;
  flags.bFlags[4] = true;  // read-only
  flags.bFlags[5] = true;  // border
  flags.bFlags[7] = true;  // vertical scroller
  CreateEditView(kIdAboutText, &flags);

  // Removed from the highest index down, so that the licence tab is still at 1 when its turn
  // comes.
  if (strCredits.IsEmpty()) RemoveTabBarTab(tabs, 2);
  if (strLicenseTerms.IsEmpty()) RemoveTabBarTab(tabs, 1);
  // A lone About tab offers no choice. The bar is then empty and its current index is -1, which
  // ShowSelectedTab takes as the About page.
  if (GetTabBarCount(tabs) == 1) RemoveTabBarTab(tabs, 0);
  SetControlText(kIdAboutText, strLicenseTerms.c_str());

  SetTitle("About Pursewell");
  // Needs all the controls in place, and comes before the centring because it resizes the window.
  ShowSelectedTab();
  CenterOnParent();
}

void LAboutBox::OnCommand(int command, int extraDetail) {
  if (command == kCmdAboutTab) {
    ShowSelectedTab();
    return;
  }
  LDialog::OnCommand(command, extraDetail);
}

// Applies the visibility of the page last shown again, without changing the tab or touching the
// text view.
void LAboutBox::OnActivate() {
  for (int id : {kIdAboutIcon, kIdAboutProductName, kIdAboutVersion, kIdAboutDistributor, kIdAboutWebLink})
    ShowControl(id, bAboutPageShown);
  Invalidate();
}

void LAboutBox::ShowSelectedTab() {
  LNativeView tabs = FindControlById(hView, kIdAboutTabs);
  // A missing tab bar counts as index 0, the About page.
  int tab = tabs ? GetTabBarCurrent(tabs) : 0;
  // With an empty licence text the second tab is the credits.
  if (tab <= 0) return ShowAboutPage();
  if (tab == 1 && !strLicenseTerms.IsEmpty()) return ShowTextPage(strLicenseTerms);
  ShowTextPage(strCredits);
}

void LAboutBox::ShowAboutPage() {
  double cw = fCharWidthPixels, ch = fCharHeightPixels;
  int W = 0, H = 0;
  AboutBoxSize(*this, &W, &H);
  int c = Round(1.25 * cw), d = Round(0.59 * ch);
  ShowControl(kIdAboutText, false);
  MoveControl(kIdAboutTabs, c, d, W - 2 * c, Round(1.6 * ch));
  bAboutPageShown = true;
  for (int id : {kIdAboutIcon, kIdAboutProductName, kIdAboutVersion, kIdAboutDistributor, kIdAboutWebLink})
    ShowControl(id, true);
  ResizeWindow(W, H, true);
}

void LAboutBox::ShowTextPage(const LString& text) {
  double cw = fCharWidthPixels, ch = fCharHeightPixels;
  int A = 0, B = 0;
  AboutBoxSize(*this, &A, &B);
  // The same size as ShowAboutPage sets, so changing tabs leaves the box as large as it was.
  ResizeWindow(A, B, true);
  SetControlText(kIdAboutText, text.c_str());
  int c = Round(1.25 * cw), d = Round(0.59 * ch);
  int e = Round(1.25 * cw), f = Round(1.2 * ch), g = Round(0.59 * ch);
  MoveControl(kIdAboutTabs, c, d, A - 2 * c, Round(1.6 * ch));
  // With cells of 8 x 16 and a box of 500 x 565, the text lies at 20, 37 and measures 460 x 510:
  // just below the tab bar, which ends at 35, and 18 above the bottom edge.
  MoveControl(kIdAboutText, 2 * e, f + 2 * g, A - 4 * e, B - f - 4 * g);
  bAboutPageShown = false;
  for (int id : {kIdAboutIcon, kIdAboutProductName, kIdAboutVersion, kIdAboutDistributor, kIdAboutWebLink})
    ShowControl(id, false);
  ShowControl(kIdAboutText, true);
}
