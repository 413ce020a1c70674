// Test main shared by the test programs: sets up the temporary home folder
// before any test runs.
#include <gtest/gtest.h>

#include <csignal>

#include "testsupport/TestHome.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  pwtest::TestHome();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
