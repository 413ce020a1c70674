// The object behind every window of the program: top-level windows and
// dialogs, panels, embedded windows and the control holders inside them.
// LMacWindow holds the window's native objects, its owned objects and its
// character cell; LWindow adds the window and control API. Controls are found
// again by their control id for every operation; the window keeps no table of
// them. Sizes are in pixels (points times the backing scale) unless a comment
// says points. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;
class LScrollView;
class LResizable;
class LPaintControl;
struct LKey;
struct LKeyToCommandMap;
class LGuiFont;
enum LFontChoice : int;  // toolkit/views/LGuiFont.h
struct LRGBColor;
struct LScreenPoint;
struct LPixelPoint;
struct LListFlags;
struct LVColDynamicGlobal;
class LVSelectedRowsIterator;
class LListCellSource;
struct LEditFlags;
struct LPaintControlFlags;

// Standard command ids, four-character codes.
constexpr int kCmdOK = 0x6F6B2020;           // 'ok  '
constexpr int kCmdCancel = 0x6E6F7421;       // 'not!'
constexpr int kCmdHelp = 0x61686C70;         // 'ahlp'
constexpr int kCmdWindowReady = 0x77726479;  // 'wrdy', posted once the window is shown
// Toggles the toolbar of the window.
constexpr int kCmdToggleToolbar = 9500;
// Control ids the toolkit gives its own controls.
constexpr int kIdButtonSeparator = 9501;  // the line above the standard buttons
constexpr int kIdStatusBar = 800;

// How ShowWindow places a window that OnInitDialog did not place.
constexpr int kPlacementNone = 0;
constexpr int kPlacementCenterOnParent = 1;
constexpr int kPlacementCenterOnScreen = 2;
constexpr int kPlacementExplicit = 3;

// An object owned by a window: deleted, first to last, when the window ends.
struct LWindowDeleteChildSafeListItemBase {
  LWindowDeleteChildSafeListItemBase* pNext = nullptr;
  virtual ~LWindowDeleteChildSafeListItemBase() = default;
};

// The balloon tip shown on one of the window's controls.
struct BubbleTip {
  LNativeView hTipWindow = nullptr;  // the tip's own window
  LNativeView hTarget = nullptr;     // the control it points at
};

// A tool-tip window held by its caller: a plain (not balloon) tip made on
// first use, deleted with the holder.
struct LToolTip {
  LNativeView cocoaTipImpl = nullptr;  // the tip's own window, null before the first use
  LToolTip() = default;
  ~LToolTip();
  LToolTip(const LToolTip&) = delete;
  LToolTip& operator=(const LToolTip&) = delete;
};

// A control's tool tip for SetToolTips.
struct LToolTipRecord {
  int nControlId = 0;
  const char* pszText = nullptr;
};

// Button look of the button factories.
struct LButtonStyle {
  int nImageKind = 0;   // 0 no image; 1 or 2 a button that shows an image
  bool bFlags[4] = {};  // [2]: the check-button look
  int nUnused = 0;
  int nTextPosition = 1;  // 0 left-aligned, 1 default, 2 below the image
};

// Static text style.
struct LStaticStyle {
  int nEllipsis = 0;   // 0 none, 1 truncate in the middle, 2 truncate at the tail
  int nAlignment = 0;  // 0 left, 1 centre, 2 right, other values keep it
};

// Text input flags.
struct LInputFlags {
  bool bFlags[12] = {};  // [1] password, [4] digits only, [5] read-only
  int nAlignment = 0;    // as LStaticStyle
};

// Date and time picker style: the value 8 adds hour, minute and second; the
// date is shown unless the low four bits are exactly 8 (time only).
struct LDateTimeStyle {
  int nFlags = 1;
};

// The window's filter of a text input: true accepts the proposed UTF-8 text.
using LEditFilterFunction = bool (*)(LWindow* window, const char* text);
class LGuiSolidBrush;

class LMacWindow {
 public:
  LMacWindow();
  virtual ~LMacWindow();
  LMacWindow(const LMacWindow&) = delete;
  LMacWindow& operator=(const LMacWindow&) = delete;

  // The first step of ShowWindow.
  virtual void OnInitDialog() {}
  // The command 'wrdy' arrived: the window has appeared.
  virtual void OnWindowReady() {}
  // Destroy runs, before the native window goes.
  virtual void OnDestroy() {}
  // Command 'ok  '; true ends the dialog with 'ok  '.
  virtual bool OnOK() { return true; }
  // Command 'not!' and the close box; false vetoes closing.
  virtual bool OnCancel() { return true; }
  // After every command, on activation and deactivation, and at ShowWindow.
  virtual void OnUpdateControls() {}
  virtual void EndDialog(int code);
  virtual void Close();

  LNativeView hView = nullptr;
  bool bDestroying = false;
  LList<LWindowDeleteChildSafeListItemBase> lstDeleteWithWindow;
  BubbleTip bubbleTip;
  LNativeWindow hWindow = nullptr;
  LMacWindowManager* hWindowManager = nullptr;
  bool bIsPanel = false;
  bool bTopLevel = false;
  bool bHScroll = false;
  bool bVScroll = false;
  LScrollView* pScrollView = nullptr;
  bool bShown = false;
  float fCharWidthPixels = 8;
  float fCharHeightPixels = 17;
  float fCharWidthPoints = 8;
  float fCharHeightPoints = 17;
  int nPlacement = kPlacementNone;
  bool bFromDescriptor = false;
  bool bNotRescaling = true;
  bool bInModalLoop = false;
};

class LWindow : public LMacWindow {
 public:
  LWindow() = default;
  ~LWindow() override;

  // Ends the window with the code: stops its modal loop, or destroys it at
  // once when no modal loop runs.
  void EndDialog(int code) override;
  // EndDialog('not!').
  void Close() override;
  // Every command for the window; the default handles the standard commands
  // and then updates the controls.
  virtual void OnCommand(int command, int extraDetail);
  // Command 'ahlp'.
  virtual void OnHelp();
  // Sends the command of the key from the table, else of the standard
  // shortcuts; true when a command was sent or the help shown.
  static bool TranslateAccelerator(LWindow* window, const LKey& key, const LKeyToCommandMap* table, int count);
  virtual void OnDeminiaturize() {}
  virtual void OnMiniaturize() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  // The window closes for good: its placement is saved under the section:
  // "X", "Y", "Width" and "Height" the client area (toolbar and content,
  // inside the frame the window manager draws) less the window's placement
  // insets, all in global pixels; RestoreWindowPlacement is its inverse.
  virtual void SaveWindowPlacement(const char* sectionName);
  // The part of the client area (pixels) that the saved placement size does
  // not count: none by default.
  virtual void GetPlacementInsets(int* width, int* height);
  // Main-menu operations; the main window forwards them to its menu.
  virtual void EnableMenuItem(int command, bool enable);
  virtual void EnableMenuItems(const int* commands, bool enable);  // list ended by 0
  virtual void EnableMenuItemRange(int firstCommand, int lastCommand, bool enable);
  virtual void CheckMenuItem(int command, bool check);
  virtual void CheckMenuItemRange(int firstCommand, int lastCommand, int commandToCheck);
  virtual void SetMenuItemTitle(int command, const char* title);
  virtual void SetMenuItemText(int command, const char* text);
  virtual void SetMenuItemTitleAndKey(int command, const char* title, int key, int modifiers);
  virtual void RemoveMenuItem(int command);
  virtual void InsertMenuItem(int beforeCommand, int command, const char* title);
  virtual void InsertMenuSeparator(int command);
  virtual void InsertMenuSeparatorBefore(int command, int separatorCommand);

  // Life cycle.
  // Makes the window top-level with a native window of the size in pixels,
  // centred on the screen of the reference view (else the main screen).
  void CreateNativeWindow(int width, int height, unsigned styleMask, bool asPanel, LNativeView referenceView);
  void ShowWindow(int placement, bool show);
  void Show(bool show);
  void Destroy();
  void SetParentWindow(LWindow* parent);
  void SetTitle(const char* text);

  // Commands: synchronous delivery (OnCommand, then OnUpdateControls), and
  // posting for delivery on a later turn of the main event loop.
  void SendCommand(int command);
  void PostCommand(int command);
  // Runs the event loop until the time is spent (no limit when negative) or
  // the window has closed; true when the window is still open.
  bool WaitWhileOpen(int milliseconds);

  // Queries.
  bool IsVisible();
  bool IsEnabled();
  // A critical box with the product name as heading and one OK button.
  void ShowErrorMessage(const char* text);
  bool IsLive();
  LWindow* GetTopLevelWindow();
  bool HasMouseCapture();
  bool IsFirstResponder(LNativeView view);
  LNativeView GetActiveFieldEditor(int id);
  LNativeView GetControlContentView(int id);
  LNativeWindow GetNativeWindow() { return hWindow; }
  void SetResizableHandler(LResizable* handler);
  void HideBubbleTip(BubbleTip* tip);
  void Invalidate();
  // Paints the window now, before the caller's next work (a window closed
  // over it leaves no stale picture while that work runs).
  void PaintNow();

  // Placement (global pixels, see LScreenGeometry.h).
  void GetWindowPosition(int* x, int* y);
  // The top-left corner of a top-level window's client area (inside its
  // frame); of an embedded window, its position.
  void GetClientPosition(int* x, int* y);
  // Moves and sizes a top-level window; keepOnScreen keeps it inside the
  // screen that holds it.
  void MoveWindow(int x, int y, int width, int height, bool keepOnScreen);
  void SetMinimumSize(int width, int height);
  // Puts the window where the section's saved placement says, inside a
  // visible screen, at least the minimum size; maximizedDefault when none
  // is saved. The default size is a placement size (as saved), the minimum
  // a client size; the frame the window manager draws around the window
  // stays inside the work area too.
  void RestoreWindowPlacement(const char* sectionName, int defaultWidth, int defaultHeight, int minWidth, int minHeight,
                              bool maximizedDefault);
  // A point of the client area (pixels, from the top-left corner under the
  // title bar, toolbar included) on the desktop, in points.
  LScreenPoint ClientPointToScreen(int x, int y);
  // A point in pixels relative to a view of this window becomes a point in
  // global pixels; left alone while the window is not live.
  void ClientToScreenPixels(LNativeView view, LPixelPoint* point);
  // The top-left corner of the view in global pixels.
  void GetViewScreenPosition(LNativeView view, int* x, int* y);
  // The client size without the status bar, when the window has one.
  void GetClientSizeAboveStatusBar(int* width, int* height);
  // The client size of a top-level window; the view size of an embedded one.
  void SetWindowSize(int width, int height);

  // Geometry (pixels).
  double GetBackingScaleFactor();
  void GetClientSize(int* width, int* height);
  void GetWindowSize(int* width, int* height);
  void ResizeWindow(int width, int height, bool animate);
  // Centres the window's frame in the screen's work area.
  void CenterOnScreen();
  // Places the window over the window it belongs to (PlaceOverOwner,
  // LScreenGeometry.h): centred on it, below its menu bar and toolbar (or
  // those of the window it belongs to in turn) when there is room, whole
  // in its screen's work area; a window without a shown owner is centred
  // on the screen.
  void CenterOnParent();
  void SetControlFrame(LNativeView view, int x, int y, int width, int height);
  void MoveControl(int id, int x, int y, int width, int height);
  void ShowControl(int id, bool show);
  // The control exists, sits in a superview and neither it nor an ancestor
  // is hidden.
  bool IsControlVisible(int id);
  // The control's frame in client pixels.
  void GetControlRect(int id, int* x, int* y, int* width, int* height);
  void SetControlHeight(int id, int height);
  // The size a command-link button wants; 0 x 0 for other controls.
  void GetCommandLinkIdealSize(int id, int* width, int* height);

  // Controls by id.
  LNativeView CreateButtonWithStyle(int id, const char* text, const LButtonStyle* style);
  LNativeView CreateButton(int id, const char* text);
  LNativeView CreateButtonNoText(int id);
  LNativeView CreatePushButton(int id, const char* title);
  LNativeView AddButton(int id, const char* text, const LButtonStyle* style, int x, int y, int width, int height);
  LNativeView AddPushButton(int id, const char* text, int x, int y, int width, int height);
  LNativeView AddOkButton(int x, int y, int width);
  LNativeView AddOkButtonWithText(int x, int y, int width, const char* text);
  LNativeView AddCancelButton(int x, int y, int width);
  LNativeView AddHelpButton(int x, int y);
  void CreateOkCancelButtons(const char* okText);
  void CreateOkCancelHelpButtons();
  void SetButtonText(int id, const char* text);
  void SetDefaultButton(int id);
  void SetCancelButton(int id);
  void SetButtonState(int id, int state);
  int GetButtonWidth(int id);
  LNativeView CreateCheckBox(int id, const char* text);
  LNativeView AddCheckBox(int id, const char* text, int x, int y, int width, int height);
  bool GetCheck(int id);
  bool IsChecked(int id);
  void SetCheck(int id, int state);
  // Opens a new radio group: radio buttons added from now on form one
  // exclusive set.
  void StartRadioGroup();
  // A radio button of the current group (a group is opened when there is none).
  LNativeView AddRadioButton(int id, const char* text, int x, int y, int width, int height);
  // A group box behind the window's controls; radio buttons added after it
  // form a new group. The Ex form's third argument is not used.
  LNativeView AddGroupBox(int id, const char* title, int x, int y, int width, int height);
  LNativeView AddGroupBoxEx(int id, const char* title, int unused, int x, int y, int width, int height);
  // A separator line at the placeholder (for the layout) or at (x, y), width
  // wide and one point high.
  LNativeView CreateSeparator(int id);
  LNativeView AddSeparator(int id, int x, int y, int width);
  LNativeView CreateStaticText(int id, const char* text);
  LNativeView CreateStaticTextWithStyle(int id, const char* text, const LStaticStyle* style);
  LNativeView CreateEmptyStaticText(int id);
  LNativeView AddStaticText(int id, const char* text, const LStaticStyle* style, int x, int y, int width, int height);
  void SetStaticText(int id, const char* text);
  void GetStaticText(int id, char buffer[kShortTextSize]);
  // The whole text of a static text.
  void GetStaticTextLong(int id, LString* text);
  // GetControlText into 260 bytes without leading and trailing blanks.
  void GetTrimmedControlText(int id, char buffer[kShortTextSize]);
  // The grey prompt an empty text input or edit view shows.
  void SetInputPrompt(int id, const char* text);
  // The text input with the id takes amounts: the click that brings the
  // focus in selects its whole text, so that an amount typed next replaces
  // the one shown (a later click places the caret, a drag selects).
  void SetAmountInput(int id);
  // The text colour of a static text (the high bytes of the components).
  void SetStaticTextColor(int id, const LRGBColor& color);
  // Selects the whole text of the input or edit view with the id.
  void SelectAllText(int id);
  // The system font times the size factor and the backing scale; bold,
  // italic, underline and strike-through: the system font's (kFontKeep),
  // off or on.
  void InitFontScaled(LGuiFont* font, const char* family, LFontChoice bold, LFontChoice italic, LFontChoice underline,
                      float size, LFontChoice strikeThrough);

  // Measuring in a control's font (the label font for ids below 1), in
  // pixels; 0 for a missing control or one without a font.
  int MeasureTextWidth(int id, const char* text);
  int GetControlTextWidth(int id);
  int MeasureLabelTextHeight(const char* text, int width);
  int MeasureTextHeightInControlFont(int id, const char* text, int width);
  int GetStaticTextHeight(int id, int width);
  int GetControlTextHeight(int id, int width);
  void GetControlFontMetrics(int id, int* ascender, int* descender);
  LNativeView CreateTextInput(int id, const LInputFlags* flags);
  LNativeView AddTextInput(int id, const LInputFlags* flags, int x, int y, int width);
  void SetControlText(int id, const char* text);
  // The text of an input or static text; NULL (and an empty buffer) when the
  // control is missing.
  char* GetControlText(int id, char* buffer, int size);
  void GetControlTextLong(int id, LString* text);
  void GetItemText(int id, char buffer[kShortTextSize]);
  void SetItemText(int id, const char* text);
  void SetItemInt(int id, int value);
  int GetItemInt(int id);
  void SetTextChangedCommand(int id, int command);
  void SetKillFocusCommand(int id, int command);
  void SetRightClickCommand(int id, int command);
  void FocusControl(int id);
  bool HasFocus(int id);

  // Value boxes, static text backgrounds, label measuring and input filters
  // (LWindowInputs.cpp).
  // A static text with a frame: a read-only value.
  LNativeView CreateValueBox(int id, const char* text);
  LNativeView CreateEmptyValueBox(int id);
  // The brush's colour behind a static text (none for a transparent brush).
  void SetStaticTextBackground(int id, const LGuiSolidBrush* brush);
  // The width of the text of a static text or button in its font, pixels.
  int GetStaticTextWidth(int id);
  // The width of the text in the label font, pixels.
  int MeasureLabelText(const char* text);
  // The filter decides what the user may type into the input; inputs that
  // take numbers only keep their check.
  void SetEditFilter(int id, LEditFilterFunction filter);
  // Image controls; rectangles in pixels. A resource id of 0 or less shows
  // no picture.
  LNativeView CreateImageControl(int id);
  LNativeView AddImageControl(int id, int resourceId, int x, int y, int width, int height);
  LNativeView AddImageControlAt(int id, int x, int y, int width, int height);
  void SetImage(int id, LNativeImage image);
  void SetImageResource(int id, int resourceId);
  // Date and time pickers (local time; values in seconds since 1970). The
  // date-changed command is sent for changes by the user only.
  LNativeView CreateDateTimePicker(int id);
  LNativeView AddDateTimePicker(int id, int x, int y, int width, const LDateTimeStyle* style);
  void SetDatePickerDateOnly(int id);
  void SetDatePickerToday(int id);
  // The picker shows no date (a date never set) until the user picks or
  // types one; GetDateTime answers 0 meanwhile.
  void ClearDateTime(int id);
  void SetDateTime(int id, const time_t* time);
  // 0 for a missing picker.
  time_t GetDateTime(int id);
  void SetDateTimeChangedCommand(int id, int command);
  // The width the main window gives its date pickers, pixels.
  int GetDatePickerWidth();
  // The width (pixels) that shows any date of the picker's format whole,
  // its arrows included; 0 for a missing picker.
  int GetDatePickerIdealWidth(int id);

  // Lists (LWindowLists.cpp). A list is a scroll view whose document is the
  // list view; every operation finds it by id and does nothing, answering -1
  // for rows, 0 for counts, false or an empty text, when there is none.
  LNativeView GetListView(int id);
  LNativeView CreateListView(int id, const LListFlags* flags);
  LNativeView CreateListViewWithDefaults(int id);
  LNativeView AddListView(int id, const LListFlags* flags, int x, int y, int width, int height);
  void SetListColumns(int id, const LVColDynamicGlobal* columns);
  void SetListColumnsSaved(int id, const LVColDynamicGlobal* columns, const char* section);
  void AdjustListColumns(int id, const LVColDynamicGlobal* columns);
  void AddListCheckBoxColumn(int id);
  void SetListCheckBoxColumnTitle(int id, const char* title);
  void ShowListColumn(int id, int column, bool show);
  void SetListColumnTitle(int id, int column, const char* title);
  // The data column is never narrower than the text: the widest it shows
  // (the largest amount). Columns whose entry stretches share the width the
  // others leave, whatever the list's size.
  void SetListColumnSampleText(int id, int column, const char* text);
  // The data column is as wide as the widest text its rows hold needs (the
  // cell's margins, no more) and never narrower, measured again after each
  // change of the rows (the dates and amounts of a list).
  void SetListColumnFitsContent(int id, int column);
  void SetListAlternatingRows(int id);
  // The look of a row: kListRow... bits of LListView.h (0 the plain look).
  void SetListRowStyle(int id, int row, unsigned style);
  // The colour behind the rows; the high bytes of the components count.
  void SetListBackgroundColor(int id, const LRGBColor& color);
  void SetListBackgroundImage(int id, int resourceId);
  void SetListDefaultText(int id, const char* text);
  void ResizeListView(int id, int x, int y, int width, int height);
  void ReleaseListManager(int id);
  // Does at once what the changes of the list's rows left for the next turn
  // of the event loop: the rows shown anew, the columns measured to their
  // texts. A long list filled while a progress window shows is then ready
  // when its window opens, rather than keeping the screen unchanged until
  // it is. The progress, when given, is told of the rows measured and all
  // rows, first and then after each part of the rows; answering false
  // stops the measuring (the list is then measured at the next turn of the
  // loop).
  void SettleListNow(int id, const std::function<bool(size_t done, size_t total)>& progress = nullptr);
  // Texts up to a null pointer; the new row, -1 when none was added.
  int AddListRow(int id, const char* text, ...);
  int AddListRowWithData(int id, const char* text, int image, uint64_t data);
  // A list whose texts live in the window's model: the list is emptied and
  // from then on asks the source for the text of each cell it shows,
  // sorts, finds or measures (a cell set by SetListItemText keeps its own
  // text); AddListRows adds rows without texts, RefreshListRow shows a
  // row again after the model changed it, RefreshListRows every row (and
  // measures the columns again unless told to keep their widths). The
  // source is not owned.
  void SetListCellSource(int id, LListCellSource* source);
  // Appends that many rows; the number of rows.
  int AddListRows(int id, int count);
  void RefreshListRow(int id, int row);
  void RefreshListRows(int id, bool measureColumns);
  // A row's place among the rows as they were added (the place its cell
  // source knows it by) and back; -1 when there is no such row.
  int GetListRowAddedPlace(int id, int row);
  int GetListRowOfAddedPlace(int id, int added);
  void SetListItemText(int id, int row, int column, const char* text);
  // The cell's text (the open editor's while the user edits that cell), cut
  // at kShortTextSize - 1 bytes; null with the buffer emptied when none.
  char* GetListItemText(int id, int row, int column, char* buffer);
  void DeleteAllListRows(int id);
  int GetListRowCount(int id);
  int FindListRow(int id, int column, const char* text, int startRow);
  int FindListRowAfter(int id, const char* text, int row);
  void SelectListRow(int id, int row);
  int GetListFirstSelectedRow(int id);
  int GetListSelectedRow(int id);
  int GetListSelectedCount(int id);
  void EnsureListRowVisible(int id, int row);
  void EditListCell(int id, int column);
  void SetListRowChecked(int id, int row, bool checked);
  bool IsListRowChecked(int id, int row);
  void DeleteListRowAt(int id, LVSelectedRowsIterator* iterator);
  void SetListSelectionCommand(int id, int command);
  void SetListClickCommand(int id, int command);
  void SetListDoubleClickCommand(int id, int command);
  void SetListCheckCommand(int id, int command);
  // Columns with cell editors (toolkit/views/LListViewColumnHandlers.h):
  // SetListColumns, then the kinds of the LVExtCol entries (ended by a
  // negative column) with the handler as extended-column handler and, for
  // the pull-down and combo-box entries, as drop-down handler.
  void SetListColumnsEx(int id, const LVColDynamicGlobal* columns, class LListViewExtColumnHandler* handler,
                        const struct LVExtCol* extColumns);

  // Edit views (toolkit/views/LEditView.h): multi-line text controls by id.
  LNativeView AddEditView(int id, const LEditFlags* flags, int x, int y, int width, int height);
  LNativeView CreateEditView(int id, const LEditFlags* flags);
  // The edit view with the id; null when there is none.
  LNativeView GetEditView(int id);
  // Choice controls (LWindowChoices.cpp). Pull-down lists number their items
  // 0, 1, 2 ... (separators not counted) and keep a 64-bit data value with
  // each; combo boxes are editable fields with a list of texts, where a typed
  // text becomes a new entry when editing ends. A missing list answers -1
  // for indexes (and for the pull-down item count), 0 for combo counts and
  // data, and an empty text.
  LNativeView CreatePullDownList(int id);
  LNativeView AddPullDownList(int id, int x, int y, int width, int height);
  int AddPullDownItem(int id, const char* text);
  // The texts up to a null pointer.
  void AddPullDownItems(int id, const char* const* texts);
  int AddPullDownItemWithData(int id, const char* text, uint64_t data);
  void AddPullDownSeparator(int id);
  int GetPullDownItemCount(int id);
  // The width in pixels that shows the pull-down's longest item whole.
  int GetPullDownIdealWidth(int id);
  void SelectPullDownItem(int id, int index);
  // The first item with the title; item 0 when none has it.
  void SelectPullDownItemByTitle(int id, const char* title);
  int GetPullDownSelection(int id);
  void GetPullDownSelectedText(int id, char buffer[kShortTextSize]);
  uint64_t GetPullDownItemData(int id, int index);
  int FindPullDownItemByData(int id, uint64_t data);
  void ClearPullDown(int id);
  void SetPullDownSelectionCommand(int id, int command);
  LNativeView AddComboBox(int id, int x, int y, int width);
  int AddComboItem(int id, const char* text);
  // Pictures by position in the combo box's image list (0: none).
  int AddComboItemWithData(int id, const char* text, int image, int selectedImage, uint64_t data);
  // Many items at once (texts with their data, no pictures), each added as
  // AddComboItemWithData adds it; for long lists.
  void AddComboItemsWithData(int id, const char* const* texts, const uint64_t* data, size_t count);
  void AddComboSeparator(int id);
  int GetComboItemCount(int id);
  void GetComboItemText(int id, int index, char buffer[kShortTextSize]);
  void SelectComboItem(int id, int index);
  void SelectComboItemByText(int id, const char* text);
  int GetComboSelection(int id);
  void GetComboText(int id, char buffer[kShortTextSize]);
  // Shows the text; an item with exactly that text becomes the selection.
  void SetComboText(int id, const char* text);
  void SetComboPrompt(int id, const char* text);
  uint64_t GetComboItemData(int id, int index);
  int FindComboItemByData(int id, uint64_t data);
  int FindComboItemByText(int id, const char* text);
  void ClearCombo(int id);
  void SetComboSelectionCommand(int id, int command);
  void SetComboTextChangedCommand(int id, int command);
  // A hyperlink opens its web address on a click, or sends its id when it
  // has none. Alignment 2 right, 1 centre, otherwise left.
  LNativeView AddHyperlink(int id, const char* text, const char* url, int alignment, int x, int y, int width,
                           int height);
  // A hyperlink without an address (it sends its id) at the placeholder
  // rectangle of created controls, for the layout to place.
  LNativeView CreateHyperLink(int id, const char* text);
  // The same at a rectangle in pixels, left-aligned.
  LNativeView AddHyperlinkAtPixels(int id, const char* text, const char* url, int x, int y, int width, int height);
  // Disabling always takes effect; enabling is ignored while the window
  // itself is disabled.
  void EnableControl(int id, bool enable);
  // Command links (LCommandLinkButton): a paint view owning its button.
  LNativeView CreateCommandLinkButton(int id, const char* heading, const char* note);

  // Progress bars and tab views (LWindowTabsAndBars.cpp). Progress values
  // are fractions (0 to 1). Tabs are numbered from 0; a missing tab view
  // answers 0 for its tab count and its current tab, and an empty label.
  LNativeView CreateProgressBar(int id);
  // A bar 16 points high at (x, y) in points.
  LNativeView AddProgressBar(int id, int x, int y, int width);
  void SetProgressValue(int id, double fraction);
  void StartIndeterminateProgress(int id);
  void StopIndeterminateProgress(int id);
  LNativeView AddTabView(int id, int x, int y, int width, int height);
  void InsertTab(int id, const char* label, int index);
  // Inserts the labels up to a null pointer at 0, 1, 2 ...
  void InsertTabs(int id, const char* const* labels);
  void RemoveTab(int id, int index);
  void RemoveAllTabs(int id);
  // An index at or past the end selects the last tab.
  void SelectTab(int id, int index);
  int GetCurrentTab(int id);
  int GetTabCount(int id);
  void GetTabLabel(int id, int index, char buffer[kShortTextSize]);
  // The command sent after the user changed the tab.
  void SetTabSelectedCommand(int id, int command);
  // Paint views (toolkit/views/LWindowPaintControl.cpp) for paint controls
  // to attach to: at the zero rectangle, or at (x, y, width, height) in
  // points inside a scroll view with the id when the flags ask for scrollers
  // (the paint view is then the scroll view's document, id -1).
  LNativeView CreatePaintControl(int id);
  LNativeView AddPaintControl(int id, int x, int y, int width, int height, const LPaintControlFlags* flags);

  // Bubble tips and tool tips (LWindowTips.cpp). Every operation does
  // nothing unless the window is live. Points are global pixels.
  // The window's balloon at the control; icon kind and title are not used.
  void ShowBubbleTip(BubbleTip* tip, int id, const char* text, int iconKind, const char* title);
  void SetBubbleTipText(BubbleTip* tip, const char* text);
  void ShowBubbleTipAtControl(BubbleTip* tip);
  void ShowBubbleTipAtPoint(const char* text, int x, int y);
  void ShowBubbleTipAtScreenPixel(BubbleTip* tip, int x, int y);
  void ShowToolTipAtClientPoint(LToolTip* tip, int id, const char* text, int x, int y);
  void ShowToolTip(LToolTip* tip, const char* text, int x, int y);
  void SetToolTipText(LToolTip* tip, const char* text);
  void MoveToolTip(LToolTip* tip, int x, int y);
  void HideToolTip(LToolTip* tip);
  // The control's tool tip, with the shortcut of the first accelerator whose
  // command is the control id appended as "text (shortcut)".
  void SetToolTip(int id, const char* text, const LKeyToCommandMap* table, int count);
  void SetToolTips(const LToolTipRecord* records, int count, const LKeyToCommandMap* table, int tableCount);
};

// Sets the address of the window's hyperlink with the id.
void SetHyperLinkURL(LWindow* window, int id, const char* url);
// The key window's focused control is an editable text.
bool IsFocusedTextEditable();

// Free functions of the window core.
LWindow* GetViewWindow(LNativeView view);  // the LWindow that owns a view
bool IsViewWindowVisible(LNativeView view);
bool IsViewOnScreen(LNativeView view);
LNativeView GetKeyWindowFocusView();
LPaintControl* GetPaintControlOfView(LNativeView view);
// The button of a command-link view; null for any other view.
class LCommandLinkButton;
LCommandLinkButton* GetCommandLinkButton(LNativeView view);
void DetachPaintControlsOfView(LNativeView view);
void EnableView(LNativeView view, bool enable);
void ResetToolTips(LNativeView view);
void ActivateWindowOfView(LNativeView view);
void BringWindowOfViewToFront(LNativeView view);
// The control with the id among the direct subviews of the view (and those
// of its radio groups, up-down inputs and the button row of a window whose
// content scrolls); NULL when none.
LNativeView FindControlById(LNativeView view, int id);
double GetBackingScaleFactor(LNativeView view);
// Shows or hides a control (a radio button together with its group).
void ShowControlView(LNativeView view, bool show);
bool IsControlViewVisible(LNativeView view);
int GetToolbarHeight(LNativeView view);
int GetTitleBarHeight(LNativeView view);
// The visible part (without panels and docks) of the screen of the view's
// window, else of the primary screen, in global pixels.
struct LPixelRect;
void GetScreenWorkArea(LNativeView view, LPixelRect* rect);
// Height of wrapped text: lines of the point size with a third of it
// (rounded down) between and around them, in pixels rounded up; 0 for no
// lines.
int WrappedTextHeight(int lineCount, double pointSize, double scale);
// The same for a text laid out at the wrap width (pixels) in the view's font
// (the label font for a null view).
int MeasureWrappedTextHeight(LNativeView fontView, const char* text, int wrapWidth);
