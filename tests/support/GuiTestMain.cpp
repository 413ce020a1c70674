// Test main of the GUI tests: the temporary home folder, the application
// object, a fixed character cell, and the deferred deletions of each test
// carried out before the next one starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFont>
#include <csignal>
#include <cstdlib>
#include <string>

#include "testsupport/TestHome.h"
#include "toolkit/cocoa/LMacWindowManager.h"

namespace {

// The headless platform reports each window operation it cannot carry out
// (raising, size hints); those notes say nothing about the code under test.
QtMessageHandler gPreviousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (gPreviousHandler) gPreviousHandler(type, context, message);
}

class DeferredDeletions : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string& home = pwtest::TestHome();
  std::string runtime = home + "/runtime";
  ::mkdir(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

  gPreviousHandler = qInstallMessageHandler(FilterMessages);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  // Sizes in the tests do not follow the fonts installed.
  SetSystemFontCharSizeForTesting(8, 17);

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletions);
  int result = RUN_ALL_TESTS();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
