// The layout tables of the application's record dialogs and what every such
// dialog shares: a dialog is described by a descriptor (title, size, layout
// callback, help topic, text of its OK button) and its layout callback
// creates its controls from a table, in table order (which is also the order
// of keyboard focus), at fixed positions relative to the callback's origin.
// With the callback's flag set the standard bottom row follows: Help, OK and
// Cancel; the toolkit then places that row and the separator above it itself.
#pragma once
#include <cstddef>

#include "toolkit/LDialog.h"

// Kinds of the controls of a layout table.
enum class LLayoutKind {
  kLabel,      // static text, left-aligned, never truncated
  kText,       // single-line text input, 21 high
  kPullDown,   // pull-down list, the table height + 3; sends its id when the selection changes
  kCombo,      // combo box, 24 high
  kDate,       // date picker with year, month and day, 24 high
  kNote,       // multi-line edit view with a scroller, growing with the window
  kCheck,      // check box
  kRadio,      // radio button of the window's current radio group
  kGroup,      // titled group box behind the other controls; opens a new radio group
  kButton,     // push button with centred text
  kSeparator,  // horizontal line, 1 high
};

// Short names of the kinds for the layout tables.
namespace layout_kinds {
constexpr LLayoutKind kLabel = LLayoutKind::kLabel;
constexpr LLayoutKind kText = LLayoutKind::kText;
constexpr LLayoutKind kPullDown = LLayoutKind::kPullDown;
constexpr LLayoutKind kCombo = LLayoutKind::kCombo;
constexpr LLayoutKind kDate = LLayoutKind::kDate;
constexpr LLayoutKind kNote = LLayoutKind::kNote;
constexpr LLayoutKind kCheck = LLayoutKind::kCheck;
constexpr LLayoutKind kRadio = LLayoutKind::kRadio;
constexpr LLayoutKind kGroup = LLayoutKind::kGroup;
constexpr LLayoutKind kButton = LLayoutKind::kButton;
constexpr LLayoutKind kSeparator = LLayoutKind::kSeparator;
}  // namespace layout_kinds

// Flags of a table row.
constexpr unsigned kLayoutReadOnly = 1;  // a text input that cannot be edited
constexpr unsigned kLayoutPassword = 2;  // a text input that hides what is typed
constexpr unsigned kLayoutCentred = 4;   // a label with centred text

// One control of a layout table; positions in points from the origin.
struct LLayoutControl {
  int id;
  LLayoutKind kind;
  const char* text;  // null or empty: no text
  int x;
  int y;
  int width;
  int height;  // ignored by the kinds of fixed height
  unsigned flags = 0;
};

// The standard bottom row as the callback first places it: the round Help
// button (21 x 21), then OK and Cancel (100 x 21 each); the toolkit moves
// them afterwards.
struct LLayoutButtonRow {
  int y;
  int helpX;
  int okX;
  int cancelX;
};

// A dialog's whole table: its controls (separator 9501 last) and its
// bottom row.
struct LLayoutTable {
  const LLayoutControl* controls;
  size_t count;
  LLayoutButtonRow buttons;
};

// Creates one control of a table at the origin (x, y).
void CreateLayoutControl(LWindow* window, int x, int y, const LLayoutControl& control);
// Creates the bottom row: Help, OK with the text (null: "OK"; the default
// button, Return) and Cancel (Escape).
void CreateLayoutButtonRow(LWindow* window, int x, int y, const LLayoutButtonRow& row, const char* okText);
// A layout callback's whole work: the table's controls in order, then the
// bottom row when withButtons is set.
void CreateLayoutTable(LWindow* window, int x, int y, bool withButtons, const LLayoutTable& table,
                       const char* okText = nullptr);

// What a record dialog is run under: descriptor, help topic and OK text.
struct LRecordDialogInfo {
  const char* title;
  int width;   // points
  int height;  // points
  LDialogGenData::LayoutCallback layout;
  const char* helpTopic;
  const char* okText;  // null: "OK"
};

// The descriptor of the dialog: its closable flag is clear, so the window has
// no close button and ends through its buttons (Cancel also with Escape).
void MakeRecordDialogDescriptor(const LRecordDialogInfo& info, LDialogGenData* data);

// Opens the help page of the topic through the product services (nothing
// when they are not there).
void OpenWindowHelpTopic(const char* topic);

// The base of every record dialog: it runs under its descriptor and its Help
// opens its topic.
class LRecordDialog : public LDialog {
 public:
  explicit LRecordDialog(const LRecordDialogInfo& info) : info(info) {}

  // Creates the dialog from its descriptor and runs it modally over the
  // window of the parent view; true when it ended with OK.
  bool Run(LNativeView parentView);
  // Creates the window and its controls without running it.
  bool Create();
  void OnHelp() override;

  const LRecordDialogInfo& info;  // the dialog's static description
};
