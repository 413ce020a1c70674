// The OFX server and directory of tests/app/online/ofx_fixture.py, run over
// TLS on 127.0.0.1 with a certificate of the test CA, which the client is
// told to trust for the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/LTaskContext.h"
#include "datastore/LSQLDatabase.h"
#include "net/LTLSClient.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/net/NetTestSupport.h"
#include "testsupport/TestHome.h"

namespace pwtest {

// A task context that also keeps the errors reported to it.
class RecordingContext : public StopContext {
 public:
  std::string strErrors;
  void ReportError(const char* text) override { strErrors += std::string(text) + "\n"; }
};

class OFXServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Certificates().ok);
    ASSERT_TRUE(SetTLSTrustFileForTesting(Certificates().caCert.c_str()));
    folder = MakeTempDir("ofx");
  }
  void TearDown() override { SetTLSTrustFileForTesting(nullptr); }

  // Starts the fixture with the certificate (the leaf for localhost and
  // 127.0.0.1 unless told) over the folder; its port.
  int Start(ChildProcess& server, const std::string& cert = Certificates().leafCert,
            const std::string& key = Certificates().leafKey) {
    const char* source = std::getenv("PW_SOURCE_DIR");
    if (!source) return 0;
    return StartPeer(server,
                     {kSystemPython, "-u", std::string(source) + "/tests/app/online/ofx_fixture.py", cert, key, folder},
                     "PORT ");
  }
  // "https://127.0.0.1:<port><path>".
  static std::string Address(int port, const std::string& path, const char* scheme = "https") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
  }

  std::string folder;
};

// The same with a fresh data file open.
class OFXDataTest : public OFXServerTest {
 protected:
  void SetUp() override {
    OFXServerTest::SetUp();
    path = NewDataFile();
    store = OpenStore(path);
  }

  std::string path;
  std::unique_ptr<LDataStore> store;
};

}  // namespace pwtest
