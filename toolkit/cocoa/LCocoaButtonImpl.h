// Every button of the program is one class whatever it looks like: push
// buttons, check boxes, check buttons (toggles that stay pressed), "cool"
// buttons, radio buttons, the round help button and the disclosure triangle.
// A button carries its control id as its view tag and turns a click into a
// command of its LWindow: the button-down command when the mouse goes down,
// the button-up command (the control id unless changed) for a click.
#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QString>

#include "foundation/LString.h"

class LWindow;
class LCoolButtonContainer;
class LCocoaRadioButtonGroupImpl;

// Button types and bezel styles of the kinds.
constexpr unsigned kButtonTypeMomentaryLight = 0;
constexpr unsigned kButtonTypePushOnPushOff = 1;
constexpr unsigned kButtonTypeSwitch = 3;
constexpr unsigned kButtonTypeRadio = 4;
constexpr unsigned kButtonTypeOnOff = 6;
constexpr unsigned kButtonTypeMomentaryPushIn = 7;
constexpr int kBezelRounded = 1;
constexpr int kBezelRegularSquare = 2;
constexpr int kBezelDisclosure = 5;
constexpr int kBezelShadowlessSquare = 6;
constexpr int kBezelHelpButton = 9;

// Image positions.
constexpr int kNoImage = 0;
constexpr int kImageOnly = 1;
constexpr int kImageLeft = 2;
constexpr int kImageRight = 3;
constexpr int kImageAbove = 5;

class LCocoaButtonImpl : public QAbstractButton {
 public:
  // A button at the frame (points) that sends its commands to the window.
  LCocoaButtonImpl(const QRect& frame, LWindow* window);
  ~LCocoaButtonImpl() override;

  static LCocoaButtonImpl* coolButtonWithID(int id, LWindow* window);
  static LCocoaButtonImpl* checkButtonWithID(int id, LWindow* window);
  // A radio button with the text at the frame (points), a subview of the group.
  static LCocoaButtonImpl* radioButtonWithID(int id, const QRect& frame, LWindow* window, const char* text,
                                             LCocoaRadioButtonGroupImpl* group);

  // View tag = id, button-up command = id, click action = handleClick.
  void setID(int id);
  void setCommandUp(int command);
  void setCommandDown(int command);
  // The window was destroyed: the button detaches for good.
  void windowDestroyed();
  LWindow* llibWindow() const { return pWindow; }

  void setText(const char* text);
  // Copies the title into the buffer (at most kShortTextSize - 1 bytes and a
  // NUL).
  void getText(char buffer[kShortTextSize]) const;
  void setTextAlignmentLeft();
  void setTextBelowImage() {
    nImagePosition = kImageAbove;
    update();
  }
  void setTextLeftOfImage() {
    nImagePosition = kImageRight;
    update();
  }
  void setImagePosition(int position) {
    nImagePosition = position;
    update();
  }
  int imagePosition() const { return nImagePosition; }
  void setTextColor(const QColor& color);
  void updateCheckTypeTextColor();
  // The resource picture named by the decimal text of the id, or by the
  // name, becomes the button's image; a missing picture leaves none.
  void setImageWithResourceID(int id);
  void setImageWithResourceName(const char* name);
  const QImage& image() const { return imgImage; }

  void setButtonTypeInt(unsigned type);
  unsigned buttonType() const { return _buttonType; }
  void setBezelStyle(int style) {
    nBezelStyle = style;
    update();
  }

  void setTypeCheckBox();
  void setTypeCheckButton();
  void setTypeCoolButton();
  void setTypePushButton();
  void setTypeRadioButton();
  void setTypeHelpButton();
  void setTypeDisclosureTriangle();
  bool isTypeCheckBox() const;
  bool isTypeCheckButton() const;
  bool isTypeCoolButton() const;
  bool isTypePushButton() const;
  bool isTypeRadioButton() const;
  bool isTypeHelpButton() const;
  bool isTypeDisclosureTriangle() const;

  // 1 on, 0 off.
  int state() const { return isChecked() ? 1 : 0; }
  void setState(int state);
  LCocoaRadioButtonGroupImpl* radioButtonGroup() const { return radioButtonGroup_; }
  void setRadioButtonGroup(LCocoaRadioButtonGroupImpl* group) { radioButtonGroup_ = group; }
  bool isDown() const { return _down && isTypeCheckButton(); }
  void setDown(bool down) { _down = down; }

  // The key that clicks the button: "\r" (Return) or "\x1b" (Escape).
  void setKeyEquivalent(const QString& key) { sKeyEquivalent = key; }
  // Clicks the button when the key is its key equivalent, or F1 for a Help
  // button.
  bool performKeyEquivalent(QKeyEvent* event);

  void handleCustomDrawWith(LCoolButtonContainer* container);
  bool isCustomDraw() const { return bCustomDraw; }

  // The margin the button's bezel needs outside its visible frame, in
  // points (horizontal and vertical sum); false when it draws to its edges.
  bool bezelPadding(int* horizontal, int* vertical) const;

  void sendCommandUp();
  void sendCommandDown();
  void handleClick();

  QSize sizeHint() const override;
  bool isFlipped() const { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A custom-drawn button is redrawn as the mouse enters, moves and leaves.
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A radio button turns itself on and the other radio buttons of its group
  // off; a click on a radio button that is on leaves it on.
  void nextCheckState() override;

 private:
  QRect bezelRect() const;
  // The container draws the button (custom drawing).
  void drawCustom(const QRect& dirty);
  // The image and the title inside the bezel, by the image position.
  void drawImageAndTitle(QPainter* painter, const QRect& box);

  LWindow* pWindow;
  LCoolButtonContainer* pCoolButtonContainer = nullptr;
  bool bCustomDraw = false;
  bool bClickHandled = false;
  bool _down = false;
  unsigned _buttonType = kButtonTypeMomentaryLight;
  int nBezelStyle = kBezelRounded;
  int nImagePosition = kNoImage;
  bool bAlignLeft = false;
  QString sKeyEquivalent;
  QImage imgImage;  // the button's picture; null when none
  QMetaObject::Connection clickAction;
  // The group of a radio button (owned by the window's view); null otherwise.
  LCocoaRadioButtonGroupImpl* radioButtonGroup_ = nullptr;
};
