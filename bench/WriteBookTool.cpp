// Writes the large book of the benchmarks (N transactions over 20 years,
// 50 accounts and the 50 payees they name, with transfers, splits and voids,
// its month cache and current balances) as the user's data file of the home that HOME and the XDG
// folders name, past the first start, and prints the file's path. Used by
// bench/peer-side-by-side, which starts the program on that home and
// converts the same book for the program it is compared with.
//
//   pw_bench_write_book --transactions=N
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/BenchBook.h"
#include "datastore/LSQLDatabase.h"

int main(int argc, char** argv) {
  int transactions = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--transactions=", 15) == 0) {
      transactions = std::atoi(argv[i] + 15);
    } else {
      std::fprintf(stderr, "usage: pw_bench_write_book --transactions=N\n");
      return 2;
    }
  }
  if (!InstallBenchDataFile(transactions)) return 1;
  if (!WriteLargeBenchBook(transactions)) {
    std::fprintf(stderr, "cannot write the book\n");
    return 1;
  }
  char path[kPathSize];
  GetUserDatabasePath(path);
  std::printf("%s\n", path);
  return 0;
}
