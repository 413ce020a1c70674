// The live log view over a read-only plain-text view.
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QThread>
#include <QCoreApplication>
#include <cstring>
#include <string>

#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/frame/LLogView.h"

namespace {

// Beyond this fill the next line might not fit.
constexpr size_t kLineRoom = kShortTextSize;
// Bytes dropped from the front when the buffer is full.
constexpr size_t kDropSize = 2048;

bool OnMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace

struct LLogView::Native {
  QPointer<QPlainTextEdit> textView;  // null once its parent destroyed it
  bool owned = false;                 // a window of its own, deleted with the view
};

LLogView::LLogView(LNativeView parent) : native(std::make_unique<Native>()) {
  auto* view = new QPlainTextEdit(parent);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setWindowTitle(QStringLiteral("Log"));
  // The line colours are light: the view is dark.
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, QColor(32, 32, 32));
  palette.setColor(QPalette::Text, QColor(240, 240, 240));
  view->setPalette(palette);
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::Monospace);
  view->setFont(font);
  native->textView = view;
  native->owned = parent == nullptr;
}

LLogView::~LLogView() {
  if (g_pLogFile && g_pLogFile->pView == this) g_pLogFile->SetView(nullptr);
  if (native->owned) delete native->textView.data();
}

LNativeView LLogView::GetTextView() const { return native->textView.data(); }

std::string LLogView::GetBufferText() {
  std::lock_guard<std::mutex> hold(lock);
  return std::string(buffer, length);
}

void LLogView::AppendLine(const char* timeText, const char* text, uint8_t level) {
  {
    std::lock_guard<std::mutex> hold(lock);
    if (length + kLineRoom > kLogViewBufferSize - 1) {
      // Keep the newer half, starting at a character boundary.
      size_t from = kDropSize < length ? kDropSize : length;
      while (from < length && (static_cast<unsigned char>(buffer[from]) & 0xC0) == 0x80) ++from;
      std::memmove(buffer, buffer + from, length - from);
      length -= from;
      buffer[length] = '\0';
    }
    // At most 259 characters with the line feed; a long message is cut
    // before a broken character and still ends its line.
    char line[kLineRoom * 2];
    SNPrintf(line, sizeof line, "%s\t%s", timeText ? timeText : "", text ? text : "");
    StrlcpyUTF8(buffer + length, line, kLineRoom - 1);
    length += std::strlen(buffer + length);
    buffer[length++] = '\n';
    buffer[length] = '\0';

    const QColor color = level == 1 ? QColor(246, 40, 80) : QColor(240, 240, 240);
    QPointer<QPlainTextEdit> view = native->textView;
    if (view) {
      QMetaObject::invokeMethod(
          view.data(),
          [view, color] {
            if (!view) return;
            QPalette palette = view->palette();
            palette.setColor(QPalette::Text, color);
            view->setPalette(palette);
          },
          Qt::QueuedConnection);
    }
  }
  Notify();
}

void LLogView::OnNotify() {
  if (!OnMainThread()) return;
  QPlainTextEdit* view = native->textView.data();
  if (!view) return;
  view->setPlainText(QString::fromUtf8(GetBufferText()));
  if (QScrollBar* bar = view->verticalScrollBar()) bar->setValue(bar->maximum());
}
