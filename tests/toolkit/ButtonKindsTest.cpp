// The seven button kinds, down and up commands, button images and custom
// drawing by a container.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LCoolButtonContainer.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/views/LPaintContext.h"

namespace pwtest {
namespace {

// One button goes through all the kinds in turn, so each setter must also undo what the kind
// before it left behind.
TEST(ButtonKinds, EachKindAnswersOnlyItsOwnTest) {
  auto w = MakeShownWindow();
  using Setter = void (LCocoaButtonImpl::*)();
  using Test = bool (LCocoaButtonImpl::*)() const;
  struct Kind {
    const char* name;
    Setter set;
    Test is;
    unsigned type;
  } kinds[] = {
      {"check box", &LCocoaButtonImpl::setTypeCheckBox, &LCocoaButtonImpl::isTypeCheckBox, 3},
      {"check button", &LCocoaButtonImpl::setTypeCheckButton, &LCocoaButtonImpl::isTypeCheckButton, 1},
      {"cool", &LCocoaButtonImpl::setTypeCoolButton, &LCocoaButtonImpl::isTypeCoolButton, 7},
      {"push", &LCocoaButtonImpl::setTypePushButton, &LCocoaButtonImpl::isTypePushButton, 0},
      {"radio", &LCocoaButtonImpl::setTypeRadioButton, &LCocoaButtonImpl::isTypeRadioButton, 4},
      {"help", &LCocoaButtonImpl::setTypeHelpButton, &LCocoaButtonImpl::isTypeHelpButton, 0},
      {"disclosure", &LCocoaButtonImpl::setTypeDisclosureTriangle, &LCocoaButtonImpl::isTypeDisclosureTriangle, 6},
  };
  // Made with the help id because the help row of the table fails without it, as the button with
  // id 5 shows at the end.
  auto* button = dynamic_cast<LCocoaButtonImpl*>(w->CreateButtonNoText(kCmdHelp));
  for (const Kind& kind : kinds) {
    (button->*kind.set)();
    EXPECT_EQ(button->buttonType(), kind.type) << kind.name;
    // Both loops walk the same array by reference, so equal addresses mean the same kind. The
    // tests are needed beside the type number, as push and help both have type 0.
    for (const Kind& other : kinds)
      EXPECT_EQ((button->*other.is)(), &other == &kind) << kind.name << " tested as " << other.name;
  }
  // The help look needs the help id.
  auto* other = dynamic_cast<LCocoaButtonImpl*>(w->CreateButton(5, "?"));
  other->setTypeHelpButton();
  EXPECT_FALSE(other->isTypeHelpButton());
}

// Tab to the "?" button shows it: its ring is painted in the selection
// colour while it holds the focus, and not before.
TEST(ButtonKinds, HelpButtonShowsTheFocusInItsPixels) {
  auto w = MakeShownWindow();
  // Takes the focus first, so that the Tab key has a place to leave from.
  QWidget* first = w->AddButton(5, "First", nullptr, 10, 10, 100, 24);
  auto* help = dynamic_cast<LCocoaButtonImpl*>(w->AddHelpButton(10, 50));
  ASSERT_NE(help, nullptr);
  const QColor highlight = help->palette().color(QPalette::Highlight);
  // Counts the pixels close to the selection colour, adding up the differences of the three
  // channels. Differences of 8, 6 and 5 make 19 and count; 10, 10 and 5 make 25 and do not.
  auto highlighted = [&] {
    const QImage image = help->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                std::abs(c.blue() - highlight.blue()) <=
            24)
          ++count;
      }
    return count;
  };
  first->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(first->hasFocus());
  // Without this zero the later count could come from something the button paints anyway.
  EXPECT_EQ(highlighted(), 0);
  QTest::keyClick(first, Qt::Key_Tab);
  ASSERT_TRUE(help->hasFocus());
  EXPECT_GE(highlighted(), 20);
}

TEST(ButtonKinds, DownCommandSendsUpAfterTracking) {
  auto w = MakeShownWindow();
  auto* button = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(7, "Hold", nullptr, 10, 10, 100, 24));
  // From here on a press sends 500 at once, and the button's own id, 7, follows on release.
  button->setCommandDown(500);
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"500"});
  // Released outside: the up command is sent all the same.
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"500", "7"}));
  // Without a down command, a release outside sends nothing.
  auto* plain = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(8, "Plain", nullptr, 10, 40, 100, 24));
  // The log is emptied so that the checks below see only what the plain button causes.
  w->log.clear();
  QTest::mousePress(plain, Qt::LeftButton, Qt::NoModifier, plain->rect().center());
  QTest::mouseRelease(plain, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
  EXPECT_TRUE(w->Commands().empty());
  // The cancelled click sends no command, yet the press and release together still leave one
  // "update" in the log.
  EXPECT_EQ(w->Count("update"), 1u);
}

TEST(ButtonKinds, ImagesFromResources) {
  auto w = MakeShownWindow();
  LButtonStyle style;
  style.nImageKind = 1;
  auto* button = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(9, "Delete", &style, 10, 10, 120, 40));
  // Taken before there is a picture, as the measure for the wider hint expected afterwards.
  int plainWidth = button->sizeHint().width();
  button->setImageWithResourceID(334);
  ASSERT_FALSE(button->image().isNull());
  EXPECT_EQ(button->image().size(), QSize(32, 32));
  EXPECT_EQ(button->imagePosition(), kImageLeft);
  EXPECT_GT(button->sizeHint().width(), plainWidth);
  // An unknown name clears the picture set before instead of leaving it in place.
  button->setImageWithResourceName("no-such-picture");
  EXPECT_TRUE(button->image().isNull());
  // No title: the image only.
  auto* bare = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(10, "", &style, 10, 60, 40, 40));
  EXPECT_EQ(bare->imagePosition(), kImageOnly);
}

// Records what it is asked to draw and paints the button red.
class RedButtons : public LCoolButtonContainer {
 public:
  using LCoolButtonContainer::LCoolButtonContainer;
  // Fills far more than the button's size, so the colour reaches every part of it without the size
  // being known here.
  void DrawButton(LPaintContext* context, int id) override {
    ids.push_back(id);
    hadFont = context->font.font != nullptr;
    context->FillRect(LGuiSolidBrush(MakeColorAlpha(255, 0, 0)), 0, 0, 4000, 4000);
  }
  // May grow by more than one entry for a single button, since each paint adds one; the test
  // therefore looks at the last.
  std::vector<int> ids;
  bool hadFont = false;
};

TEST(ButtonKinds, CustomDrawingGoesToTheContainer) {
  auto w = MakeShownWindow();
  auto* button = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(11, "Own", nullptr, 10, 10, 80, 24));
  RedButtons container(w.get());
  button->handleCustomDrawWith(&container);
  EXPECT_TRUE(button->isCustomDraw());
  // Grabbing paints the button, which is what calls the container's DrawButton.
  QImage picture = button->grab().toImage();
  ASSERT_FALSE(container.ids.empty());
  EXPECT_EQ(container.ids.back(), 11);
  EXPECT_TRUE(container.hadFont);
  // The middle is taken from the picture's own size, so it holds at any scale: 80 by 24 gives (40,
  // 12), and twice that gives (80, 24).
  EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(255, 0, 0));
  // Custom-drawn buttons get no bezel margins.
  int pw = 0, ph = 0;
  EXPECT_FALSE(button->bezelPadding(&pw, &ph));
  // Without a window nothing is drawn.
  container.ids.clear();
  // The button still refers to the container, so the grab below shows that the missing window
  // alone stops the drawing.
  container.pWindow = nullptr;
  button->grab();
  EXPECT_TRUE(container.ids.empty());
}

}  // namespace
}  // namespace pwtest
