// Helpers of the network tests: task contexts that stop on cue, and the
// peers the tests run on 127.0.0.1 (Python's http.server, our scripted HTTP
// fixture, openssl s_server) with certificates made by the test run.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <string>
#include <vector>

#include "foundation/LTaskContext.h"
#include "tests/support/ChildProcess.h"

namespace pwtest {

// Never stopped unless told: by Stop() from any thread, after a number of
// stop tests, or after a time. Counts the stop tests.
class StopContext : public LSimpleTaskContext {
 public:
  std::atomic<bool> bStop{false};
  std::atomic<int> nChecks{0};
  int nStopAfterChecks = -1;  // -1: never
  uint32_t nStopAfterMs = 0;  // 0: never
  uint32_t nStart = TaskClockMs();
  std::atomic<int> nProgressCalls{0};

  bool IsStopRequested() override {
    const int checks = ++nChecks;
    if (nStopAfterChecks >= 0 && checks > nStopAfterChecks) bStop = true;
    if (nStopAfterMs != 0 && TaskClockMs() - nStart >= nStopAfterMs) bStop = true;
    return bStop;
  }
  void SetProgress(double) override { ++nProgressCalls; }
  void Stop() { bStop = true; }
};

// Starts a peer and reads the port it announces on a line holding the
// marker: "<marker><port>" ends the line or is followed by a non-digit.
// 0 when it did not come up.
int StartPeer(ChildProcess& peer, const std::vector<std::string>& argv, const std::string& marker,
              const std::string& folder = std::string());

// The scripted fixture of tests/net/http_fixture.py; its port or 0.
int StartHTTPFixture(ChildProcess& peer);
// Python's http.server serving the folder; its port or 0.
int StartPythonHTTPServer(ChildProcess& peer, const std::string& folder);

// Certificates made once per test program with the openssl tool.
struct TestCertificates {
  std::string folder;
  std::string caCert;                   // the test CA the client is told to trust
  std::string leafCert, leafKey;        // localhost and 127.0.0.1, signed by the CA
  std::string otherCert, otherKey;      // other.example, signed by the CA
  std::string selfCert, selfKey;        // localhost, signed by itself
  std::string expiredCert, expiredKey;  // localhost, signed by the CA, expired
  bool ok = false;
};
const TestCertificates& Certificates();

// openssl s_server with the certificate, echoing what it receives to its
// output (or serving files from the folder with www); extra arguments go at
// the end. Its port or 0.
int StartTLSServer(ChildProcess& peer, const std::string& cert, const std::string& key,
                   const std::vector<std::string>& extra = {}, const std::string& folder = std::string());

// A file of n bytes that differ from one position to the next.
std::string PatternBytes(size_t n);

// 127.0.0.1 with the port.
sockaddr_in LoopbackAddress(int port);

// A listening socket on 127.0.0.1 that never accepts; its port (and fd).
int ListenWithoutAccepting(int* fd, int backlog = 16);

}  // namespace pwtest
