// The about box: its tabs and texts, the version of the build, the
// distributor's web address from the shared settings (only http and https
// accepted), and a picture of each tab.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "LBuildSettings.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "foundation/LSharedSettings.h"
#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/frame/LAboutBox.h"
#include "toolkit/frame/LCocoaFrameServices.h"

namespace pwtest {
namespace {

// The program's own page, as the program gives it once its product web host
// is configured: while it is not there is no address at all.
constexpr const char* kExampleProductPage = "https://www.example.test/personalfinance/index.html";
// Stands in for the program's getProgramPage service. The copy is cut to kShortTextSize and ends
// in a NUL, and the true result says that there is an address.
bool ExampleProgramPage(char out[kShortTextSize]) {
  std::snprintf(out, kShortTextSize, "%s", kExampleProductPage);
  return true;
}

// The whole table runs twice, without and with a product page, so a refused address must give an
// empty text in the first round and the product page in the second.
TEST(AboutBox, DistributorAddressMustBeAWebAddress) {
  for (bool productHost : {false, true}) {
    SCOPED_TRACE(productHost);
    GetMainWindowServices().getProgramPage = productHost ? ExampleProgramPage : nullptr;
    const std::string fallback = productHost ? kExampleProductPage : "";
    struct Case {
      const char* stored;
      std::string expected;
    } cases[] = {{"https://dealer.example.com/finance", "https://dealer.example.com/finance"},
                 {"http://dealer.example.org", "http://dealer.example.org"},
                 {"dealer.example.net/pw", "http://dealer.example.net/pw"},
                 {"file:///etc/passwd", fallback},
                 {"file:///tmp/http://x", fallback},
                 {"javascript:alert(1)//http://", fallback},
                 {"http://", fallback},
                 {"", fallback}};
    // The buffer is not cleared between cases. After an accepted address, an empty expected text
    // therefore also requires GetDistributorWebAddress to overwrite what the last case left.
    char out[kShortTextSize];
    for (const Case& c : cases) {
      ASSERT_TRUE(SetSharedSetting("Distributor", "URL", c.stored));
      GetDistributorWebAddress(out);
      EXPECT_EQ(out, c.expected) << c.stored;
    }
  }
  // The services and the shared settings outlive the test, so both go back to empty for the tests
  // that follow.
  GetMainWindowServices().getProgramPage = nullptr;
  ASSERT_TRUE(SetSharedSetting("Distributor", "URL", ""));
}

// Walks through the three tabs and back to the first inside one modal run. Each step ends by
// choosing the next tab, and the step after it checks what that tab shows.
TEST(AboutBox, TabsVersionAndPictures) {
  // A stored address that must be refused, so the link checked below has to carry the product page
  // instead.
  ASSERT_TRUE(SetSharedSetting("Distributor", "URL", "file:///etc/passwd"));
  ASSERT_TRUE(SetSharedSetting("Distributor", "Name", "Example Books Ltd"));
  GetMainWindowServices().getProgramPage = ExampleProgramPage;
  auto owner = MakeShownWindow();
  LAboutBox box;
  auto tabs = [&] { return ControlAs<QTabBar>(&box, kIdAboutTabs); };
  // Measured on the first tab and compared on every later one, the return to the first included.
  // They live out here because each step is a lambda of its own.
  int aboutWidth = 0, aboutHeight = 0;
  EXPECT_TRUE(RunModalWith(
      [&] {
        // Run holds the modal loop, so the steps listed below do their work while this call is
        // still going on, until EndDialog.
        box.Run(owner->hView);
        return true;
      },
      {WhenModal(&box,
                 [&] {
                   ASSERT_NE(tabs(), nullptr);
                   EXPECT_EQ(tabs()->count(), 3);
                   char text[kShortTextSize];
                   box.GetStaticText(kIdAboutVersion, text);
                   EXPECT_EQ(std::string(text), std::string("Version ") + PW_BUNDLE_VERSION);
                   box.GetStaticText(kIdAboutDistributor, text);
                   EXPECT_STREQ(text, "Distributed by Example Books Ltd");
                   GetLinkViewAddress(Control(&box, kIdAboutWebLink), text);
                   EXPECT_EQ(std::string(text), kExampleProductPage);
                   EXPECT_TRUE(box.bAboutPageShown);
                   EXPECT_FALSE(Control(&box, kIdAboutText)->isVisible());
                   box.GetClientSize(&aboutWidth, &aboutHeight);
                   // One size for every tab: the licence page's, the larger.
                   EXPECT_EQ(aboutWidth, static_cast<int>(62.5 * box.fCharWidthPixels + 0.5));
                   // Adding 0.5 before the cast rounds to the nearest pixel: with a character
                   // height of 16, 35.3 * 16 = 564.8 becomes 565, where the cast alone would give
                   // 564.
                   EXPECT_EQ(aboutHeight, static_cast<int>(35.3 * box.fCharHeightPixels + 0.5));
                   // The program's picture fills its frame whole, at every scale.
                   auto* icon = ControlAs<QLabel>(&box, kIdAboutIcon);
                   ASSERT_NE(icon, nullptr);
                   // The size in device independent units can be compared with the label's own: a
                   // picture 128 pixels wide at a ratio of 2 counts as 64.
                   const QSizeF picture = icon->pixmap().deviceIndependentSize();
                   EXPECT_NEAR(picture.width(), icon->width(), 1.0);
                   EXPECT_NEAR(picture.height(), icon->height(), 1.0);
                   EXPECT_FALSE(SaveScreenshot(&box, "about-box-about").empty());
                   tabs()->setCurrentIndex(1);
                 }),
       Do([&] {
         // The first page and the long text exclude each other, so both are checked after the
         // switch.
         EXPECT_FALSE(box.bAboutPageShown);
         EXPECT_TRUE(Control(&box, kIdAboutText)->isVisible());
         LString text;
         box.GetControlTextLong(kIdAboutText, &text);
         EXPECT_NE(std::string(text.c_str()).find("LICENSE AGREEMENT"), std::string::npos);
         int width = 0, height = 0;
         box.GetClientSize(&width, &height);
         EXPECT_EQ(width, aboutWidth);
         EXPECT_EQ(height, aboutHeight);
         EXPECT_FALSE(SaveScreenshot(&box, "about-box-license").empty());
         tabs()->setCurrentIndex(2);
       }),
       Do([&] {
         // The credits are read through the same control id as the licence, so only the text
         // itself tells the two tabs apart.
         LString text;
         box.GetControlTextLong(kIdAboutText, &text);
         EXPECT_NE(std::string(text.c_str()).find("SQLite"), std::string::npos);
         int width = 0, height = 0;
         box.GetClientSize(&width, &height);
         EXPECT_EQ(width, aboutWidth);
         EXPECT_EQ(height, aboutHeight);
         EXPECT_FALSE(SaveScreenshot(&box, "about-box-credits").empty());
         tabs()->setCurrentIndex(0);
       }),
       Do([&] {
         // Coming back to the first tab must not shrink the box to that page's own needs.
         int width = 0, height = 0;
         box.GetClientSize(&width, &height);
         EXPECT_EQ(width, aboutWidth);
         EXPECT_EQ(height, aboutHeight);
         box.EndDialog(kCmdOK);
       })}));
  ASSERT_TRUE(SetSharedSetting("Distributor", "Name", ""));
  ASSERT_TRUE(SetSharedSetting("Distributor", "URL", ""));
  GetMainWindowServices().getProgramPage = nullptr;
}

// Ctrl+Tab and Ctrl+Shift+Tab switch the tabs as in the Settings sheet,
// round from the last to the first, wherever the focus is.
TEST(AboutBox, CtrlTabSwitchesTheTabs) {
  auto owner = MakeShownWindow();
  LAboutBox box;
  auto tabs = [&] { return ControlAs<QTabBar>(&box, kIdAboutTabs); };
  auto press = [&](Qt::KeyboardModifiers modifiers) {
    // The focus is looked up again for each key press, since a tab switch may move it. With no
    // focus widget the key goes to the content view.
    QWidget* focus = static_cast<QWidget*>(box.hWindow)->focusWidget();
    PressKey(focus ? focus : static_cast<QWidget*>(box.hView), Qt::Key_Tab, modifiers);
  };
  std::vector<int> seen;
  EXPECT_TRUE(RunModalWith(
      [&] {
        box.Run(owner->hView);
        return true;
      },
      {WhenModal(&box, [&] {
        ASSERT_EQ(tabs()->count(), 3);
        // From tab 0, three presses give 1, 2 and 0, the last one by wrapping round. The Shift
        // press that follows wraps the other way, from 0 to 2.
        for (int i = 0; i < 3; ++i) {
          press(Qt::ControlModifier);
          seen.push_back(tabs()->currentIndex());
        }
        EXPECT_TRUE(box.bAboutPageShown);
        press(Qt::ControlModifier | Qt::ShiftModifier);
        seen.push_back(tabs()->currentIndex());
        EXPECT_FALSE(box.bAboutPageShown);
        EXPECT_TRUE(Control(&box, kIdAboutText)->isVisible());
        box.EndDialog(kCmdOK);
      })}));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 2}));
}

// Without any address the about box shows no link that would lead nowhere.
TEST(AboutBox, NoLinkWithoutAnAddress) {
  // Takes away both sources of an address, the program's page and the distributor's setting.
  GetMainWindowServices().getProgramPage = nullptr;
  ASSERT_TRUE(SetSharedSetting("Distributor", "URL", ""));
  auto owner = MakeShownWindow();
  LAboutBox box;
  // Starts as true so that the test fails if the step never runs.
  bool link = true;
  EXPECT_TRUE(RunModalWith(
      [&] {
        box.Run(owner->hView);
        return true;
      },
      {WhenModal(&box, [&] {
        // The control must not exist at all; a hidden link would still be found here.
        link = Control(&box, kIdAboutWebLink) != nullptr;
        box.EndDialog(kCmdOK);
      })}));
  EXPECT_FALSE(link);
}

}  // namespace
}  // namespace pwtest
