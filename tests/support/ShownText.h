// What a label, a tooltip or a window title shows, read back as a person
// reads it: a text Qt takes for rich text is laid out as Qt lays it out and
// read back as plain text, so that markup planted in a name shows up as a
// difference from the name. And whether a label can open a link. Not for
// what the texts say: the tests compare them with the names they planted.
#pragma once
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

namespace pwtest {

// The characters a text of the format shows.
inline QString ShownText(const QString& text, Qt::TextFormat format) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

// Empty for no label (a message box without a text has none).
inline QString ShownText(const QLabel* label) {
  return label ? ShownText(label->text(), label->textFormat()) : QString();
}

// The text of the tooltip that shows while the pointer rests on the widget
// at the spot; empty when none shows. The tooltip is hidden again.
inline QString ShownToolTip(QWidget* widget, QPoint spot = QPoint(2, 2)) {
  QHelpEvent event(QEvent::ToolTip, spot, widget->mapToGlobal(spot));
  QApplication::sendEvent(widget, &event);
  QString shown;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
      shown = ShownText(qobject_cast<QLabel*>(top));
  QToolTip::hideText();
  return shown;
}

// The title the window system shows for the widget's window (Qt drops its
// unsaved-changes mark "[*]" from the widget's title on the way).
inline QString ShownWindowTitle(QWidget* widget) {
  QWindow* handle = widget->window()->windowHandle();
  return handle ? handle->title() : QStringLiteral("-");
}

// Whether the label opens links by itself, or a click along its first lines
// reaches a link.
inline bool LabelOpensLinks(QLabel* label) {
  if (!label) return false;
  if (label->openExternalLinks()) return true;
  bool activated = false;
  const QMetaObject::Connection watch =
      QObject::connect(label, &QLabel::linkActivated, label, [&activated] { activated = true; });
  const int lineHeight = label->fontMetrics().height();
  for (int y = lineHeight / 2; y < std::min(label->height(), 3 * lineHeight); y += lineHeight)
    for (int x = 1; x < label->width(); x += 4) QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
  QObject::disconnect(watch);
  return activated;
}

}  // namespace pwtest
