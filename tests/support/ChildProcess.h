// A program a test runs in the background, such as a server on loopback:
// started from an argument vector, its standard output and error read
// through one pipe, stopped (and waited for) when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pwtest {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program (found on PATH when the name has no '/') in the
  // folder (the current one when empty). Its standard input is a pipe that
  // stays open and silent until Stop.
  bool Start(const std::vector<std::string>& argv, const std::string& folder = std::string());

  // Reads output until a line holding the text has arrived, and returns
  // that line; "" when the program ended or the time ran out first.
  std::string WaitForLine(const std::string& text, int timeoutMs = 60000);

  // Ends the program (SIGTERM, then SIGKILL after five seconds), waits for
  // it and reads what it still wrote. Nothing when it is not running.
  void Stop();

  // Everything read from the program so far.
  const std::string& Output() const { return m_output; }
  bool IsRunning() const { return m_pid > 0; }

 private:
  // Reads what is there within the time: 1 read, 0 nothing came, -1 the
  // end of the output.
  int ReadSome(int timeoutMs);

  pid_t m_pid = -1;
  int m_outFd = -1;
  int m_inFd = -1;
  std::string m_output;
  size_t m_scanned = 0;  // output before this offset holds no wanted line
};

// Debian's Python, which has the standard library the fixtures use.
constexpr const char* kSystemPython = "/usr/bin/python3";

}  // namespace pwtest
