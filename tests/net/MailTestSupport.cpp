// Helpers of the mail tests (MailTestSupport.h).
#include "tests/net/MailTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/LCodecs.h"
#include "foundation/LPreferences.h"
#include "tests/net/NetTestSupport.h"
#include "testsupport/TestHome.h"

namespace pwtest {

// Gives the mail tests their surroundings: a message output in memory, a scripted SMTP server, a
// dnsmasq name server and the Email preferences. A test starts the SMTP server, sends to its port
// and calls WaitForMessage, which follows the path at the end of the server's MESSAGE line to a
// summary file and splits that into keys and values. Both server starters return 0 on failure. The
// text helpers turn hex, digests and line ends into forms that compare easily.
LTaskResult MemoryMailOutput::Write(LTaskContext& task, const void* bytes, uint64_t length, uint32_t) {
  if (task.IsStopRequested()) return kTaskStopped;
  if (nFailAfterWrites == 0) return kTaskFailed;
  // With 2 the first two writes pass and count down to 0; the third and later ones fail. The
  // default of -1 skips both tests.
  if (nFailAfterWrites > 0) --nFailAfterWrites;
  text.append(static_cast<const char*>(bytes), length);
  return kTaskDone;
}

int StartSMTPFixture(ChildProcess& server, const std::vector<std::string>& options) {
  const char* source = std::getenv("PW_SOURCE_DIR");
  if (!source) return 0;
  // -u keeps Python from buffering its output, so the PORT line that StartPeer waits for arrives
  // at once.
  std::vector<std::string> argv{kSystemPython, "-u", std::string(source) + "/tests/net/smtp_fixture.py", "--out",
                                MakeTempDir("mail")};
  argv.insert(argv.end(), options.begin(), options.end());
  return StartPeer(server, argv, "PORT ");
}

std::string MailSummary::Get(const std::string& key) const {
  auto it = values.find(key);
  // A key that is missing and a key without a value both give an empty string; All() tells them
  // apart.
  return it == values.end() || it->second.empty() ? std::string() : it->second.front();
}

const std::vector<std::string>& MailSummary::All(const std::string& key) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::vector<std::string> none;
  auto it = values.find(key);
  return it == values.end() ? none : it->second;
}

MailSummary ReadMailSummary(const std::string& path) {
  MailSummary summary;
  std::istringstream in(ReadFileText(path));
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first blank, so "key a b" stores "a b" under "key". A repeated key adds to its
    // list in file order.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos)
      summary.values[line].push_back("");
    else
      summary.values[line.substr(0, blank)].push_back(line.substr(blank + 1));
  }
  return summary;
}

bool WaitForMessage(ChildProcess& server, MailSummary* summary) {
  const std::string line = server.WaitForLine("MESSAGE ", 120000);
  if (line.empty()) return false;
  // The path is taken after the last blank, so it must not contain one itself.
  const size_t path = line.rfind(' ');
  *summary = ReadMailSummary(line.substr(path + 1));
  // A summary that is missing or empty counts as a failure too. When no line came at all, the
  // caller's summary is left as it was.
  return !summary->values.empty();
}

std::vector<std::string> EventLines(const ChildProcess& server, const std::string& word) {
  std::vector<std::string> lines;
  std::istringstream in(server.Output());
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, word.size() + 1, word + " ") == 0 || line == word) lines.push_back(line);
  return lines;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  // "4142" gives "AB". A single digit left at the end is dropped, and a pair that does not start
  // with a hex digit makes std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string Sha256Hex(const std::string& bytes) {
  LSHA256 context;
  context.Init();
  // 64 digits and the terminating zero.
  char digest[65];
  SHA256Hex(&context, bytes.data(), bytes.size(), digest);
  return digest;
}

std::string WithoutCR(const std::string& text) {
  std::string out;
  // Drops a CR just when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR or one at the
  // very end stays.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

namespace {

// A port that was free a moment ago on 127.0.0.1 for UDP.
int FreeUdpPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  // Port 0 lets the kernel choose; getsockname then tells which port it took. The socket is closed
  // before returning so that the name server can bind the port.
  sockaddr_in a = LoopbackAddress(0);
  socklen_t length = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

int StartNameServer(ChildProcess& server, const std::string& program, const std::vector<std::string>& records) {
  // A port taken meanwhile by someone else makes dnsmasq end: try again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreeUdpPort();
    if (port == 0) continue;
    // The options keep the machine's own configuration, resolvers and hosts file out, so the
    // answers rest on the given records. Logging goes to stderr, where the "started" line is
    // awaited.
    std::vector<std::string> argv{program,
                                  "--keep-in-foreground",
                                  "--log-facility=-",
                                  "--conf-file=/dev/null",
                                  "--pid-file=",
                                  "--no-resolv",
                                  "--no-hosts",
                                  "--bind-interfaces",
                                  "--listen-address=127.0.0.1",
                                  "--port=" + std::to_string(port)};
    // Started as root, dnsmasq would otherwise switch to an unprivileged user.
    if (getuid() == 0) argv.push_back("--user=root");
    argv.insert(argv.end(), records.begin(), records.end());
    // A program that cannot be started ends the attempts; one that does not report "started" is
    // stopped and tried on another port.
    if (!server.Start(argv)) return 0;
    if (!server.WaitForLine("started", 90000).empty()) return port;
    server.Stop();
  }
  return 0;
}

bool CanBind(const char* address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Without SO_REUSEADDR, connections lingering from an earlier server on the port could make the
  // bind fail.
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &a.sin_addr);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

bool UseSMTPServerPreferences(const char* user, const char* password, const char* sender, bool secure,
                              bool directWhenDown) {
  // The other ways of sending are switched off first, so that the SMTP host is the one chosen.
  SetProfileString("Email", "UseAppleMail", "0");
  SetProfileString("Email", "UseSendMail", "0");
  SetProfileString("Email", "SendDirect", "0");
  SetProfileString("Email", "UseSMTPHost", "1");
  SetProfileString("Email", "SMTPUserName", user);
  SetProfileString("Email", "ReplyToEmail", sender);
  SetProfileString("Email", "UseSSL", secure ? "1" : "0");
  SetProfileString("Email", "SMTPDownSend", directWhenDown ? "1" : "0");
  SetProfileString("Email", "SetViewed", "1");
  return WriteProfileSecret("Email", "SMTPPassword", password);
}

}  // namespace pwtest
