// What of a file the test process holds mapped in its resident set, for the
// tests of connections that read a book through a map of its file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pwtest {

// The resident kB of the process's maps of the file, from /proc/self/smaps;
// -1 when it cannot be read.
inline long MappedResidentKB(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return -1;
  const std::string file = real;
  free(real);
  FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (!smaps) return -1;
  long total = 0;
  bool inFile = false;
  char line[4096];
  while (std::fgets(line, sizeof line, smaps)) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t dash = text.find('-'), space = text.find(' ');
    if (dash != std::string::npos && space != std::string::npos && dash < space &&
        text.find_first_not_of("0123456789abcdef-") == space) {
      // A mapping's first line ends with the mapped file's path.
      inFile = text.size() >= file.size() && text.compare(text.size() - file.size(), file.size(), file) == 0;
    } else if (inFile && text.rfind("Rss:", 0) == 0) {
      total += std::atol(text.c_str() + 4);
    }
  }
  std::fclose(smaps);
  return total;
}

}  // namespace pwtest
