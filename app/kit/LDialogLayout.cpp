// Creating a record dialog's controls from its layout table, its descriptor,
// and the help of the record dialogs.
#include "app/kit/LDialogLayout.h"

#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/views/LEditView.h"

namespace {

constexpr int kBottomButtonWidth = 100;

// The multi-line note fields of the record dialogs.
LEditFlags NoteFlags() {
  LEditFlags flags;
  flags.bFlags[0] = true;   // grows with the window
  flags.bFlags[5] = true;   // bezel border
  flags.bFlags[7] = true;   // vertical scroller
  flags.bFlags[10] = true;  // link detection (no effect without rich text)
  flags.nAlignment = 0;
  return flags;
}

}  // namespace

// The row's position is relative to the origin: with x = 20 and c.x = 100 the control stands at
// 120. Null text becomes an empty string before any call gets it. c.height reaches only the kinds
// that take a height; text inputs, combo boxes, dates and separators drop it.
void CreateLayoutControl(LWindow* w, int x, int y, const LLayoutControl& c) {
  const char* text = c.text ? c.text : "";
  int cx = x + c.x, cy = y + c.y;
  switch (c.kind) {
    case LLayoutKind::kLabel: {
      LStaticStyle style;
      style.nAlignment = (c.flags & kLayoutCentred) ? 1 : 0;
      w->AddStaticText(c.id, text, &style, cx, cy, c.width, c.height);
      break;
    }
    case LLayoutKind::kText: {
      LInputFlags flags;
      // Each flag is tested as its own bit, so a row with kLayoutReadOnly | kLayoutPassword (3)
      // gets both settings.
      flags.bFlags[1] = (c.flags & kLayoutPassword) != 0;
      flags.bFlags[5] = (c.flags & kLayoutReadOnly) != 0;
      w->AddTextInput(c.id, &flags, cx, cy, c.width);
      break;
    }
    case LLayoutKind::kPullDown:
      w->AddPullDownList(c.id, cx, cy, c.width, c.height);
      w->SetPullDownSelectionCommand(c.id, c.id);
      break;
    case LLayoutKind::kCombo:
      w->AddComboBox(c.id, cx, cy, c.width);
      break;
    case LLayoutKind::kDate: {
      LDateTimeStyle dateOnly;  // year, month and day, no time
      w->AddDateTimePicker(c.id, cx, cy, c.width, &dateOnly);
      break;
    }
    case LLayoutKind::kNote: {
      LEditFlags flags = NoteFlags();
      w->AddEditView(c.id, &flags, cx, cy, c.width, c.height);
      break;
    }
    case LLayoutKind::kCheck:
      w->AddCheckBox(c.id, text, cx, cy, c.width, c.height);
      break;
    case LLayoutKind::kRadio:
      w->AddRadioButton(c.id, text, cx, cy, c.width, c.height);
      break;
    // A radio button joins the group that is current when it is created, so a group's row must
    // stand in the table before the rows of its radio buttons.
    case LLayoutKind::kGroup:
      w->AddGroupBox(c.id, text, cx, cy, c.width, c.height);
      break;
    case LLayoutKind::kButton:
      w->AddPushButton(c.id, text, cx, cy, c.width, c.height);
      break;
    case LLayoutKind::kSeparator:
      w->AddSeparator(c.id, cx, cy, c.width);
      break;
  }
}

void CreateLayoutButtonRow(LWindow* w, int x, int y, const LLayoutButtonRow& row, const char* okText) {
  w->AddHelpButton(x + row.helpX, y + row.y);
  w->AddOkButtonWithText(x + row.okX, y + row.y, kBottomButtonWidth, okText ? okText : "OK");
  w->AddCancelButton(x + row.cancelX, y + row.y, kBottomButtonWidth);
}

// The controls are created strictly in table order, and the button row after them, so moving a row
// of the table also moves its place in the keyboard focus.
void CreateLayoutTable(LWindow* w, int x, int y, bool withButtons, const LLayoutTable& table, const char* okText) {
  for (size_t i = 0; i < table.count; ++i) CreateLayoutControl(w, x, y, table.controls[i]);
  if (withButtons) CreateLayoutButtonRow(w, x, y, table.buttons, okText);
}

// Only the title, size and layout callback go into the descriptor. info.okText is not passed on
// here: the button gets its text from the okText argument that the layout callback gives to
// CreateLayoutTable. The help topic is read later, by OnHelp.
void MakeRecordDialogDescriptor(const LRecordDialogInfo& info, LDialogGenData* data) {
  data->Init(info.title, info.width, info.height, info.layout, false);
}

void OpenWindowHelpTopic(const char* topic) {
  // The entry is fetched once and tested as a function pointer, so an empty one makes the Help
  // button do nothing.
  if (auto open = GetMainWindowServices().openHelpTopic) open(topic);
}

bool LRecordDialog::Run(LNativeView parentView) {
  // The descriptor lives on this stack frame, which lasts for the whole modal run. info is a
  // reference held by the dialog, so the description it names must outlive the dialog.
  LDialogGenData data;
  MakeRecordDialogDescriptor(info, &data);
  return DoModalFromGenData(parentView, &data);
}

bool LRecordDialog::Create() {
  LDialogGenData data;
  MakeRecordDialogDescriptor(info, &data);
  return CreateFromGenData(&data);
}

void LRecordDialog::OnHelp() { OpenWindowHelpTopic(info.helpTopic); }
