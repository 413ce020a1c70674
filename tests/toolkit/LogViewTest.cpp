// The live log view: lines from several threads, the buffer kept at the
// newest part on a character boundary, the colour of the last line's level.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GuiTest.h"
#include "toolkit/frame/LLogView.h"

namespace {

// Runs the event loop until the condition holds; false when it does not
// within 10 s.
bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  return done();
}

QPlainTextEdit* Shown(LLogView& view) { return static_cast<QPlainTextEdit*>(view.GetTextView()); }

}  // namespace

TEST(LogView, LinesFromSeveralThreadsArriveWholeAndInEachThreadsOrder) {
  LLogView view;
  constexpr int kThreads = 4, kLines = 6;  // small enough to stay in the buffer
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&view, t] {
      for (int i = 0; i < kLines; ++i) {
        const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
        view.AppendLine("12:00:00", text.c_str(), 0);
      }
    });
  for (std::thread& w : writers) w.join();
  // The lines reach the view through the main thread's queue.
  EXPECT_TRUE(PumpUntil([&] { return Shown(view)->toPlainText().toStdString() == view.GetBufferText(); }));
  const std::string shown = Shown(view)->toPlainText().toStdString();
  for (int t = 0; t < kThreads; ++t) {
    size_t at = 0;
    for (int i = 0; i < kLines; ++i) {
      const std::string line = "12:00:00\tthread " + std::to_string(t) + " line " + std::to_string(i) + "\n";
      const size_t found = shown.find(line, at);
      ASSERT_NE(found, std::string::npos) << line;
      at = found + line.size();
    }
  }
}

TEST(LogView, TheBufferKeepsTheNewestTextOnACharacterBoundary) {
  LLogView view;
  // Lines of two-byte characters, and one far longer than a line may be.
  const std::string euro = "\xe2\x82\xac";
  for (int i = 0; i < 200; ++i) {
    std::string text = std::to_string(i) + " ";
    for (int k = 0; k < 10 + i % 7; ++k) text += "\xc3\xa9";
    view.AppendLine("09:30:00", text.c_str(), 0);
  }
  std::string longText;
  for (int k = 0; k < 400; ++k) longText += euro;
  view.AppendLine("09:30:01", longText.c_str(), 1);
  const std::string kept = view.GetBufferText();
  EXPECT_LT(kept.size(), kLogViewBufferSize);
  EXPECT_EQ(view.buffer[view.length], '\0');
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(static_cast<unsigned char>(kept[0]) & 0xC0, 0x80);  // starts at a character
  EXPECT_EQ(kept.find("\t0 "), std::string::npos);              // the oldest are gone
  EXPECT_NE(kept.find("\t199 "), std::string::npos);            // the newest are there
  // The long line: 259 bytes at most, cut before a broken character.
  const std::string last = kept.substr(kept.rfind("09:30:01"));
  EXPECT_LE(last.size(), 259u);
  ASSERT_EQ(last.back(), '\n');
  EXPECT_EQ((last.size() - std::string("09:30:01\t\n").size()) % euro.size(), 0u);
  auto* text = Shown(view);
  // The view shows the buffer in the colour of the last line's level.
  auto showsInColour = [&](const QColor& colour) {
    return PumpUntil([&] {
      return text->toPlainText().toStdString() == view.GetBufferText() &&
             text->palette().color(QPalette::Text) == colour;
    });
  };
  EXPECT_TRUE(showsInColour(QColor(246, 40, 80)));
  view.AppendLine("09:30:02", "fine again", 0);
  EXPECT_NE(view.GetBufferText().find("\n09:30:02\tfine again\n"), std::string::npos);
  EXPECT_TRUE(showsInColour(QColor(240, 240, 240)));
  text->resize(520, 260);
  text->show();
  EXPECT_TRUE(PumpUntil([&] { return text->isVisible(); }));
  pwtest::SaveWidgetScreenshot(text, "log-view");
}

TEST(LogView, TheLogHandsItsEntriesToTheAttachedView) {
  LLogFile log;  // in the test home's data folder
  g_pLogFile = &log;
  {
    LLogView view;
    g_pLogFile->SetView(&view);
    LogPrintf("Sending Email: %s", kLogNormal, "statement.pdf");
    EXPECT_NE(view.GetBufferText().find("\tSending Email: statement.pdf\n"), std::string::npos);
  }
  EXPECT_EQ(g_pLogFile->pView, nullptr);  // the view detached itself
  LogPrintf("after the view", kLogNormal);
  g_pLogFile = nullptr;
}
