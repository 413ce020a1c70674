// What the benchmarks that run the program's windows share: their size
// option taken from the arguments (the others go to Google Benchmark, with
// five repetitions), headless Qt unless asked otherwise, and a temporary
// home of their own for the user's data file and preferences, removed again
// on every way out.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LFile.h"

// Reads "<option>N" (option "--rows=") into *value and initialises Google
// Benchmark with the other arguments and five repetitions.
inline void InitBenchmarkArguments(int argc, char** argv, const char* option, int* value) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<char*> args;
  static std::string repetitions = "--benchmark_repetitions=5";
  args.push_back(argv[0]);
  args.push_back(repetitions.data());
  const size_t length = std::strlen(option);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], option, length) == 0) *value = std::atoi(argv[i] + length);
    else args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

// HOME and the XDG folders point into a new temporary folder while the
// object lives.
class LBenchHome {
 public:
  // The folder's name begins with the prefix ("pw-bench-register").
  explicit LBenchHome(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data())) {
      folder.clear();
      return;
    }
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  }
  ~LBenchHome() {
    if (!folder.empty()) DeleteFolderRecursive(folder.c_str());
  }
  LBenchHome(const LBenchHome&) = delete;
  LBenchHome& operator=(const LBenchHome&) = delete;

  // Whether the folder could be made.
  bool IsReady() const { return !folder.empty(); }

 private:
  std::string folder;  // the temporary home; empty when it could not be made
};
