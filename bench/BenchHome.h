// A home folder of its own for a benchmark that runs the program's code: a
// new temporary folder becomes HOME with its XDG data and settings folders,
// so that the user's data file and preferences of the run live there, and
// it is removed again on every way out.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "foundation/LFile.h"

class BenchHome {
 public:
  // A folder "<TMPDIR or /tmp>/<prefix>-XXXXXX"; IsReady is false when it
  // could not be made (nothing is changed then).
  explicit BenchHome(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(folder.data())) return;
    strFolder = folder;
    setenv("HOME", strFolder.c_str(), 1);
    setenv("XDG_DATA_HOME", (strFolder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (strFolder + "/config").c_str(), 1);
  }
  ~BenchHome() {
    if (!strFolder.empty()) DeleteFolderRecursive(strFolder.c_str());
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;

  bool IsReady() const { return !strFolder.empty(); }

 private:
  std::string strFolder;  // the home folder; empty when none was made
};
