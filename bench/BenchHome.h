// What the benchmarks that run the program's windows share: their size
// options taken from the arguments (the others go to Google Benchmark, with
// five repetitions), headless Qt unless asked otherwise, and a temporary
// home of their own for the user's data file and preferences, removed again
// on every way out.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/LFile.h"

// One size option of a benchmark: "<name>N" ("--rows=") read into *value.
struct BenchOption {
  const char* name;
  int* value;
};

// Reads the options from the arguments and initialises Google Benchmark
// with the other arguments and five repetitions. With interleaved, the
// repetitions of the benchmarks run in a random order, one benchmark's
// between another's, so that a change in the machine's load while they run
// falls on the compared ones alike (for benchmarks that keep no state
// between them), and nine repetitions are made.
inline void InitBenchmarkArguments(int argc, char** argv, std::initializer_list<BenchOption> options,
                                   bool interleaved = false) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<char*> args;
  static std::string repetitions = "--benchmark_repetitions=5";
  static std::string moreRepetitions = "--benchmark_repetitions=9";
  static std::string interleaving = "--benchmark_enable_random_interleaving=true";
  args.push_back(argv[0]);
  args.push_back(interleaved ? moreRepetitions.data() : repetitions.data());
  if (interleaved) args.push_back(interleaving.data());
  for (int i = 1; i < argc; ++i) {
    bool taken = false;
    for (const BenchOption& option : options) {
      const size_t length = std::strlen(option.name);
      if (std::strncmp(argv[i], option.name, length) == 0) {
        *option.value = std::atoi(argv[i] + length);
        taken = true;
      }
    }
    if (!taken) args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

// HOME and the XDG data and settings folders point into a new temporary
// folder while the object lives.
class BenchHome {
 public:
  // A folder "<TMPDIR or /tmp>/<prefix>-XXXXXX"; IsReady is false when it
  // could not be made (nothing is changed then).
  explicit BenchHome(const char* prefix) {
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
  ~BenchHome() {
    if (!folder.empty()) DeleteFolderRecursive(folder.c_str());
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;

  // Whether the folder could be made.
  bool IsReady() const { return !folder.empty(); }
  // The folder.
  const std::string& Path() const { return folder; }

 private:
  std::string folder;  // the temporary home; empty when it could not be made
};
