// Statement import on a large book: a generated OFX statement of 50,000
// transactions read and matched against an account of a 100,000-transaction
// book, and libofx's ofxdump reading the same file.
//
//   pw_bench_import [--transactions=N] [--lines=M] [benchmark flags]
//
// Half of the statement's lines are transactions of the book's account (its
// date and amount), the other half new ones dated before the book. Before
// the runs the reader's lines are checked against ofxdump's count and
// amount sum, and the matching must pair exactly the lines taken from the
// book. After the runs the ratios of the medians (real and processor time)
// are printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/transactions/LOFXStatement.h"
#include "app/transactions/LStatementImport.h"
#include "datastore/LAppTables.h"
#include "datastore/LDocument.h"
#include "foundation/LFile.h"
#include "foundation/LSystemUtils.h"
#include "testsupport/BookGenerator.h"

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kDefaultLines = 50000;

struct ImportBench {
  std::string folder;
  std::string statementPath;
  LProfile profile;
  int account = 0;
  int fromBook = 0;  // lines of the statement taken from the book
};

ImportBench g_bench;

// Runs ofxdump on the file; with out set, its standard output is kept
// there, else it goes to /dev/null. The exit status, -1 when it could not
// run.
int RunOfxdump(const std::string& path, std::string* out) {
  int pipeFds[2] = {-1, -1};
  if (out && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int sink = open("/dev/null", O_WRONLY);
    dup2(out ? pipeFds[1] : sink, 1);
    dup2(sink, 2);
    execlp("ofxdump", "ofxdump", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (out) {
    close(pipeFds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One pass of the program's side: the file read, the lines filled with
// their proposals, the existing transactions listed and matched. The
// number of paired lines.
int ReadAndMatch() {
  LString text;
  ReadStatementFile(g_bench.statementPath.c_str(), text);
  char start[kShortTextSize], end[kShortTextSize];
  const std::string key = std::to_string(g_bench.account);
  GetStatementImportRange(g_bench.profile.pStore, key.c_str(), start, end);
  LStatementImport review(&g_bench.profile, key.c_str(), start, end);
  review.FillFromStatement(text.c_str());
  review.FillExisting();
  review.MatchExisting();
  return static_cast<int>(std::count_if(review.arrRows.begin(), review.arrRows.end(),
                                        [](const LImportRow& r) { return r.nMatchedKey != 0; }));
}

void BM_ReadAndMatch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadAndMatch());
}

// Processor time of the finished child processes so far, in milliseconds.
double ChildrenCPUMs() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// ofxdump runs in a child process: its processor time is reported as the
// counter "cpu_ms", since the benchmark's own CPU time does not see it.
void BM_Ofxdump(benchmark::State& state) {
  const double before = ChildrenCPUMs();
  for (auto _ : state) benchmark::DoNotOptimize(RunOfxdump(g_bench.statementPath, nullptr));
  state.counters["cpu_ms"] = benchmark::Counter((ChildrenCPUMs() - before) / static_cast<double>(state.iterations()));
}

// Writes the statement: lines from the account's transactions and new ones.
bool WriteStatement(int lines) {
  std::vector<std::pair<std::string, int64_t>> existing;
  const LString sql = StringPrintf(
      "SELECT TransactionDate, Amount FROM Transactions WHERE Account = %d AND Deleted = 0",
      g_bench.account);
  char date[kShortTextSize];
  for (LSQLQuery q(g_bench.profile.pStore, sql.c_str()); q.nColumns; q.Next()) {
    q.GetText(0, "", date);
    existing.emplace_back(date, q.GetInt64(1, 0));
  }
  std::mt19937 random(7);
  std::shuffle(existing.begin(), existing.end(), random);
  g_bench.fromBook = std::min(lines / 2, static_cast<int>(existing.size()));

  std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
      "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
      "<DTSERVER>20250101120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
      "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
      "</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>999999999\r\n"
      "<ACCTID>1234567890\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n"
      "<DTSTART>20040101\r\n<DTEND>20241231\r\n";
  char line[512];
  for (int i = 0; i < lines; ++i) {
    std::string posted;
    int64_t amount;
    if (i < g_bench.fromBook) {
      posted = existing[static_cast<size_t>(i)].first;
      posted.erase(std::remove(posted.begin(), posted.end(), '-'), posted.end());
      amount = existing[static_cast<size_t>(i)].second;
    } else {
      std::snprintf(line, sizeof line, "2004%.2d%.2d", 1 + static_cast<int>(random() % 12),
                    1 + static_cast<int>(random() % 28));
      posted = line;
      amount = static_cast<int64_t>(random() % 400000) - 300000;
    }
    const uint64_t magnitude = static_cast<uint64_t>(amount < 0 ? -amount : amount);
    std::snprintf(line, sizeof line,
                  "<STMTTRN>\r\n<TRNTYPE>%s\r\n<DTPOSTED>%s\r\n<TRNAMT>%s%llu.%.2llu\r\n"
                  "<FITID>F%d\r\n<NAME>Payee %d\r\n<MEMO>Line %d\r\n</STMTTRN>\r\n",
                  amount < 0 ? "DEBIT" : "CREDIT", posted.c_str(), amount < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100), i, static_cast<int>(random() % 500), i);
    text += line;
  }
  text += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>0.00\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n"
          "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  g_bench.statementPath = g_bench.folder + "/statement.ofx";
  return WriteFileSafely(g_bench.statementPath.c_str(), text.data(), text.size());
}

// The reader's lines against ofxdump's: the same count and amount sum; the
// matching pairs exactly the lines taken from the book.
bool ResultsAgree(int lines) {
  std::string dump;
  if (RunOfxdump(g_bench.statementPath, &dump) != 0) {
    std::fprintf(stderr, "ofxdump failed\n");
    return false;
  }
  int dumped = 0;
  int64_t dumpedSum = 0;
  for (size_t at = 0; (at = dump.find("Total money amount: ", at)) != std::string::npos; ++dumped) {
    at += 20;
    const size_t endOfLine = dump.find('\n', at);
    std::string digits = dump.substr(at, endOfLine - at);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    dumpedSum += std::stoll(digits);
  }
  LString text;
  ReadStatementFile(g_bench.statementPath.c_str(), text);
  LOFXStatement statement;
  char error[kShortTextSize];
  ReadOFXStatement(g_bench.profile, text.c_str(), statement, error);
  int read = 0;
  int64_t sum = 0;
  for (const LOFXStatementLine* l = statement.lstLines.pHead; l; l = l->pNext, ++read) sum += l->nAmount;
  const int paired = ReadAndMatch();
  std::printf("statement: %d lines; read %d (sum %lld), ofxdump %d (sum %lld); paired %d of the %d "
              "taken from the book\n",
              lines, read, static_cast<long long>(sum), dumped, static_cast<long long>(dumpedSum), paired,
              g_bench.fromBook);
  return read == lines && dumped == lines && sum == dumpedSum && paired == g_bench.fromBook;
}

bool MakeBook(int transactions) {
  const std::string path = pwtest::CopyTemplateBook(&g_bench.folder);
  if (path.empty()) return false;
  g_bench.profile.pStore = new LDataStore(kNoOpen);
  if (!g_bench.profile.pStore->OpenExisting(path.c_str())) return false;
  CopyStringBounded(g_bench.profile.szDecimalSymbol, ".", kShortTextSize);
  g_bench.profile.nCurrencyDigits = 2;

  // Two accounts, so that the statement's account holds about half the book.
  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = 2;
  const auto start = std::chrono::steady_clock::now();
  const pwtest::Book book = pwtest::GenerateBook(g_bench.profile.pStore, options);
  if (book.accounts.empty()) return false;
  g_bench.account = book.accounts.front();
  int rows = 0, inAccount = 0;
  g_bench.profile.pStore->QueryInt("SELECT COUNT(*) FROM Transactions", &rows);
  g_bench.profile.pStore->QueryInt(
      StringPrintf("SELECT COUNT(*) FROM Transactions WHERE Account = %d", g_bench.account).c_str(),
      &inAccount);
  std::printf("book: %d rows (%d in the statement's account), written in %.1f s\n", rows, inAccount,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return rows > 0;
}

// Keeps the medians of each benchmark's real time and processor time (the
// "cpu_ms" counter where there is one) for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::pair<double, double>> medians;  // real, processor

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
        continue;
      const auto counter = run.counters.find("cpu_ms");
      medians[run.run_name.function_name] = {
          run.GetAdjustedRealTime(),
          counter != run.counters.end() ? counter->second.value : run.GetAdjustedCPUTime()};
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions, lines = kDefaultLines;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--transactions=", 15) == 0) {
      transactions = std::atoi(argv[i] + 15);
    } else if (std::strncmp(argv[i], "--lines=", 8) == 0) {
      lines = std::atoi(argv[i] + 8);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  const bool ready = transactions > 0 && lines > 0 && MakeBook(transactions) && WriteStatement(lines);
  const bool agree = ready && ResultsAgree(lines);
  std::printf("the reader and ofxdump %s\n", agree ? "agree" : "DO NOT AGREE");
  if (agree) {
    benchmark::RegisterBenchmark("ReadAndMatch", BM_ReadAndMatch)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5);
    benchmark::RegisterBenchmark("Ofxdump", BM_Ofxdump)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.medians["ReadAndMatch"], theirs = reporter.medians["Ofxdump"];
    if (theirs.first > 0 && theirs.second > 0) {
      std::printf("ratio of medians, read and match / ofxdump, real time: %.2f (%.0f ms / %.0f ms)\n",
                  ours.first / theirs.first, ours.first, theirs.first);
      std::printf("ratio of medians, read and match / ofxdump, processor time: %.2f (%.0f ms / %.0f ms)\n",
                  ours.second / theirs.second, ours.second, theirs.second);
    }
  }
  benchmark::Shutdown();
  g_bench.profile.CloseDatabase();
  if (!g_bench.folder.empty()) DeleteFolderRecursive(g_bench.folder.c_str());
  return agree ? 0 : 1;
}
