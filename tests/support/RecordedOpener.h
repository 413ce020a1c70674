// A stand-in for the desktop's opener (xdg-open) first on PATH for the
// length of a test: it records every address the program hands it, so tests
// see what would have opened in the browser without starting one.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace pwtest {

// A stand-in for the desktop's opener first on PATH that records each
// address it gets.
class RecordedOpener {
 public:
  RecordedOpener() {
    std::string dir = MakeTempDir("opener");
    log_ = dir + "/opened";
    std::string script = dir + "/xdg-open";
    WriteFileText(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log_ + "'\n");
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    env_.Set("PATH", (dir + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  }
  // The addresses opened once every opener started has ended (each runs in
  // the background, and has written its line when it ends) and at least
  // count lines have arrived; what has arrived after 10 s otherwise.
  std::vector<std::string> Wait(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
      lines.clear();
      const bool running = OpenerRunning();
      std::string all = ReadFileText(log_), line;
      for (char c : all) {
        if (c != '\n')
          line += c;
        else
          lines.push_back(line), line.clear();
      }
      if (!running && lines.size() >= count) break;
      ::usleep(10000);
    }
    return lines;
  }

  // Whether an opener this process started has not ended yet. The program
  // starts it before the command returns, so from then on it is a child of
  // this process named after the script until it ends.
  static bool OpenerRunning() {
    for (const std::string& entry : FolderNames("/proc")) {
      if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = ReadFileText("/proc/" + entry + "/stat");
      const size_t open = stat.find('('), close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos || close < open) continue;
      char state = 0;
      long parent = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
      if (parent == ::getpid() && state != 'Z' && stat.substr(open + 1, close - open - 1) == "xdg-open") return true;
    }
    return false;
  }

 private:
  std::string log_;
  ScopedEnv env_;
};

}  // namespace pwtest
