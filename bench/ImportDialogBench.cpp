// The import review window on a long statement: opening the window until
// both its lists are filled and matched, against the review engine's own
// read, fill and matching of the same statement; and Import under its
// progress dialog, against the engine's import of the same rows alone.
//
//   pw_bench_import_dialog [--lines=N] [--existing=M] [--memory-lines=K] [benchmark flags]
//
// The book holds M uncleared payments (1,000 unless given), one in ten
// of them equal in date and amount to a statement line; the statement is
// an OFX 1.x file of N lines (50,000 unless given). Both sides start from
// the file's bytes: the window is built as the review's service builds it
// (the text prepared, then taken over) and timed from before it is built;
// the engine prepares the same text and reads it. Both imports run inside
// a write transaction that is rolled back afterwards, so every repetition
// imports into the same book. Before the timings the window's rows are
// checked against the engine's (the same dates, texts, marks and amounts in
// the same order); a difference ends the program with status 1. Ratios are
// of the medians of five repetitions. With PW_BENCH_SCREENSHOT set to a
// path, a picture of the checked window is saved there.
//
// --memory-lines=K (1,000,000 for the goal) imports a statement file of K
// lines the way the program does, in a process of its own: the main window's
// Import from OFX/QFX file with the file chosen in the open panel, the review
// window, then its Import. It prints the peak resident set beside the file's
// size, once the review is shown and from then until the register holds
// every imported row, and the resident set the process has when Import has
// returned (the register's first screen shown) and keeps once the register
// holds every imported row, and the seconds from the review's Import until
// the register's first screen and until it holds every row. The register
// read again and a second register of the same rows come after that, with a
// peak of their own.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <sys/stat.h>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/import/LImportDialog.h"
#include "app/import/LOFXStatement.h"
#include "app/import/LStatementImport.h"
#include "app/shell/LAppDelegate.h"
#include "app/shell/MainDialog.h"
#include "app/shell/MainDialogData.h"
#include "bench/BenchHome.h"
#include "bench/BenchMemory.h"
#include "bench/RatioReporter.h"
#include "datastore/LAppTables.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LSQLTable.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LFile.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "program/LProgram.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LProgressDialog.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

struct State {
  LProfile* profile = nullptr;
  std::string file;  // the statement file's bytes, as the command reads them
  char start[kShortTextSize] = {};
  char end[kShortTextSize] = {};
  bool sameRows = false;
};
State g;

constexpr const char* kAccount = "1";

// The book's payments and the statement's lines: line i is dated on day
// i % 28 + 1 of a month of 2024 and is a payment of (i % 5000 + 1) cents;
// every tenth payment of the book is equal to such a line.
bool WriteBook(LDataStore* store, int existing) {
  LSQLWriteTransaction transaction(store);
  LSQLStatement insert(store,
                       "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, "
                       "Category, Note, TransactionDate, TransactionNumber, Cleared, Deleted, Void, "
                       "TransactionType, Reconciled, SplitTransaction) VALUES (?1, 1, ?2, 0, 0, 0, 0, 'note', ?3, "
                       "'', 0, 0, 0, 4, 0, 0)");
  if (!transaction.IsActive() || !insert.IsValid()) return false;
  for (int i = 1; i <= existing; ++i) {
    const int line = i % 10 == 0 ? i : i + 7;
    char date[32];
    std::snprintf(date, sizeof date, "2024-%02d-%02d", line % 12 + 1, line % 28 + 1);
    insert.Reset();
    insert.BindInt64(1, i);
    insert.BindInt64(2, -(line % 5000 + 1) - (i % 10 == 0 ? 0 : 1000000));
    insert.BindText(3, date);
    if (!insert.Run()) return false;
  }
  return ExecFormattedSQL(store, "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Transactions', '%d')",
                          existing + 1) &&
         LMonthlyBalancesTable(store).Rebuild(1, "2024-01-01") && LAccountsTable(store).UpdateAllCurrentBalances() &&
         transaction.Commit();
}

// The statement, handed to `write` in pieces of a few hundred bytes.
void MakeStatement(int lines, const std::function<void(const char*, size_t)>& write) {
  const char head[] =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
      "<TRNUID>0\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKTRANLIST>\r\n<DTSTART>20240101\r\n<DTEND>20241231\r\n";
  write(head, sizeof head - 1);
  const char* shops[] = {"CORNER GROCERY", "Electric Co", "coffee house", "BOOKS & MORE", "Gas Station"};
  char line[512];
  for (int i = 1; i <= lines; ++i) {
    const int cents = i % 5000 + 1;
    const int n =
        std::snprintf(line, sizeof line,
                      "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>2024%02d%02d\r\n<TRNAMT>-%d.%02d\r\n<FITID>B-%d\r\n"
                      "<NAME>%s %d\r\n<MEMO>Card 1234\r\n</STMTTRN>\r\n",
                      i % 12 + 1, i % 28 + 1, cents / 100, cents % 100, i, shops[i % 5], i % 97);
    write(line, static_cast<size_t>(n));
  }
  const char tail[] = "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  write(tail, sizeof tail - 1);
}

void MakeStatement(int lines, std::string& file) {
  file.clear();
  MakeStatement(lines, [&file](const char* bytes, size_t n) { file.append(bytes, n); });
}

// The file's text prepared as the review window's service does it.
LString PreparedText() {
  LString text;
  PrepareStatementText(g.file.data(), g.file.size(), text);
  return text;
}

// The engine alone: the file's text prepared and read, both lists' rows
// filled and matched.
void EngineReview(LStatementImport& review) {
  LString text = PreparedText();
  review.FillFromStatementText(text);
  review.FillExisting();
  review.MatchExisting();
}

// The window that notes when its lists are filled and matched, then runs
// the step given (an import) and closes. Built as the review's service
// builds it: over the prepared text, taken over without a copy.
class TimedImportDialog : public LImportDialog {
 public:
  TimedImportDialog() : LImportDialog(g.profile, PreparedText(), kAccount, g.start, g.end) {}
  void OnInitDialog() override {
    LImportDialog::OnInitDialog();
    QCoreApplication::sendPostedEvents();
    filled = Clock::now();
    if (then) then(this);
    EndDialog(kCmdCancel);
  }
  Clock::time_point filled;
  std::function<void(TimedImportDialog*)> then;
};

void BM_EngineReadAndMatch(benchmark::State& state) {
  for (auto _ : state) {
    LStatementImport review(g.profile, kAccount, g.start, g.end);
    EngineReview(review);
    benchmark::DoNotOptimize(review.arrRows.data());
  }
}

void BM_OpenWindow(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    TimedImportDialog window;
    window.Run(nullptr);
    state.SetIterationTime(std::chrono::duration<double>(window.filled - start).count());
  }
}

// The import inside a write transaction that is rolled back.
bool ImportAndRollBack(const std::function<bool()>& import) {
  LSQLWriteTransaction outer(g.profile->pStore);
  return outer.IsActive() && import();
}

void BM_EngineImport(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    LStatementImport review(g.profile, kAccount, g.start, g.end);
    EngineReview(review);
    state.ResumeTiming();
    char error[kShortTextSize];
    if (!ImportAndRollBack([&] { return ImportStatementReview(review, error); })) state.SkipWithError(error);
  }
}

void BM_WindowImport(benchmark::State& state) {
  for (auto _ : state) {
    TimedImportDialog window;
    double seconds = 0;
    bool written = false;
    window.then = [&](TimedImportDialog* w) {
      const Clock::time_point start = Clock::now();
      written = ImportAndRollBack([w] { return w->ImportCheckedRows(); });
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    };
    window.Run(nullptr);
    if (!written) state.SkipWithError("the window's import failed");
    state.SetIterationTime(seconds);
  }
}

// The window's rows against the engine's, cell by cell.
bool WindowMatchesEngine() {
  LStatementImport review(g.profile, kAccount, g.start, g.end);
  EngineReview(review);
  bool same = false;
  TimedImportDialog window;
  window.then = [&](TimedImportDialog* w) {
    const int rows = w->statementPage.GetListRowCount(kIdImportStatementList);
    if (rows != static_cast<int>(review.arrRows.size())) {
      std::printf("the window has %d rows, the engine %zu\n", rows, review.arrRows.size());
      return;
    }
    int paired = 0;
    for (int r = 0; r < rows; ++r) {
      const LImportRow& e = review.arrRows[static_cast<size_t>(r)];
      char date[kShortTextSize], payee[kShortTextSize], payment[kShortTextSize], expected[kShortTextSize];
      char shownDate[kShortTextSize];
      FormatLocaleDate(e.szDate, shownDate);  // the window shows the user's date format
      w->statementPage.GetListItemText(kIdImportStatementList, r, kImportColumnDate, date);
      w->statementPage.GetListItemText(kIdImportStatementList, r, kImportColumnPayee, payee);
      w->statementPage.GetListItemText(kIdImportStatementList, r, kImportColumnPayment, payment);
      FormatMoney(*g.profile, -e.nAmount, expected, "", false);
      const bool checked = w->statementPage.IsListRowChecked(kIdImportStatementList, r);
      paired += checked ? 0 : 1;
      if (std::strcmp(date, shownDate) != 0 || std::strcmp(payee, e.strPayee.c_str()) != 0 ||
          std::strcmp(payment, expected) != 0 || checked != e.bChecked) {
        std::printf("row %d: window %s %s %s %d, engine %s %s %s %d\n", r, date, payee, payment, checked, shownDate,
                    e.strPayee.c_str(), expected, e.bChecked);
        return;
      }
    }
    same = w->existingPage.GetListRowCount(kIdImportExistingList) == static_cast<int>(review.arrExisting.size());
    // A picture of the window to look at, when asked for.
    if (const char* picture = std::getenv("PW_BENCH_SCREENSHOT")) w->hWindow->grab().save(QString::fromUtf8(picture));
    std::printf("%d rows (%d paired), %zu existing: the window %s the engine\n", rows, paired,
                review.arrExisting.size(), same ? "matches" : "DOES NOT MATCH");
  };
  window.Run(nullptr);
  return same;
}

// ---- Memory of an import through the main window ----

double MB(long kB) { return static_cast<double>(kB) * 1024 / 1e6; }

// What the screen shows while the import runs, seen at every paint of any
// window: the painted window's title, and a progress window's two lines.
// Each paint that shows something other than the paint before is a change;
// the longest times between two changes are printed with what was shown.
// A paint that shows the same as the one before (the same seconds of a
// step) is no change.
class ScreenChanges : public QObject {
 public:
  ScreenChanges() { QApplication::instance()->installEventFilter(this); }
  ~ScreenChanges() override { QApplication::instance()->removeEventFilter(this); }
  ScreenChanges(const ScreenChanges&) = delete;
  ScreenChanges& operator=(const ScreenChanges&) = delete;

  // The gaps of at least `least` seconds between two changes, longest first.
  void Print(double least) const {
    std::vector<size_t> gaps;
    for (size_t i = 1; i < changes.size(); ++i)
      if (std::chrono::duration<double>(changes[i].first - changes[i - 1].first).count() >= least) gaps.push_back(i);
    std::sort(gaps.begin(), gaps.end(), [this](size_t a, size_t b) {
      return changes[a].first - changes[a - 1].first > changes[b].first - changes[b - 1].first;
    });
    std::printf("screen: %zu changes; %zu gaps of %.2f s or more\n", changes.size(), gaps.size(), least);
    for (size_t i : gaps)
      std::printf("screen: %.3f s from \"%s\" to \"%s\"\n",
                  std::chrono::duration<double>(changes[i].first - changes[i - 1].first).count(),
                  changes[i - 1].second.c_str(), changes[i].second.c_str());
  }

 private:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || !object->isWidgetType()) return false;
    auto* top = dynamic_cast<LCocoaWindowBase*>(static_cast<QWidget*>(object)->window());
    if (!top || !top->delegate()) return false;
    std::string shown = top->windowTitle().toStdString();
    if (LWindow* window = top->delegate()->llibWindow(); window && dynamic_cast<LProgressDialog*>(window)) {
      char line[kShortTextSize];
      for (int id : {kIdProgressStatus1, kIdProgressStatus2}) {
        window->GetStaticText(id, line);
        shown += std::string("|") + line;
      }
    }
    if (changes.empty() || changes.back().second != shown) changes.emplace_back(Clock::now(), shown);
    return false;
  }

  std::vector<std::pair<Clock::time_point, std::string>> changes;  // when each change was painted, and what
};

// The child's part, in a home of its own: the statement file written, the
// main window opened on the book, then the file imported through its
// command; prints the resident sets.
int MemoryChild(int lines, int existing, char** argv) {
  BenchHome home("pw-bench-import-memory");
  if (!home.IsReady()) return 1;
  int argc = 1;
  QApplication app(argc, argv);
  LString problem;
  if (!InstallUserDataFile(&problem)) return 1;
  {
    LProfile profile;
    if (!profile.OpenDatabase("Pursewell") || !WriteBook(profile.pStore, existing)) return 1;
  }
  const std::string path = home.Path() + "/statement.ofx";
  {
    // Written as it is made: the file is never held in this process.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 1;
    bool written = true;
    MakeStatement(lines, [&](const char* bytes, size_t n) { written = written && std::fwrite(bytes, 1, n, out) == n; });
    if (std::fclose(out) != 0 || !written) return 1;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 1;
  // The main window's commands reach the review as in the program.
  InitProgramServices();
  MainDialog window;
  window.CreateAndShow();
  window.SelectPullDownItem(kIdAccountSelector, window.FindPullDownItemByData(kIdAccountSelector, 1));
  window.SendCommand(kCmdAccountSelected);
  // Every date: the register reads back every imported row.
  window.SelectPullDownItem(kIdPeriodSelector, 0);
  window.SendCommand(kCmdPeriodSelected);
  QCoreApplication::processEvents();
  // The peak counts from here: what writing the book took is not the import's.
  if (!ResetPeakKB()) return 1;
  const long before = StatusKB("VmRSS:");
  std::printf("resident before the import: %.1f MB (%.1f MB of mapped files)\n", MB(before), MB(StatusKB("RssFile:")));
  SetFilePanelHandlerForTesting([path](LFilePanelRun* run) {
    run->chosenPath = path;
    return true;
  });
  // Once the review window runs, its Import is pressed.
  long shown = -1;
  Clock::time_point pressed;  // when the review's Import was pressed
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The message that says what the import added is answered at once.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      if (!box->buttons().isEmpty()) box->buttons().front()->click();
      return;
    }
    LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
    LWindow* top = modal && modal->isVisible() && modal->delegate() ? modal->delegate()->llibWindow() : nullptr;
    auto* review = dynamic_cast<LImportDialog*>(top);
    if (!review || shown >= 0) return;
    shown = StatusKB("VmHWM:");
    pressed = Clock::now();
    review->SendCommand(kCmdOK);
  });
  poll.start();
  std::optional<ScreenChanges> screen(std::in_place);
  const auto start = Clock::now();
  window.SendCommand(kCmdImportOFX);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  poll.stop();
  screen->Print(0.25);
  screen.reset();
  SetFilePanelHandlerForTesting(nullptr);
  // What the process keeps once Import has returned, the register's first
  // screen shown.
  const long afterImport = StatusKB("VmRSS:");
  const long afterImportFile = StatusKB("RssFile:");
  // The register's rows between its ends come from a worker: the window
  // goes on until they have come.
  auto untilComplete = [&window] {
    while (!window.registerController.registerModel.IsComplete())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  const auto importEnd = Clock::now();
  untilComplete();
  const double completeSeconds = std::chrono::duration<double>(Clock::now() - importEnd).count();
  // What the process keeps once the register holds every imported row, and
  // the peak up to then: the import and the register showing its rows. The
  // steps below are the benchmark's own (a second register of the same
  // rows read beside the window's), so the peak is not read after them.
  const long kept = StatusKB("VmRSS:");
  const long keptFile = StatusKB("RssFile:");
  const long peak = StatusKB("VmHWM:");
  // Pages of files the process maps (its libraries, the book through
  // SQLite's map) count in the resident set beside its own memory.
  std::printf(
      "register after Import: %.1f MB resident with its first screen shown (%.1f MB of mapped files), "
      "every row read %.2f s later, then %.1f MB (%.1f MB of mapped files)\n",
      MB(afterImport), MB(afterImportFile), completeSeconds, MB(kept), MB(keptFile));
  // The last step: the review's Import until the register shows the rows.
  std::printf("last step: Import pressed until the register's first screen %.3f s, until every row %.3f s\n",
              std::chrono::duration<double>(importEnd - pressed).count(),
              std::chrono::duration<double>(importEnd - pressed).count() + completeSeconds);
  // The register read and shown again, as a refresh after any change does.
  const auto refill = Clock::now();
  window.RefreshAfterDataChange(kRefreshList);
  const int registerRows = window.GetListRowCount(kIdRegister);
  const double refillSeconds = std::chrono::duration<double>(Clock::now() - refill).count();
  untilComplete();
  const double refillCompleteSeconds = std::chrono::duration<double>(Clock::now() - refill).count();
  const long keptAgain = StatusKB("VmRSS:");
  // The same rows read whole on the window thread's connection, as the
  // register read them before it had a worker: what the worker's time is
  // compared with at the same load.
  double wholeSeconds = 0;
  {
    char from[kShortTextSize], to[kShortTextSize];
    FormatDate(window.GetDateTime(kIdStartDate), from);
    FormatDate(window.GetDateTime(kIdEndDate), to);
    LRegisterModel whole(&window.profile);
    const auto start = Clock::now();
    whole.Load(window.AccountID(), from, to, false);
    wholeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  // What the register of those rows holds: what the resident set gives
  // back once another account's register shows.
  window.SelectPullDownItem(kIdAccountSelector, window.FindPullDownItemByData(kIdAccountSelector, 2));
  window.SendCommand(kCmdAccountSelected);
  std::printf(
      "register of %d rows shown again in %.3f s, every row read in %.2f s (%.2f s on the window "
      "thread's connection); it holds %.1f MB; the peak with the second register %.1f MB\n",
      registerRows, refillSeconds, refillCompleteSeconds, wholeSeconds, MB(keptAgain - StatusKB("VmRSS:")),
      MB(StatusKB("VmHWM:")));
  // Counted last: the count reads the whole table through the connection's
  // map of the file, whose pages then count in the resident set.
  int imported = 0;
  window.profile.pStore->QueryInt("SELECT COUNT(*) FROM Transactions WHERE FITID LIKE 'B-%'", &imported);
  std::printf(
      "memory child: file %lld bytes, rows %d, seconds %.1f, before %ld kB, shown %ld kB, peak %ld kB, kept %ld kB\n",
      static_cast<long long>(info.st_size), imported, seconds, before, shown, peak, kept);
  return imported > 0 ? 0 : 1;
}

// Runs the child and prints what it measured; false when it failed.
bool MeasureMemory(const char* self, int lines, int existing) {
  std::string out;
  const bool ran = RunSelf({self, "--memory-child", std::to_string(lines), std::to_string(existing)}, &out);
  long long bytes = 0;
  int rows = 0;
  double seconds = 0;
  long before = 0, shown = 0, peak = 0, kept = 0;
  const size_t at = out.find("memory child:");
  for (const char* line : {"resident before the import:", "register after Import:", "last step:", "register of"})
    if (const size_t found = out.find(line); found != std::string::npos)
      std::printf("memory: %s", out.substr(found, out.find('\n', found) + 1 - found).c_str());
  // The screen's changes while the command ran, as the child printed them.
  for (size_t found = out.find("screen:"); found != std::string::npos; found = out.find("\nscreen:", found + 1)) {
    if (out[found] == '\n') ++found;
    std::printf("%s", out.substr(found, out.find('\n', found) + 1 - found).c_str());
  }
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at,
                  "memory child: file %lld bytes, rows %d, seconds %lf, before %ld kB, shown %ld kB, peak %ld kB, "
                  "kept %ld kB",
                  &bytes, &rows, &seconds, &before, &shown, &peak, &kept) != 7 ||
      !ran) {
    std::printf("memory: the import of %d lines through the main window failed\n", lines);
    return false;
  }
  const double file = static_cast<double>(bytes) / 1e6;
  std::printf(
      "memory: %d lines (%.1f MB file) imported through the main window in %.1f s (%d rows written); "
      "resident set before %.1f MB; peak with the review shown %.1f MB (%.2f x the file above before), "
      "after Import until every row of the register is read %.1f MB (%.2f x); kept then %.1f MB (%.2f x)\n",
      lines, file, seconds, rows, MB(before), MB(shown), (MB(shown) - MB(before)) / file, MB(peak),
      (MB(peak) - MB(before)) / file, MB(kept), (MB(kept) - MB(before)) / file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--memory-child") == 0)
    return MemoryChild(std::atoi(argv[2]), std::atoi(argv[3]), argv);
  int lines = 50000, existing = 1000, memoryLines = 0;
  InitBenchmarkArguments(argc, argv,
                         {{"--lines=", &lines}, {"--existing=", &existing}, {"--memory-lines=", &memoryLines}});
  if (memoryLines > 0 && !MeasureMemory(argv[0], memoryLines, existing)) return 1;
  BenchHome home("pw-bench-import-dialog");
  if (!home.IsReady()) return 1;
  QApplication app(argc, argv);
  LString problem;
  if (lines <= 0 || existing < 0 || !InstallUserDataFile(&problem)) {
    std::printf("cannot install the data file: %s\n", problem.c_str());
    return 1;
  }
  LProfile profile;
  if (!profile.OpenDatabase("Pursewell") || !WriteBook(profile.pStore, existing)) {
    std::printf("cannot write the book\n");
    return 1;
  }
  g.profile = &profile;
  MakeStatement(lines, g.file);
  GetStatementImportRange(profile.pStore, kAccount, g.start, g.end);

  const bool same = WindowMatchesEngine();
  benchmark::RegisterBenchmark("EngineReadAndMatch", BM_EngineReadAndMatch)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OpenWindow", BM_OpenWindow)->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("EngineImport", BM_EngineImport)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("WindowImport", BM_WindowImport)->Unit(benchmark::kMillisecond)->UseManualTime();
  RatioReporter reporter;
  if (same) benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("open the review window until filled / engine read + match", "OpenWindow", "EngineReadAndMatch");
  reporter.PrintRatio("Import under the progress dialog / engine import", "WindowImport", "EngineImport");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
