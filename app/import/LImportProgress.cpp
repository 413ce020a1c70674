// What the statement import shows while it works on a long statement
// (LImportProgress.h).
#include "app/import/LImportProgress.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "toolkit/LProgressDialog.h"

namespace {

// The progress windows show a count, and let their Cancel be pressed, at
// most this often, whatever the number of rows or bytes.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
std::atomic<int> g_intervalForTestingMs{-1};

// The shortest time between two paints of a long SQL step's window.
std::chrono::steady_clock::duration StepPaintInterval() {
  const int ms = g_intervalForTestingMs.load();
  return ms >= 0 ? std::chrono::steady_clock::duration(std::chrono::milliseconds(ms)) : kProgressInterval;
}

double Megabytes(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

void SetImportStepPaintIntervalForTesting(int ms) { g_intervalForTestingMs.store(ms); }

bool LReviewProgress::operator()(size_t done, size_t total) {
  if (progress.stop) return false;
  const auto now = std::chrono::steady_clock::now();
  if (shown && now - last < kProgressInterval && done < total) return true;
  shown = true;
  last = now;
  progress.SetStatusText(text ? text(done, total).c_str() : StringPrintf(format, done, total).c_str(), 0);
  progress.SetProgress(total ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
  return !progress.IsStopRequested();
}

bool ReadStatementFileShowingProgress(LNativeView parent, const char* path, LString& out) {
  return ReadStatementFileShowingProgress(parent, path, out, nullptr);
}

bool ReadStatementFileShowingProgress(LNativeView parent, const char* path, LString& out, uint64_t* firstNul) {
  // The window is made at the first piece of a long file.
  std::optional<LProgressDialogWithParent> window;
  std::optional<LReviewProgress> count;
  if (firstNul) *firstNul = UINT64_MAX;
  uint64_t looked = 0;  // the bytes looked through for a NUL byte
  return ReadWholeFile(path, out, [&](uint64_t done, uint64_t size) {
    if (firstNul && *firstNul == UINT64_MAX && done > looked) {
      const void* nul = std::memchr(out.pBuffer + looked, 0, done - looked);
      if (nul) *firstNul = static_cast<uint64_t>(static_cast<const char*>(nul) - out.pBuffer);
    }
    looked = done;
    if (size < kReadProgressBytes) return true;
    if (!window) {
      window.emplace(kReadingStatementTitle, nullptr);
      window->Show(parent);
      count.emplace(*window, [](size_t read, size_t whole) {
        return StringPrintf("%.1f of %.1f MB read", Megabytes(read), Megabytes(whole));
      });
    }
    return (*count)(static_cast<size_t>(done), static_cast<size_t>(size));
  });
}

LImportStepSeconds::LImportStepSeconds(LProgressDialog& window, LDataStore* store)
    : progress(window), pStore(store), pBefore(store->StopContext()) {
  BeginStep();
  pStore->StopStatementsWhen(this);
}

LImportStepSeconds::~LImportStepSeconds() { pStore->StopStatementsWhen(pBefore); }

void LImportStepSeconds::BeginStep() {
  start = last = std::chrono::steady_clock::now();
  nShownHalves = 0;
  progress.SetStatusText("", 1);
}

bool LImportStepSeconds::IsStopRequested() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last < StepPaintInterval()) return false;
  last = now;
  // Counted by half seconds, so that the line changes twice a second.
  const long halves =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count() / 500);
  if (halves != nShownHalves) {
    nShownHalves = halves;
    progress.SetStatusText(StringPrintf("%.1f seconds", static_cast<double>(halves) / 2).c_str(), 1);
  }
  // Only the window paints: no other event is handled while SQLite works.
  progress.PaintNow();
  return false;
}
