// Windows that log what reaches them, for the toolkit tests.
#pragma once
#include <QCoreApplication>
#include <QEventLoop>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/LDialog.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace pwtest {

// A command id as the log shows it: four-character codes as text.
inline std::string CommandName(int command) {
  if (command > 0x20000000) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((command >> shift) & 0xFF);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  return std::to_string(command);
}

// Commands with "cmd <id>" entries, updates as "update".
class LogDialog : public LDialog {
 public:
  std::vector<std::string> log;

  ~LogDialog() override {
    if (hView) Destroy();
  }

  void OnInitDialog() override { log.push_back("init"); }
  void OnWindowReady() override { log.push_back(IsVisible() ? "ready (shown)" : "ready (not shown)"); }
  void OnUpdateControls() override { log.push_back("update"); }
  void OnCommand(int command, int detail) override {
    log.push_back("cmd " + CommandName(command));
    LDialog::OnCommand(command, detail);
  }
  bool OnCancel() override {
    log.push_back("cancel");
    return allowCancel;
  }

  // The commands in the order they arrived.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
      if (entry.rfind("cmd ", 0) == 0) out.push_back(entry.substr(4));
    return out;
  }
  size_t Count(const std::string& entry) const {
    size_t n = 0;
    for (const std::string& e : log) n += e == entry;
    return n;
  }

  bool allowCancel = true;
};

// Lets queued work of the event loop run.
inline void ProcessEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A titled window of the size in pixels, shown, with an empty log.
inline std::unique_ptr<LogDialog> MakeShownWindow(int width = 300, int height = 200) {
  auto w = std::make_unique<LogDialog>();
  w->CreateNativeWindow(width, height, kWindowStyleTitled, false, nullptr);
  w->ShowWindow(kPlacementCenterOnScreen, true);
  ProcessEvents();
  w->log.clear();
  return w;
}

}  // namespace pwtest
