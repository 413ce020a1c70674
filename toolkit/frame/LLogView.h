// The live log view: a read-only text view that shows the newest log lines
// as they are written. Lines may come from any thread; the text view is
// touched on the main thread only. Attach it to the log with
// g_pLogFile->SetView(&view) and detach it before destroying it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/LLogFile.h"
#include "foundation/LQueuedNotify.h"
#include "toolkit/LNativeHandles.h"

constexpr size_t kLogViewBufferSize = 4096;

class LLogView : public LThreadQueuedNotify, public LLogLineSink {
 public:
  // Main thread: creates the text view as a child of parent (a window of its
  // own when parent is null).
  explicit LLogView(LNativeView parent = nullptr);
  // Main thread; detaches the view from the process-wide log when attached.
  ~LLogView() override;

  // Any thread: adds "time<TAB>message<LF>" (at most 259 characters), first
  // dropping the older half of the buffer when the line might not fit, and
  // colours the text by the level (1 red, others light grey).
  void AppendLine(const char* timeText, const char* text, uint8_t level) override;
  // Main thread: puts the buffer into the text view.
  void OnNotify() override;

  // The text view; null once its parent destroyed it.
  LNativeView GetTextView() const;
  // A copy of the buffer (any thread).
  std::string GetBufferText();

  std::mutex lock;                       // guards buffer and length
  char buffer[kLogViewBufferSize] = {};  // the text shown, NUL-terminated
  size_t length = 0;                     // bytes in the buffer

 private:
  struct Native;
  std::unique_ptr<Native> native;  // the text view and its guard
};
