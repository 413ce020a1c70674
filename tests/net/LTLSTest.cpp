// TLS against openssl s_server on loopback, with certificates made by the
// test run and the test CA handed to the client through its test seam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "net/LHTTPClient.h"
#include "net/LSocketConnection.h"
#include "net/LTLSClient.h"
#include "tests/net/NetTestSupport.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::Certificates;
using pwtest::ChildProcess;
using pwtest::StopContext;

// Runs the client's TLS connect, HTTPS fetch and download against live openssl servers and
// compares what the client reports with what the server printed. The suite's setup points the
// client at the test CA and the teardown takes that back, so the tests here share one trust
// setting. A test starts a server through StartTLSServer, builds its URL or host text from the
// returned port, and connects with a fresh StopContext. The last test swaps the server for a
// listener that does not accept, so that the handshake gets no answer.
class TLSTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The first call to Certificates() runs the openssl tool; later calls return the same object,
    // so the path handed over here stays valid for the whole suite.
    if (Certificates().ok) SetTLSTrustFileForTesting(Certificates().caCert.c_str());
  }
  static void TearDownTestSuite() { SetTLSTrustFileForTesting(nullptr); }
  // A fatal failure in SetUp makes gtest skip the test body, so the bodies can use the certificate
  // paths without checking them.
  void SetUp() override { ASSERT_TRUE(Certificates().ok) << "the openssl tool made no certificates"; }
};

std::string URL(const char* host, int port, const char* path) {
  return std::string("https://") + host + ":" + std::to_string(port) + path;
}

TEST_F(TLSTest, TrustedCertificateServesByNameAndByAddress) {
  const auto& certs = Certificates();
  const std::string folder = pwtest::MakeTempDir("www");
  // 15 bytes of text and 20000 of pattern make 20015, which fits the 65536 byte buffer together
  // with the reply's headers.
  const std::string content = "Statement list\n" + pwtest::PatternBytes(20000);
  ASSERT_TRUE(pwtest::WriteFileText(folder + "/list.bin", content));
  ChildProcess server;
  // With -WWW s_server answers a GET with a file relative to its working directory and writes the
  // status line and headers itself, hence the folder.
  int port = pwtest::StartTLSServer(server, certs.leafCert, certs.leafKey, {"-WWW"}, folder);
  ASSERT_NE(port, 0) << server.Output();

  // The leaf certificate lists both a DNS name and an IP address, which are matched by different
  // rules, so both forms are tried.
  for (const char* host : {"localhost", "127.0.0.1"}) {
    StopContext task;
    std::string buffer(65536, '\0');
    EXPECT_EQ(HTTPSGetToBuffer(task, URL(host, port, "/list.bin").c_str(), buffer.data(), buffer.size(), 20000),
              kTaskDone)
        << host;
    EXPECT_EQ(GetHTTPStatusCode(buffer.c_str()), 200) << host;
    // The pattern may hold zero bytes, where this copy would end. The check below therefore looks
    // just for the blank line after the headers and the text line that opens the file.
    const std::string reply(buffer.c_str());
    EXPECT_NE(reply.find("\r\n\r\nStatement list\n"), std::string::npos) << host;

    const std::string path = pwtest::MakeTempDir("dl") + "/list.bin";
    EXPECT_EQ(DownloadURLToFile(task, URL(host, port, "/list.bin").c_str(), path.c_str()), kTaskDone) << host;
    EXPECT_TRUE(pwtest::ReadFileText(path) == content) << host;
  }
}

// An echoing server shows whether a request reached it.
TEST_F(TLSTest, UntrustedOrMisnamedServersFailBeforeTheRequest) {
  const auto& certs = Certificates();
  // Recent OpenSSL refuses TLS 1.1 at its default security level. Level 0 lets the server offer
  // it, so that the refusal under test is the client's.
  const std::vector<std::string> oldProtocol{"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"};
  struct Case {
    const char* name;
    std::string cert, key;
    const char* host;
    std::vector<std::string> extra;
    bool trusted;
  } cases[] = {
      {"trusted", certs.leafCert, certs.leafKey, "localhost", {}, true},
      {"other name", certs.otherCert, certs.otherKey, "localhost", {}, false},
      {"other name, by address", certs.otherCert, certs.otherKey, "127.0.0.1", {}, false},
      {"self-signed", certs.selfCert, certs.selfKey, "localhost", {}, false},
      {"expired", certs.expiredCert, certs.expiredKey, "localhost", {}, false},
      {"TLS 1.1 only", certs.leafCert, certs.leafKey, "localhost", oldProtocol, false},
  };
  for (const auto& c : cases) {
    ChildProcess server;
    int port = pwtest::StartTLSServer(server, c.cert, c.key, c.extra);
    ASSERT_NE(port, 0) << c.name << ": " << server.Output();
    StopContext task;
    char buffer[4096];
    const std::string url = URL(c.host, port, "/secret-request");
    // In this mode s_server prints the request and composes no HTTP reply, so kTaskDone in the
    // trusted case does not mean that an answer came.
    EXPECT_EQ(HTTPSGetToBuffer(task, url.c_str(), buffer, sizeof buffer, 1500), c.trusted ? kTaskDone : kTaskFailed)
        << c.name;
    if (!c.trusted) {
      const std::string path = pwtest::MakeTempDir("dl") + "/reply";
      EXPECT_EQ(DownloadURLToFile(task, url.c_str(), path.c_str()), kTaskFailed) << c.name;
      // The folder is new, so a file found here could come only from the refused download; not
      // even an empty one may be left.
      EXPECT_NE(::access(path.c_str(), F_OK), 0) << c.name;
    }
    server.Stop();
    // One comparison checks both directions: the request must show up for the trusted server and
    // must be absent for the others. The output is read after Stop() so that a late request is not
    // missed.
    EXPECT_EQ(server.Output().find("GET /secret-request") != std::string::npos, c.trusted)
        << c.name << ": " << server.Output();
  }
}

// OpenSSL's own client's verdict on the server's certificate for the host:
// the text of its "Verify return code: N (text)" line, "ok" when trusted.
std::string OpenSSLVerdict(int port, const char* host) {
  // Connects by address but passes the host as server name and as the name to verify, so the
  // verdict covers the name as well as the chain.
  const std::string out =
      pwtest::RunProgram({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-servername", host,
                          "-verify_hostname", host, "-CAfile", Certificates().caCert});
  const std::string marker = "Verify return code: ";
  const size_t at = out.find(marker);
  if (at == std::string::npos) return "no verdict in: " + out;
  // Both searches start at the marker, so earlier brackets do not matter. "Verify return code: 10
  // (certificate has expired)" gives "certificate has expired".
  const size_t open = out.find('(', at), close = out.find(')', at);
  return open == std::string::npos || close == std::string::npos ? out.substr(at)
                                                                 : out.substr(open + 1, close - open - 1);
}

// A refused certificate leaves its reason on the connection, as openssl's
// own client states it, so that a message can say why; a trusted one, and
// a failure that is not the certificate's, leave none.
TEST_F(TLSTest, ARefusedCertificateSaysWhy) {
  const auto& certs = Certificates();
  const struct {
    const char* name;
    std::string cert, key;
    bool refused;
  } cases[] = {
      {"trusted", certs.leafCert, certs.leafKey, false},
      {"other name", certs.otherCert, certs.otherKey, true},
      {"self-signed", certs.selfCert, certs.selfKey, true},
      {"expired", certs.expiredCert, certs.expiredKey, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess server;
    const int port = pwtest::StartTLSServer(server, c.cert, c.key);
    ASSERT_NE(port, 0) << server.Output();
    const std::string verdict = OpenSSLVerdict(port, "localhost");
    // Checks the table against OpenSSL first, because the verdict's text is the expected value
    // further down.
    EXPECT_EQ(verdict == "ok", !c.refused) << verdict;
    StopContext task;
    LSocketConnection connection;
    const std::string host = "localhost:" + std::to_string(port);
    EXPECT_EQ(ConnectTLS(task, connection, host.c_str(), 5000), c.refused ? kTaskFailed : kTaskDone);
    EXPECT_EQ(connection.nCertificateError != 0, c.refused);
    EXPECT_EQ(connection.CertificateErrorText(), c.refused ? verdict : std::string());
  }
  // An old protocol fails the handshake before any certificate is judged.
  ChildProcess server;
  const int port =
      pwtest::StartTLSServer(server, certs.leafCert, certs.leafKey, {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"});
  ASSERT_NE(port, 0) << server.Output();
  StopContext task;
  LSocketConnection connection;
  EXPECT_EQ(ConnectTLS(task, connection, ("localhost:" + std::to_string(port)).c_str(), 5000), kTaskFailed);
  EXPECT_EQ(connection.nCertificateError, 0);
  EXPECT_STREQ(connection.CertificateErrorText(), "");
}

TEST_F(TLSTest, ServerNameGoesWithNamesOnly) {
  const auto& certs = Certificates();
  for (const char* host : {"localhost", "127.0.0.1"}) {
    ChildProcess server;
    // A second certificate with -servername makes s_server examine the name extension and print
    // what it received. Both certificates are the same, so the handshake succeeds with or without
    // a name. -naccept 1 ends the server after one connection.
    int port = pwtest::StartTLSServer(
        server, certs.leafCert, certs.leafKey,
        {"-servername", "localhost", "-cert2", certs.leafCert, "-key2", certs.leafKey, "-naccept", "1"});
    ASSERT_NE(port, 0) << server.Output();
    StopContext task;
    LSocketConnection connection;
    ASSERT_EQ(ConnectTLS(task, connection, (std::string(host) + ":" + std::to_string(port)).c_str(), 10000), kTaskDone)
        << host;
    EXPECT_EQ(connection.Send(task, "done\n", 5, 5000), kTaskDone);
    connection.Close();
    // The server prints this line at the end of the connection, so the line about the name, if
    // there is one, is already out.
    server.WaitForLine("CONNECTION CLOSED", 30000);
    server.Stop();
    const bool named = server.Output().find("Hostname in TLS extension: \"localhost\"") != std::string::npos;
    EXPECT_EQ(named, std::string(host) == "localhost") << server.Output();
  }
}

TEST_F(TLSTest, HandshakeThatCannotCompleteIsAbandoned) {
  int listener = -1;
  const int port = pwtest::ListenWithoutAccepting(&listener);
  ASSERT_NE(port, 0);
  const sockaddr_in address = pwtest::LoopbackAddress(port);

  // Within its own budget.
  StopContext task;
  LSocketConnection connection;
  // The kernel completes the TCP connect from the listen backlog without an accept, so this
  // succeeds and the wait falls to the handshake.
  ASSERT_EQ(connection.ConnectAddress(task, "localhost", address, 5000), kTaskDone);
  EXPECT_FALSE(connection.StartTLS(1000));
  connection.Close();

  // Without a peer name there is nothing to check a certificate against.
  ASSERT_EQ(connection.ConnectAddress(task, "", address, 5000), kTaskDone);
  EXPECT_FALSE(connection.StartTLS(1000));
  EXPECT_EQ(connection.pTLS, nullptr);
  connection.Close();

  // Given no limit, a stop still ends it.
  const std::string hostText = "localhost:" + std::to_string(port);
  StopContext stopping;
  stopping.nStopAfterMs = 1000;
  EXPECT_EQ(ConnectTLS(stopping, connection, hostText.c_str(), 5000), kTaskStopped);
  connection.Close();
  // A fresh context is needed: once its time is up the first one keeps bStop set, and would stop
  // the fetch before it reached the handshake.
  StopContext stopping2;
  stopping2.nStopAfterMs = 1000;
  char buffer[256];
  EXPECT_EQ(HTTPSGetToBuffer(stopping2, ("https://" + hostText + "/").c_str(), buffer, sizeof buffer, 5000),
            kTaskStopped);
  ::close(listener);
}

}  // namespace
