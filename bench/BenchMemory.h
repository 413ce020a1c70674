// What the benchmarks that measure memory share: the resident set of the
// process, and a child process of the same program whose standard output is
// read back (the peak resident set is the process's, so a measurement runs
// in a process of its own).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The resident set in kB from /proc/self/status: the peak ("VmHWM:") or now
// ("VmRSS:"); -1 when it cannot be read.
inline long StatusKB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, length) == 0) value = std::atol(line + length + 1);
  std::fclose(f);
  return value;
}

// Makes the peak resident set ("VmHWM:") the resident set now, so that a
// measurement leaves out what the process used before it; false when the
// system does not allow it.
inline bool ResetPeakKB() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}

// Runs this program again with the arguments (argv[0] first) and gives its
// standard output; true when it ran and exited with status 0.
inline bool RunSelf(const std::vector<std::string>& args, std::string* out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return false;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
