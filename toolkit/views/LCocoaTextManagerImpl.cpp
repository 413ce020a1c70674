// The text engine of the paint context over QTextLayout.
#include "toolkit/views/LCocoaTextManagerImpl.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>
#include <algorithm>
#include <limits>

// Callers load the context, text, box and format into the engine's fields, then measure or draw.
// setFormat has to come last, because it trims and measures with the other three. layout turns the
// text into one QTextLayout per paragraph and a flat list of placed lines; measure, trimText and
// draw each rebuild that list before walking it, so none relies on an earlier layout. The colour
// conversion shifts 16-bit components right by 8: 0xFF00 becomes 255.
QColor ToQColor(const LGuiColorAlpha& color) {
  return QColor(color.rgb.red >> 8, color.rgb.green >> 8, color.rgb.blue >> 8, color.alpha);
}

// Made on the first call. Each use overwrites the same fields, which is why threads cannot share
// it.
LCocoaTextManagerImpl* LCocoaTextManagerImpl::sharedTextManager() {
  static LCocoaTextManagerImpl shared;
  return &shared;
}

LCocoaTextManagerImpl::LCocoaTextManagerImpl(LPaintContext* context) : ppd(context) {}

QSizeF LCocoaTextManagerImpl::measureText(const QString& text, LPaintContext* context, const LDrawTextFormat& format,
                                          const LBoundingBox2T<float>& box) {
  // The engine keeps this pointer after the call, until the next measureText or drawText replaces
  // it.
  setPaintData(context);
  setText(text);
  // A box without width or height means no limit, so every line fits and layout skips the
  // alignment.
  if (box.right - box.left <= 0 || box.bottom - box.top <= 0)
    setBoundingRect(0, 0, std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  else
    setBoundingRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  setFormat(format);
  return measure();
}

void LCocoaTextManagerImpl::drawText(const QString& text, LPaintContext* context, const LDrawTextFormat& format,
                                     const LBoundingBox2T<float>& box, bool transparent) {
  setPaintData(context);
  setText(text);
  // Taken as it is, unlike in measureText: in a box of zero height no line fits and nothing is
  // drawn.
  setBoundingRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  setFormat(format);
  setTransparentBackground(transparent);
  draw();
}

void LCocoaTextManagerImpl::setText(const QString& text) {
  nszText = text;
  // Lines hold indexes into layouts, and both describe the old text, so they go together.
  lines.clear();
  layouts.clear();
}

void LCocoaTextManagerImpl::setBoundingRect(double x, double y, double width, double height) {
  nsSizeContainer = QSizeF(width, height);
  originPoint = QPointF(x, y);
}

// Works on a copy, so the context's own font keeps its flags. The flags are set after the copy,
// which would otherwise overwrite them. Without a context font the application's default is used.
QFont LCocoaTextManagerImpl::currentFont() const {
  QFont font;
  if (ppd && ppd->font.font) font = *ppd->font.font;
  if (ppd) {
    font.setUnderline(ppd->font.underline);
    font.setStrikeOut(ppd->font.strikeThrough);
  }
  return font;
}

void LCocoaTextManagerImpl::layout() {
  layouts.clear();
  paragraphStarts.clear();
  lines.clear();
  QFont font = currentFont();
  QFontMetricsF metrics(font);
  double width = nsSizeContainer.width();
  double height = nsSizeContainer.height();
  bool wraps = lineBreak == LineBreak::kWordWrap || lineBreak == LineBreak::kCharWrap;
  double y = 0;
  int start = 0;
  // Empty parts are kept: an empty text still gives one line, and so a height to measure, and a
  // blank line between paragraphs keeps its space.
  for (const QString& paragraph : nszText.split(QLatin1Char('\n'))) {
    QString shown = paragraph;
    // Only the shown copy loses the carriage return; the offsets below still count it.
    if (shown.endsWith(QLatin1Char('\r'))) shown.chop(1);
    // Elided text no longer matches nszText by index. trimText does not meet this case, as
    // setFormat calls it only with word wrap chosen.
    if (lineBreak == LineBreak::kTruncateTail && metrics.horizontalAdvance(shown) > width)
      shown = metrics.elidedText(shown, Qt::ElideRight, width);
    auto textLayout = std::make_unique<QTextLayout>(shown, font);
    QTextOption option;
    option.setWrapMode(!wraps                              ? QTextOption::NoWrap
                       : lineBreak == LineBreak::kCharWrap ? QTextOption::WrapAnywhere
                                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
    textLayout->setTextOption(option);
    textLayout->beginLayout();
    for (;;) {
      QTextLine line = textLayout->createLine();
      if (!line.isValid()) break;
      // A line is laid out once it has a width; unwrapped lines keep their natural one.
      line.setLineWidth(wraps ? width : std::numeric_limits<float>::max() / 4);
      // Qt adds this y itself when the line is drawn. The aligned x is kept in Line instead, and
      // draw adds it.
      line.setPosition(QPointF(0, y));
      double lineWidth = line.naturalTextWidth();
      double x = 0;
      // An unlimited container has no edge to align to. Otherwise a line of 60 in a width of 100
      // starts at 20 when centred and at 40 when right-aligned.
      if (width < std::numeric_limits<double>::max() / 2) {
        if (nAlignment == kAlignCenter) x = (width - lineWidth) * 0.5;
        if (nAlignment == kAlignRight) x = width - lineWidth;
      }
      // The 0.01 absorbs rounding: three lines of 15 fit a height of 45, but in 40 the third does
      // not.
      bool fits = y + line.height() <= height + 0.01;
      lines.push_back({static_cast<int>(layouts.size()), line.lineNumber(), x, y, line.height(), fits});
      y += line.height();
    }
    textLayout->endLayout();
    layouts.push_back(std::move(textLayout));
    paragraphStarts.push_back(start);
    // The extra 1 is the newline: "ab\ncd" has its paragraphs at 0 and 3.
    start += static_cast<int>(paragraph.size()) + 1;
  }
}

QSizeF LCocoaTextManagerImpl::measure() {
  layout();
  double width = 0, height = 0;
  for (const Line& line : lines) {
    // y only grows, so after the first line that does not fit no later one can.
    if (!line.fits) break;
    QTextLine textLine = layouts[line.layout]->lineAt(line.lineIndex);
    width = std::max(width, textLine.naturalTextWidth());
    height = line.y + line.height;
  }
  if (nszText.isEmpty()) width = 0;
  return QSizeF(width, height);
}

void LCocoaTextManagerImpl::setFormat(const LDrawTextFormat& format) {
  nAlignment = format.horizontalAlignment;
  // Lines are measured wrapped at words before the box is known to fit.
  if (format.lineMode != 0)
    lineBreak = LineBreak::kWordWrap;
  else if (format.trimming == kTrimCharacter || format.trimming == kTrimWord)
    lineBreak = LineBreak::kClip;
  else if (format.trimming == kTrimEllipsis)
    lineBreak = LineBreak::kTruncateTail;
  else
    lineBreak = LineBreak::kWordWrap;
  // Trimmed before measuring, so the vertical alignment is worked out for the text that remains.
  if (format.lineMode != 0) trimText(format.trimming);
  QSizeF measured = measure();
  double lineHeight = QFontMetricsF(currentFont()).lineSpacing();
  dOriginPointOffset = lineHeight < 1 ? measured.height() : 0;
  // With a box of 100 and text of 30, the bottom offset is 70 and the middle one 35.
  if (format.verticalAlignment == kAlignBottom)
    dOriginPointOffset += nsSizeContainer.height() - measured.height();
  else if (format.verticalAlignment == kAlignMiddle)
    dOriginPointOffset += (nsSizeContainer.height() - measured.height()) * 0.5;
}

void LCocoaTextManagerImpl::trimText(int trimming) {
  if (trimming == kTrimNone || nszText.isEmpty()) return;
  layout();
  // Which characters lie outside the container: on a line below its height,
  // or reaching beyond its width.
  std::vector<bool> overflows(nszText.size(), false);
  for (const Line& line : lines) {
    QTextLine textLine = layouts[line.layout]->lineAt(line.lineIndex);
    int base = paragraphStarts[line.layout];
    for (int i = textLine.textStart(); i < textLine.textStart() + textLine.textLength(); ++i) {
      QChar ch = nszText.at(base + i);
      // Spaces may hang over the right edge without counting as overflow. The position tested is
      // the character's far side, hence i + 1.
      bool beyond = !ch.isSpace() && textLine.cursorToX(i + 1) + line.x > nsSizeContainer.width() + 0.01;
      overflows[base + i] = !line.fits || beyond;
    }
  }
  // Walks back from the end and stops at the first character not marked, so only the overflowing
  // tail is cut. cutsWord ends up telling whether the first character removed is a letter.
  int index = static_cast<int>(nszText.size()) - 1;
  bool overflowSeen = false;
  bool cutsWord = false;
  for (; index >= 0 && overflows[index]; --index) {
    overflowSeen = true;
    cutsWord = nszText.at(index).isLetter();
  }
  if (!overflowSeen) return;
  // The cut keeps every glyph that fits: it lies just after the last of them.
  int cut = index + 1;
  // When six letters of "wonderful" fit, cut is 6: character trimming leaves "wonder", word
  // trimming goes back to 0 and leaves nothing, and the ellipsis gives "won...".
  if (trimming == kTrimWord && cutsWord) {
    while (cut > 0 && nszText.at(cut - 1).isLetter()) --cut;
  }
  if (trimming == kTrimCharacter || trimming == kTrimWord)
    setText(nszText.left(cut));
  else if (trimming == kTrimEllipsis)
    setText(cut < 3 ? QStringLiteral("...") : nszText.left(cut - 3) + QStringLiteral("..."));
}

void LCocoaTextManagerImpl::draw() {
  if (!ppd || !ppd->context) return;
  layout();
  QPainter* painter = ppd->context;
  // Keeps the hints, clip and pen set here from reaching the caller's later drawing.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  QPointF origin(originPoint.x(), originPoint.y() + dOriginPointOffset);
  // Glyphs outside the box are not drawn.
  painter->setClipRect(QRectF(origin, nsSizeContainer), Qt::IntersectClip);
  painter->setPen(ToQColor(ppd->textColor));
  QFont font = currentFont();
  for (const Line& line : lines) {
    if (!line.fits) break;
    QTextLine textLine = layouts[line.layout]->lineAt(line.lineIndex);
    QPointF at(origin.x() + line.x, origin.y());
    if (!ppd->textOutline) {
      textLine.draw(painter, at);
      continue;
    }
    // Outlined text: filled in the text colour and stroked in the outline colour.
    QString part = layouts[line.layout]->text().mid(textLine.textStart(), textLine.textLength());
    QPainterPath path;
    // addText wants the baseline, while Line stores the top, so the line's y and the ascent are
    // added here.
    path.addText(QPointF(at.x(), at.y() + line.y + textLine.ascent()), font, part);
    painter->fillPath(path, ToQColor(ppd->textColor));
    painter->strokePath(path, QPen(ToQColor(ppd->textOutlineColor), ppd->textOutlineWidth));
  }
  painter->restore();
}
