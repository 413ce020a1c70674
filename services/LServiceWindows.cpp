// The windows of the product services (see LServiceWindows.h).
#include "services/LServiceWindows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "services/LHelpTopics.h"
#include "services/LUsageCounts.h"
#include "toolkit/LDialog.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/views/LClipboard.h"
#include "toolkit/views/LEditView.h"

namespace {

constexpr int kRecordWidth = 560;   // points
constexpr int kRecordHeight = 420;  // points
constexpr int kMargin = 18;
constexpr int kGap = 12;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 28;
// The record window's buttons, from the right: the message's first, second
// and third.
constexpr int kIdRecordButtons[] = {104, 103, 105};
constexpr size_t kMaxRecordButtons = std::size(kIdRecordButtons);

// The record as the user reads it: a line "Time: <seconds since 1970>"
// (all the crash handler can write) shows the local date in the user's
// date format and the time of day; every other line stays as it is.
std::string ReadableRecord(const char* text) {
  constexpr std::string_view kTimeKey = "Time: ";
  std::string out;
  std::string_view rest(text ? text : "");
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const std::string_view value = line.substr(std::min(line.size(), kTimeKey.size()));
    const bool seconds = line.substr(0, kTimeKey.size()) == kTimeKey && !value.empty() && value.size() <= 18 &&
                         value.find_first_not_of("0123456789") == std::string_view::npos;
    const time_t when = seconds ? static_cast<time_t>(std::strtoll(std::string(value).c_str(), nullptr, 10)) : 0;
    char iso[kDateTextSize] = "";
    struct tm local {};
    if (seconds) FormatDate(when, iso);
    if (iso[0] && localtime_r(&when, &local)) {
      char date[kShortTextSize];
      FormatLocaleDate(iso, date);
      out.append(kTimeKey);
      out.append(StringPrintf("%s %.2d:%.2d:%.2d", date, local.tm_hour, local.tm_min, local.tm_sec).c_str());
    } else {
      out.append(line);
    }
    if (end == std::string_view::npos) break;
    out += '\n';
    rest.remove_prefix(end + 1);
  }
  return out;
}

// The record window: a lead line, the whole record in a scrolling
// read-only text, and the message's buttons (the first is the default and
// stands at the right). With a save name the first two save and copy the
// record.
class LRecordWindow : public LDialog {
 public:
  explicit LRecordWindow(const LServiceMessage& message) : message(message), strShown(ReadableRecord(message.szText)) {}

  static void Layout(LWindow* w, int x, int y, bool) {
    const int inner = kRecordWidth - 2 * kMargin;
    w->AddStaticText(kIdRecordHeading, "", nullptr, x + kMargin, y + kMargin, inner, 21);
    LEditFlags flags;
    flags.bFlags[0] = true;  // grows with the window
    flags.bFlags[4] = true;  // read-only
    flags.bFlags[5] = true;  // border
    flags.bFlags[7] = true;  // vertical scroller
    const int textTop = y + kMargin + 21 + kGap;
    const int buttonsTop = y + kRecordHeight - kMargin - kButtonHeight;
    w->AddEditView(kIdRecordText, &flags, x + kMargin, textTop, inner, buttonsTop - textTop - kGap);
    for (size_t i = 0; i < kMaxRecordButtons; ++i)
      w->AddPushButton(kIdRecordButtons[i], "",
                       x + kRecordWidth - kMargin - static_cast<int>(i + 1) * kButtonWidth - static_cast<int>(i) * kGap,
                       buttonsTop, kButtonWidth, kButtonHeight);
  }

  void OnInitDialog() override {
    SetTitle(message.szHeading);
    SetStaticText(kIdRecordHeading, message.szLead ? message.szLead : "Please read what would be sent:");
    SetEditViewText(GetEditView(kIdRecordText), strShown.c_str());
    for (size_t i = 0; i < kMaxRecordButtons; ++i) {
      const char* title = i < message.buttons.size() ? message.buttons[i] : nullptr;
      if (!title && i == 0) title = "OK";
      if (!title && i == 1 && message.buttons.size() < 2) title = "Cancel";
      if (title)
        SetButtonText(kIdRecordButtons[i], title);
      else
        ShowControl(kIdRecordButtons[i], false);
    }
    // Return chooses the first button, which has the focus.
    SetDefaultButton(kIdRecordButtons[0]);
    FocusControl(kIdRecordButtons[0]);
    // A lead of several lines pushes the record down.
    int x = 0, y = 0, width = 0, height = 0;
    GetControlRect(kIdRecordHeading, &x, &y, &width, &height);
    const int leadHeight = std::max(height, GetStaticTextHeight(kIdRecordHeading, width));
    MoveControl(kIdRecordHeading, x, y, width, leadHeight);
    int tx = 0, ty = 0, tw = 0, th = 0;
    GetControlRect(kIdRecordText, &tx, &ty, &tw, &th);
    const int top = y + leadHeight + (ty - y - height);
    MoveControl(kIdRecordText, tx, top, tw, th - (top - ty));
  }

  void OnCommand(int command, int detail) override {
    for (size_t i = 0; i < kMaxRecordButtons; ++i) {
      if (command != kIdRecordButtons[i]) continue;
      if (message.szSaveName && i == 0 && !SaveRecord()) return;
      if (message.szSaveName && i == 1 && !SetClipboardText(strShown.c_str())) return;
      nChosen = i;
      EndDialog(i == 0 ? kCmdOK : kCmdCancel);
      return;
    }
    LDialog::OnCommand(command, detail);
  }

  // The save panel, then the text written whole into the file chosen; false
  // when cancelled or not written (the user was told).
  bool SaveRecord() {
    char path[kShortTextSize], folder[kShortTextSize];
    CopyStringBounded(path, message.szSaveName, sizeof path);
    GetDefaultBrowseFolder(folder);
    if (!ShowSaveFilePanel(hView, path, "Save Crash Report", folder, "Text files\0*.txt\0\0", "txt")) return false;
    if (WriteFileSafely(path, strShown.c_str(), strShown.size())) return true;
    ShowMessageOk(hView, StringPrintf("The crash report could not be written to %s.", path).c_str(),
                  "Save Crash Report");
    return false;
  }

  // The index of the button chosen; Escape and the close box choose the
  // last.
  size_t Run() {
    LDialogGenData data;
    data.Init(message.szHeading, kRecordWidth, kRecordHeight, Layout, true);
    if (!DoModalFromGenData(nullptr, &data) && nChosen == 0)
      nChosen = message.buttons.empty() ? 0 : message.buttons.size() - 1;
    return nChosen;
  }

  const LServiceMessage& message;
  // The text as shown, saved and copied: the message's with its time as a
  // date (ReadableRecord).
  std::string strShown;
  size_t nChosen = 0;  // the index of the button that ended the window
};

// A progress window around a service's work.
class LServiceProgressDialog : public LProgressDialog {
 public:
  LServiceProgressDialog(const char* title, const LServiceWork& work) : LProgressDialog(title), work(work) {}
  LTaskResult RunTask() override {
    nResult = work(*this);
    return nResult;
  }
  const LServiceWork& work;
  LTaskResult nResult = kTaskFailed;  // the work's result; failed until it ran
};

}  // namespace

size_t ShowServiceMessageWindow(const LServiceMessage& message) {
  if (message.bWholeText) {
    LRecordWindow window(message);
    return window.Run();
  }
  LMessageBox box(nullptr, message.szText, message.szHeading);
  box.style = message.nStyle;
  const char* empty = "";
  CopyStringBounded(box.button1, message.buttons.empty() ? "OK" : message.buttons[0], sizeof box.button1);
  CopyStringBounded(box.button2, message.buttons.size() > 1 ? message.buttons[1] : empty, sizeof box.button2);
  CopyStringBounded(box.button3, message.buttons.size() > 2 ? message.buttons[2] : empty, sizeof box.button3);
  // Escape and the close box take the last button, the one that does nothing.
  box.cancelButton = static_cast<int>(std::clamp<size_t>(message.buttons.size(), 1, 3));
  const int chosen = box.Show();
  return chosen >= 1 ? static_cast<size_t>(chosen - 1) : 0;
}

LTaskResult RunServiceTaskWindow(const char* title, const LServiceWork& work) {
  LServiceProgressDialog dialog(title, work);
  dialog.Run(nullptr);
  return dialog.nResult;
}

void InstallServiceWindows() {
  SetServiceMessageHandler(ShowServiceMessageWindow);
  SetServiceTaskRunner(RunServiceTaskWindow);
}

LTaskResult LVersionCheckProgressDialog::RunTask() {
  nResult = FetchVersionInfo(*this, *pInfo);
  return nResult;
}

void CheckForUpdates(LNativeView parentView) {
  LVersionInfo info;
  LVersionCheckProgressDialog progress(&info);
  progress.Run(parentView);
  if (progress.nResult != kTaskDone) {
    ShowMessageOk(parentView, "Online version information for Pursewell is not currently available.",
                  "No Version Information");
    return;
  }
  SetProfileInt("Settings", "NewerVersion", static_cast<int>(info.dVersion * 100 + 0.5));
  if (info.dVersion > kOwnVersionNumber) {
    char disabled[kShortTextSize];
    GetCurrentUserProfileString("Settings", "PromptUpdateDisabled", "", disabled);
    if (disabled[0] && std::strcmp(disabled, "0") != 0) return;
    // Upgrades come from the system's package manager: nothing is
    // downloaded from here.
    const LString text = StringPrintf(
        "Pursewell %.2f is available. Your system's package manager installs it when it upgrades your "
        "programs.%s",
        info.dVersion, info.szInfoURL[0] ? "\r\n\r\nDo you want to see more information about the new version?" : "");
    if (!info.szInfoURL[0]) {
      ShowMessageOk(parentView, text.c_str(), "Updated Version Available");
      return;
    }
    if (AskTwoButtonsFirst(parentView, text.c_str(), "Updated Version Available", "View", "Cancel"))
      OpenURL(info.szInfoURL);
    return;
  }
  if (IsSplitTestOn("YZwa")) {
    static const LOptionDialogOption kOptions[] = {
        {5000, "Sign up to our QXV version update newsletter", "Select to be notified of future releases"},
        {0, nullptr, nullptr}};
    LOptionDialog dialog(parentView, "Version Current", "Excellent, you are using the most up-to-date version.",
                         "For automatic and instant notifications of new version, sign up using the option below.",
                         kOptions, 5000, 1);
    if (dialog.Run() == 5000) OpenNewsletterPage();
    return;
  }
  if (AskTwoButtonsFirst(parentView,
                         "You are using the current version.\r\n\r\nSign up to the QXV Version Update Newsletter "
                         "today to be notified of future releases.",
                         "Version Current", "Sign Up", "Maybe Later"))
    OpenNewsletterPage();
}

LTaskResult GetLatestVersionSilently(double* version) {
  LSimpleTaskContext task;
  return GetLatestVersion(task, version, true);
}
