// Helpers of the product-service tests: the HTTPS stand-in of the maker's
// services (service_fixture.py) with the test CA trusted, and the hosts
// configured for it.
#pragma once

#include <string>

#include "foundation/LPreferences.h"
#include "net/LTLSClient.h"
#include "services/LServiceEndpoints.h"
#include "tests/net/NetTestSupport.h"
#include "testsupport/TestHome.h"

namespace pwtest {

// The fixture serving a folder and answering POSTs with the status.
class ServiceFixture {
 public:
  explicit ServiceFixture(int postStatus = 200) : folder(MakeTempDir("site")) {
    const TestCertificates& c = Certificates();
    const char* source = std::getenv("PW_SOURCE_DIR");
    if (!c.ok || !source) return;
    SetTLSTrustFileForTesting(c.caCert.c_str());
    port = StartPeer(peer,
                     {kSystemPython, "-u", std::string(source) + "/tests/services/service_fixture.py", c.leafCert,
                      c.leafKey, folder, std::to_string(postStatus)},
                     "PORT ");
  }
  ~ServiceFixture() { SetTLSTrustFileForTesting(nullptr); }
  ServiceFixture(const ServiceFixture&) = delete;
  ServiceFixture& operator=(const ServiceFixture&) = delete;

  // "localhost:<port>".
  std::string Host() const { return "localhost:" + std::to_string(port); }
  // Configures the service's host to be this fixture.
  void Serve(LServiceHost kind) const { SetProfileString(kServicesSection, GetServiceHostKey(kind), Host().c_str()); }
  // The number of requests seen so far.
  size_t Requests() {
    peer.WaitForLine("\x01", 200);  // reads what has arrived
    size_t n = 0;
    for (size_t at = peer.Output().find("REQUEST "); at != std::string::npos;
         at = peer.Output().find("REQUEST ", at + 1))
      ++n;
    return n;
  }
  // The n-th POST as it arrived (from 1).
  std::string Posted(int n) const { return ReadFileText(folder + "/posted-" + std::to_string(n)); }

  std::string folder;
  ChildProcess peer;
  int port = 0;
};

// Turns every service off.
inline void ClearServiceHosts() {
  for (int kind = kServiceCompanyWeb; kind < kServiceHostCount; ++kind)
    DeleteProfileValue(kPreferenceCurrentUser, kServicesSection, GetServiceHostKey(static_cast<LServiceHost>(kind)));
}

}  // namespace pwtest
