// The text engine of the paint context: lays out, measures and draws one
// piece of plain text at a time in the context's font, colours and style
// flags, inside a box, aligned, on one line per paragraph or wrapped, trimmed
// by character, by word or with an ellipsis. Main-thread callers share one
// engine; other threads make their own.
#pragma once
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "toolkit/views/LPaintContext.h"

// A toolkit colour as a Qt one (the high bytes of the components).
QColor ToQColor(const LGuiColorAlpha& color);

class LCocoaTextManagerImpl {
 public:
  // How lines break: wrapped at words (long words at characters), wrapped
  // at characters, cut off at the box, or cut with an ellipsis at the tail.
  enum class LineBreak { kWordWrap, kCharWrap, kClip, kTruncateTail };

  static LCocoaTextManagerImpl* sharedTextManager();
  explicit LCocoaTextManagerImpl(LPaintContext* context = nullptr);

  QSizeF measureText(const QString& text, LPaintContext* context, const LDrawTextFormat& format,
                     const LBoundingBox2T<float>& box);
  void drawText(const QString& text, LPaintContext* context, const LDrawTextFormat& format,
                const LBoundingBox2T<float>& box, bool transparent);

  void setPaintData(LPaintContext* context) { ppd = context; }
  void setText(const QString& text);
  void setBoundingRect(double x, double y, double width, double height);
  void setFormat(const LDrawTextFormat& format);
  void trimText(int trimming);
  void setTransparentBackground(bool transparent) { bIsTransparent = transparent; }
  QSizeF measure();
  void draw();
  const QString& text() const { return nszText; }

 private:
  // One laid-out line of a paragraph.
  struct Line {
    int layout;     // index into layouts
    int lineIndex;  // the line within that layout
    double x;       // left edge after alignment, from the box's left
    double y;       // top, from the box's top
    double height;
    bool fits;  // lies inside the container's height
  };
  QFont currentFont() const;
  // Lays out the text in the container (all lines, the ones that fit marked).
  void layout();

  QString nszText;                // the current text
  QPointF originPoint;            // top-left corner of the box
  double dOriginPointOffset = 0;  // vertical offset added when drawing
  QSizeF nsSizeContainer;         // width and height of the box
  LPaintContext* ppd = nullptr;   // the context whose font and colours are used; not owned
  bool bIsTransparent = false;    // draw no text background
  int nAlignment = kAlignLeft;    // paragraph alignment
  LineBreak lineBreak = LineBreak::kWordWrap;
  std::vector<std::unique_ptr<QTextLayout>> layouts;  // one per paragraph
  std::vector<int> paragraphStarts;                   // index of each paragraph's first character
  std::vector<Line> lines;
};
