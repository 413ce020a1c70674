// Controls by id: the factories that create a window's controls and the
// accessors that find them again by control id (the view tag). A missing
// control, or one of another kind, makes an operation do nothing and give a
// neutral result.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "toolkit/LDialog.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace {

// Placeholders outside the visible area, for the layout to move (points).
const QRect kButtonPlaceholder(0, -300, 500, 30);
const QRect kInputPlaceholder(0, -300, 500, 21);

// Toolkit alignment (0 left, 1 centre, 2 right) as a native one; -1 keeps
// the alignment.
int NativeAlignment(int alignment) {
  switch (alignment) {
    case 0:
      return kTextAlignmentLeft;
    case 1:
      return kTextAlignmentCenter;
    case 2:
      return kTextAlignmentRight;
    default:
      return -1;
  }
}

// A rectangle of the caller in points, aligned to whole points; the zero
// rectangle for a window without a view.
QRect CallerRect(LWindow* window, int x, int y, int width, int height) {
  if (!window->hView) return QRect();
  return AlignRectToPoints(QRectF(x, y, width, height));
}

void AddToView(LWindow* window, QWidget* control) {
  control->setParent(window->hView);
  control->show();
}

void ApplyButtonStyle(LCocoaButtonImpl* button, const LButtonStyle* style) {
  LButtonStyle plain;
  if (!style) style = &plain;
  if (GetViewTag(button) == kCmdHelp)
    button->setTypeHelpButton();
  else if (style->bFlags[2])
    button->setTypeCheckButton();
  else
    button->setTypeCoolButton();
  if (style->nImageKind != 1 && style->nImageKind != 2) {
    if (style->nTextPosition == 0)
      button->setTextAlignmentLeft();
    else
      button->setImagePosition(kNoImage);
    return;
  }
  if (button->text().isEmpty()) {
    button->setImagePosition(kImageOnly);
  } else if (style->nTextPosition == 0) {
    button->setTextAlignmentLeft();
    button->setImagePosition(kImageLeft);
  } else if (style->nTextPosition == 2) {
    button->setTextBelowImage();
  } else {
    button->setImagePosition(kImageLeft);
  }
}

template <class T>
T* ControlOf(LWindow* window, int id) {
  return dynamic_cast<T*>(FindControlById(window->hView, id));
}

}  // namespace

LNativeView FindControlById(LNativeView view, int id) {
  for (QWidget* widget : Subviews(view))
    if (HasViewTag(widget) && GetViewTag(widget) == id) return widget;
  return nullptr;
}

LNativeView LWindow::CreateButtonWithStyle(int id, const char* text, const LButtonStyle* style) {
  if (!hView) return nullptr;
  auto* button = new LCocoaButtonImpl(kButtonPlaceholder, this);
  button->setID(id);
  button->setText(text);
  AddToView(this, button);
  ApplyButtonStyle(button, style);
  return button;
}

LNativeView LWindow::CreateButton(int id, const char* text) { return CreateButtonWithStyle(id, text, nullptr); }

LNativeView LWindow::CreateButtonNoText(int id) { return CreateButtonWithStyle(id, "", nullptr); }

LNativeView LWindow::CreatePushButton(int id, const char* title) {
  double s = GetBackingScaleFactor();
  return AddPushButton(id, title, 0, 0, static_cast<int>(96 * s), RoundPixels(1.23 * fCharHeightPixels));
}

LNativeView LWindow::AddButton(int id, const char* text, const LButtonStyle* style, int x, int y,
                               int width, int height) {
  QWidget* button = CreateButtonWithStyle(id, text, style);
  if (button) button->setGeometry(CallerRect(this, x - 2, y, width + 4, height + 4));
  return button;
}

LNativeView LWindow::AddPushButton(int id, const char* text, int x, int y, int width, int height) {
  auto* button = dynamic_cast<LCocoaButtonImpl*>(AddButton(id, text, nullptr, x, y, width, height));
  if (button) button->setTypePushButton();
  return button;
}

LNativeView LWindow::AddOkButton(int x, int y, int width) { return AddOkButtonWithText(x, y, width, "OK"); }

LNativeView LWindow::AddOkButtonWithText(int x, int y, int width, const char* text) {
  QWidget* button = AddPushButton(kCmdOK, text, x, y, width, 21);
  SetDefaultButton(kCmdOK);
  return button;
}

LNativeView LWindow::AddCancelButton(int x, int y, int width) {
  QWidget* button = AddPushButton(kCmdCancel, "Cancel", x, y, width, 21);
  SetCancelButton(kCmdCancel);
  return button;
}

LNativeView LWindow::AddHelpButton(int x, int y) { return AddButton(kCmdHelp, "", nullptr, x, y, 21, 21); }

void LWindow::CreateOkCancelButtons(const char* okText) {
  CreateButton(kCmdOK, okText);
  SetDefaultButton(kCmdOK);
  CreateButton(kCmdCancel, "Cancel");
  SetCancelButton(kCmdCancel);
}

void LWindow::CreateOkCancelHelpButtons() {
  CreateOkCancelButtons("OK");
  CreateButtonNoText(kCmdHelp);
}

void LWindow::SetButtonText(int id, const char* text) {
  if (auto* button = ControlOf<LCocoaButtonImpl>(this, id)) button->setText(text);
}

void LWindow::SetDefaultButton(int id) {
  if (auto* button = ControlOf<LCocoaButtonImpl>(this, id)) {
    button->setKeyEquivalent(QStringLiteral("\r"));
    button->setTypePushButton();
  }
}

void LWindow::SetCancelButton(int id) {
  if (auto* button = ControlOf<LCocoaButtonImpl>(this, id)) {
    button->setKeyEquivalent(QStringLiteral("\x1b"));
    button->setTypePushButton();
  }
}

void LWindow::SetButtonState(int id, int state) {
  if (auto* button = ControlOf<LCocoaButtonImpl>(this, id)) button->setState(state & 0xFF);
}

int LWindow::GetButtonWidth(int id) {
  auto* button = ControlOf<LCocoaButtonImpl>(this, id);
  if (!button) return 0;
  return static_cast<int>(GetBackingScaleFactor() * static_cast<int>(button->sizeHint().width() + 4));
}

LNativeView LWindow::CreateCheckBox(int id, const char* text) {
  return AddCheckBox(id, text, kButtonPlaceholder.x(), kButtonPlaceholder.y(), kButtonPlaceholder.width(),
                     kButtonPlaceholder.height());
}

LNativeView LWindow::AddCheckBox(int id, const char* text, int x, int y, int width, int height) {
  if (!hView) return nullptr;
  auto* button = new LCocoaButtonImpl(QRect(x, y, width, height), this);
  button->setID(id);
  button->setText(text);
  button->setTypeCheckBox();
  button->setTextAlignmentLeft();
  AddToView(this, button);
  return button;
}

bool LWindow::GetCheck(int id) {
  auto* button = ControlOf<LCocoaButtonImpl>(this, id);
  return button && button->state() == 1;
}

bool LWindow::IsChecked(int id) { return GetCheck(id); }

void LWindow::SetCheck(int id, int state) {
  auto* button = ControlOf<LCocoaButtonImpl>(this, id);
  if (!button) return;
  if (button->isTypeRadioButton()) {
    SetButtonState(id, state);
    return;
  }
  button->setState(state);
  if (button->isTypeCheckButton()) button->updateCheckTypeTextColor();
}

LNativeView LWindow::CreateStaticText(int id, const char* text) {
  if (!hView) return nullptr;
  QRect placeholder(0, -300, 8, RoundPixels(1.23 * fCharHeightPixels));
  auto* field = LCocoaTextStaticImpl::staticWithStringandRect(MakeNSString(text), placeholder, this);
  field->setID(id);
  AddToView(this, field);
  return field;
}

LNativeView LWindow::CreateStaticTextWithStyle(int id, const char* text, const LStaticStyle* style) {
  if (!hView) return nullptr;
  QRect placeholder(0, -300, 8, RoundPixels(1.23 * fCharHeightPixels));
  auto* field = LCocoaTextStaticImpl::staticWithStringandRect(MakeNSString(text), placeholder, this);
  field->setID(id);
  if (style) {
    int alignment = NativeAlignment(style->nAlignment);
    if (alignment >= 0) field->setTextAlignment(alignment);
    if (style->nEllipsis == 1) field->setLineBreakMode(kLineBreakByTruncatingMiddle);
    if (style->nEllipsis == 2) field->setLineBreakMode(kLineBreakByTruncatingTail);
  }
  AddToView(this, field);
  return field;
}

LNativeView LWindow::CreateEmptyStaticText(int id) { return CreateStaticText(id, ""); }

LNativeView LWindow::AddStaticText(int id, const char* text, const LStaticStyle* style, int x, int y,
                                   int width, int height) {
  QWidget* field = CreateStaticTextWithStyle(id, text, style);
  if (field) field->setGeometry(CallerRect(this, x, y, width, height));
  return field;
}

void LWindow::SetStaticText(int id, const char* text) {
  if (!text) return;
  if (auto* field = ControlOf<LCocoaTextStaticImpl>(this, id)) field->setStaticText(text);
}

void LWindow::GetStaticText(int id, char* buffer) {
  if (!buffer) return;
  buffer[0] = '\0';
  QWidget* control = FindControlById(hView, id);
  if (auto* field = dynamic_cast<LCocoaTextStaticImpl*>(control))
    field->getText(buffer, 260);
  else if (auto* button = dynamic_cast<LCocoaButtonImpl*>(control))
    button->getText(buffer);
}

LNativeView LWindow::CreateTextInput(int id, const LInputFlags* flags) {
  if (!hView) return nullptr;
  LInputFlags plain;
  if (!flags) flags = &plain;
  LCocoaTextInputBase* input;
  if (flags->bFlags[1])
    input = LCocoaTextInputPasswdImpl::inputWithRect(kInputPlaceholder, this);
  else
    input = LCocoaTextInputImpl::inputWithRect(kInputPlaceholder, this);
  input->setID(id);
  int alignment = NativeAlignment(flags->nAlignment);
  if (alignment >= 0) input->setTextAlignment(alignment);
  if (flags->bFlags[5]) {
    input->setEditable(false);
    input->setReadOnlyFlag(true);
  }
  AddToView(this, input);
  return input;
}

LNativeView LWindow::AddTextInput(int id, const LInputFlags* flags, int x, int y, int width) {
  QWidget* input = CreateTextInput(id, flags);
  if (input) input->setGeometry(CallerRect(this, x, y, width, 21));
  return input;
}

void LWindow::SetControlText(int id, const char* text) {
  if (LTextFieldAdditions* field = AsTextField(FindControlById(hView, id))) field->setText(text);
}

char* LWindow::GetControlText(int id, char* buffer, int size) {
  if (!buffer || size <= 0) return nullptr;
  if (LTextFieldAdditions* field = AsTextField(FindControlById(hView, id))) {
    field->getText(buffer, size);
    return buffer;
  }
  buffer[0] = '\0';
  return nullptr;
}

void LWindow::GetControlTextLong(int id, LString* text) {
  if (!text) return;
  text->Clear();
  if (LTextFieldAdditions* field = AsTextField(FindControlById(hView, id))) field->getTextLong(text);
}

void LWindow::GetItemText(int id, char* buffer) { GetControlText(id, buffer, 260); }

void LWindow::SetItemText(int id, const char* text) { SetControlText(id, text); }

void LWindow::SetItemInt(int id, int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  SetControlText(id, text);
}

int LWindow::GetItemInt(int id) {
  char text[260];
  GetItemText(id, text);
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

void LWindow::SetTextChangedCommand(int id, int command) {
  if (QWidget* control = FindControlById(hView, id))
    LWindowSpecific::setCommandId(control, command, &kTextChangedCommandKey);
}

void LWindow::SetKillFocusCommand(int id, int command) {
  if (QWidget* control = FindControlById(hView, id))
    LWindowSpecific::setCommandId(control, command, &kKillFocusCommandKey);
}

void LWindow::SetRightClickCommand(int id, int command) {
  if (QWidget* control = FindControlById(hView, id))
    LWindowSpecific::setCommandId(control, command, &kRightClickCommandKey);
}

void LWindow::FocusControl(int id) {
  QWidget* control = FindControlById(hView, id);
  if (!control) return;
  auto* button = dynamic_cast<LCocoaButtonImpl*>(control);
  if (button && button->isTypeCoolButton()) {
    button->setKeyEquivalent(QStringLiteral("\r"));
    return;
  }
  if (hWindow) hWindow->makeFirstResponder(control);
}

bool LWindow::HasFocus(int id) {
  QWidget* control = FindControlById(hView, id);
  if (!control || !hWindow) return false;
  if (AsTextField(control)) return hWindow->firstResponder() == control;
  return control->focusPolicy() != Qt::NoFocus && hWindow->firstResponder() == control;
}

int LDialog::GetControlHeight() {
  return RoundPixels(0.94 * fCharHeightPixels) + RoundPixels(1.23 * fCharHeightPixels);
}

void LDialog::PlaceStandardButtons(int x, int y, int width, int height) {
  double s = GetBackingScaleFactor();
  int charW = RoundPixels(2 * fCharWidthPixels);
  int rowHeight = RoundPixels(1.23 * fCharHeightPixels);
  int rowY = y + height - rowHeight - RoundPixels(0.94 * fCharHeightPixels);
  if (FindControlById(hView, kIdButtonSeparator))
    MoveControl(kIdButtonSeparator, charW, rowY - RoundPixels(fCharHeightPixels), width - 2 * charW,
                RoundPixels(2 * s));
  if (FindControlById(hView, kCmdHelp))
    MoveControl(kCmdHelp, std::max(x + charW, charW), rowY, rowHeight, rowHeight);
  int right = width - charW;
  int minimumWidth = static_cast<int>(96 * s);
  if (FindControlById(hView, kCmdOK)) {
    int b = std::max(GetButtonWidth(kCmdOK), minimumWidth);
    right -= 4 + b;
    MoveControl(kCmdOK, right, rowY, b, rowHeight);
    right -= RoundPixels(1.25 * fCharWidthPixels);
  }
  if (FindControlById(hView, kCmdCancel)) {
    int c = std::max(GetButtonWidth(kCmdCancel), minimumWidth);
    MoveControl(kCmdCancel, right - 4 - c, rowY, c, rowHeight);
  }
}
