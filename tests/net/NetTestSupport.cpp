// Helpers of the network tests (NetTestSupport.h).
#include "tests/net/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "testsupport/TestHome.h"

namespace pwtest {

// Starts the peers of the network tests as child processes on loopback and makes the certificates
// that the TLS ones serve. The starters build an argument list and pass it to StartPeer, which
// launches the program and reads the port from the line it announces; 0 stands for any failure on
// the way. Certificates() runs the openssl tool on first use and keeps the result, so the tests of
// one program share a CA and its files. The remaining helpers supply loopback sockets and
// repeatable test bytes.
int StartPeer(ChildProcess& peer, const std::vector<std::string>& argv, const std::string& marker,
              const std::string& folder) {
  if (!peer.Start(argv, folder)) return 0;
  // Generous: a loaded machine may take a while to start Python.
  std::string line = peer.WaitForLine(marker, 90000);
  size_t at = line.find(marker);
  if (at == std::string::npos) return 0;
  // atoi stops at the first non-digit, so " port 8000 (" gives 8000. A wait that ran out leaves no
  // marker in the line and has already returned 0 above.
  return std::atoi(line.c_str() + at + marker.size());
}

int StartHTTPFixture(ChildProcess& peer) {
  const char* source = std::getenv("PW_SOURCE_DIR");
  if (!source) return 0;
  std::string script = std::string(source) + "/tests/net/http_fixture.py";
  return StartPeer(peer, {kSystemPython, "-u", script}, "PORT ");
}

int StartPythonHTTPServer(ChildProcess& peer, const std::string& folder) {
  // The final "0" lets the kernel pick a free port, so test programs running side by side do not
  // collide.
  return StartPeer(peer, {kSystemPython, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"},
                   " port ");
}

namespace {

bool Openssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  // Starts as a failure, so a run that reports no status does not pass for success.
  int status = -1;
  RunProgram(argv, &status);
  return status == 0;
}

TestCertificates MakeCertificates() {
  TestCertificates c;
  c.folder = MakeTempDir("certs");
  const std::string& d = c.folder;
  const std::string config = d + "/openssl.cnf";
  // The *_ext sections are picked by name through -extensions below. The [ca] and [testca]
  // sections serve the "openssl ca" command, which here signs just the expired certificate.
  WriteFileText(config,
                "[req]\n"
                "distinguished_name = dn\n"
                "[dn]\n"
                "[ca_ext]\n"
                "basicConstraints = critical, CA:TRUE\n"
                "keyUsage = critical, keyCertSign, cRLSign\n"
                "subjectKeyIdentifier = hash\n"
                "[leaf_ext]\n"
                "basicConstraints = CA:FALSE\n"
                "keyUsage = critical, digitalSignature\n"
                "extendedKeyUsage = serverAuth\n"
                "subjectAltName = DNS:localhost, IP:127.0.0.1\n"
                "[other_ext]\n"
                "basicConstraints = CA:FALSE\n"
                "keyUsage = critical, digitalSignature\n"
                "extendedKeyUsage = serverAuth\n"
                "subjectAltName = DNS:other.example\n"
                "[ca]\n"
                "default_ca = testca\n"
                "[testca]\n"
                "database = " +
                    d +
                    "/index.txt\n"
                    "new_certs_dir = " +
                    d +
                    "\n"
                    "serial = " +
                    d +
                    "/serial\n"
                    "default_md = sha256\n"
                    "policy = anything\n"
                    "unique_subject = no\n"
                    "[anything]\n"
                    "commonName = supplied\n");
  // "openssl ca" needs its database and serial files to exist beforehand; an empty index is a
  // database without entries.
  WriteFileText(d + "/index.txt", "");
  WriteFileText(d + "/serial", "1000\n");
  // -nodes leaves the keys unencrypted, so neither openssl nor the servers stop to ask for a pass
  // phrase.
  const std::vector<std::string> newKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  auto req = [&](std::vector<std::string> args) {
    std::vector<std::string> all{"req", "-config", config};
    all.insert(all.end(), newKey.begin(), newKey.end());
    all.insert(all.end(), args.begin(), args.end());
    return Openssl(all);
  };
  c.caCert = d + "/ca.pem";
  const std::string caKey = d + "/ca.key";
  c.leafCert = d + "/leaf.pem";
  c.leafKey = d + "/leaf.key";
  c.otherCert = d + "/other.pem";
  c.otherKey = d + "/other.key";
  c.selfCert = d + "/self.pem";
  c.selfKey = d + "/self.key";
  c.expiredCert = d + "/expired.pem";
  c.expiredKey = d + "/expired.key";
  // The order matters: the CA comes first because its certificate and key sign the leaf, the other
  // and the expired certificate. The self-signed one has no -CA, so its own key signs it. The
  // expired one takes two steps, a request and then "openssl ca", which accepts explicit start and
  // end times in the past. The chain stops at the first failure and leaves ok false.
  c.ok = req({"-x509", "-extensions", "ca_ext", "-subj", "/CN=Pursewell Test CA", "-days", "3", "-keyout", caKey,
              "-out", c.caCert}) &&
         req({"-x509", "-extensions", "leaf_ext", "-CA", c.caCert, "-CAkey", caKey, "-subj", "/CN=localhost", "-days",
              "3", "-keyout", c.leafKey, "-out", c.leafCert}) &&
         req({"-x509", "-extensions", "other_ext", "-CA", c.caCert, "-CAkey", caKey, "-subj", "/CN=other.example",
              "-days", "3", "-keyout", c.otherKey, "-out", c.otherCert}) &&
         req({"-x509", "-extensions", "leaf_ext", "-subj", "/CN=localhost", "-days", "3", "-keyout", c.selfKey, "-out",
              c.selfCert}) &&
         req({"-new", "-subj", "/CN=localhost", "-keyout", c.expiredKey, "-out", d + "/expired.csr"}) &&
         Openssl({"ca", "-batch", "-config", config, "-cert", c.caCert, "-keyfile", caKey, "-in", d + "/expired.csr",
                  "-out", c.expiredCert, "-extensions", "leaf_ext", "-startdate", "20200101000000Z", "-enddate",
                  "20200201000000Z"});
  return c;
}

}  // namespace

const TestCertificates& Certificates() {
  // A function static is initialised once, even with several threads calling. A failed run is kept
  // as well: ok stays false and nothing is tried again.
  static const TestCertificates certificates = MakeCertificates();
  return certificates;
}

int StartTLSServer(ChildProcess& peer, const std::string& cert, const std::string& key,
                   const std::vector<std::string>& extra, const std::string& folder) {
  // Port 0 again leaves the choice to the kernel; s_server prints the real port in its ACCEPT
  // line, which is the marker below.
  std::vector<std::string> argv{"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return StartPeer(peer, argv, "ACCEPT 127.0.0.1:", folder);
}

std::string PatternBytes(size_t n) {
  std::string s(n, '\0');
  // A xorshift generator with a fixed seed, so a given n gives the same bytes on every run. The
  // seed must not be zero, since zero would stay zero. The first round gives 723471715, whose low
  // byte is 99.
  uint32_t x = 2463534242u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x & 0xFF);
  }
  return s;
}

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int ListenWithoutAccepting(int* fd, int backlog) {
  *fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (*fd < 0) return 0;
  sockaddr_in a = LoopbackAddress(0);
  socklen_t length = sizeof a;
  // getsockname comes after bind because the kernel assigns the port there. On failure the socket
  // is closed and *fd set to -1, so the caller has nothing to release; on success the caller owns
  // *fd and must close it.
  if (::bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(*fd, backlog) != 0 ||
      ::getsockname(*fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    ::close(*fd);
    *fd = -1;
    return 0;
  }
  return ntohs(a.sin_port);
}

}  // namespace pwtest
