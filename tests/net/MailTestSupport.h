// Helpers of the mail tests: a message written into memory, the scripted
// mail server of tests/net/smtp_fixture.py and the summaries it writes of
// each message it receives, and the name server dnsmasq on loopback.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/LTaskContext.h"
#include "net/LMailMessage.h"
#include "tests/foundation/TestHelpers.h"
#include "tests/support/ChildProcess.h"

namespace pwtest {

// Collects what is written; fails a write when told to.
class MemoryMailOutput final : public LMailOutput {
 public:
  std::string text;
  int nFailAfterWrites = -1;  // -1: never
  LTaskResult Write(LTaskContext& task, const void* bytes, uint64_t length, uint32_t budget) override;
};

// A recording context whose timed waits (the pause before direct delivery
// tries a domain again) return at once; it keeps the times they asked for.
class NoPauseContext : public RecordingContext {
 public:
  std::vector<uint32_t> pauses;
  bool Wait(uint32_t ms) override {
    pauses.push_back(ms);
    return IsStopRequested();
  }
};

// A recording context that asks to stop once the progress reaches a value.
class StopAtProgressContext : public RecordingContext {
 public:
  double dStopAt = 2.0;  // never
  void SetProgress(double fraction) override {
    RecordingContext::SetProgress(fraction);
    if (fraction >= dStopAt) stop = true;
  }
};

// The first error the task reported, "" for none.
inline std::string FirstError(const RecordingContext& task) {
  return task.errors.empty() ? std::string() : task.errors.front();
}

// The scripted mail server with the options; its port, 0 when it did not
// come up. Its summaries go to a new folder.
int StartSMTPFixture(ChildProcess& server, const std::vector<std::string>& options);

// What the server wrote of one message: each key with its values in order.
struct MailSummary {
  std::map<std::string, std::vector<std::string>> values;
  std::string Get(const std::string& key) const;
  const std::vector<std::string>& All(const std::string& key) const;
};
MailSummary ReadMailSummary(const std::string& path);

// Waits for the server's next received message and reads its summary; false
// when none came within the (generous) time.
bool WaitForMessage(ChildProcess& server, MailSummary* summary);
// The lines of the server's output so far that begin with the word.
std::vector<std::string> EventLines(const ChildProcess& server, const std::string& word);

// The Email preferences of a configured SMTP server: its account, the
// sender, the "secure connection" and "send directly when down" boxes, and
// the settings dialog marked as confirmed. False when the password could not
// be stored.
bool UseSMTPServerPreferences(const char* user, const char* password, const char* sender, bool secure,
                              bool directWhenDown);

// Text from hexadecimal digits.
std::string FromHex(const std::string& hex);
// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
// CR LF pairs as LF.
std::string WithoutCR(const std::string& text);

// dnsmasq (the program at the path) answering on 127.0.0.1 at a free port
// with the given records (its options such as "--mx-host=..."); the port, 0
// when it did not start.
int StartNameServer(ChildProcess& server, const std::string& program, const std::vector<std::string>& records);

// True when the address and port can be bound (to tell a server that cannot
// start in this environment from a failure).
bool CanBind(const char* address, int port);

}  // namespace pwtest
