// Text between the toolkit's UTF-8 and the native side's QString
// (LCocoaString.h).
#include "toolkit/cocoa/LCocoaString.h"

#include <QTextDocument>
#include <cstring>

#include "foundation/LSystemUtils.h"
#include "foundation/LUnicode.h"

namespace {

// Mac OS Roman, bytes 0x80 to 0xFF.
const char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

QString FromMacRoman(const unsigned char* s, size_t n) {
  QString out;
  out.reserve(static_cast<qsizetype>(n));
  for (size_t i = 0; i < n; ++i) out.append(s[i] < 0x80 ? QChar(s[i]) : QChar(kMacRoman[s[i] - 0x80]));
  return out;
}

}  // namespace

QString MakeNSString(const char* text) {
  if (!text) return QString();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t n = std::strlen(text);
  if (IsValidUTF8(text, n)) return QString::fromUtf8(text, static_cast<qsizetype>(n));
  // A text cut inside a multi-byte character: drop the trailing run of bytes
  // from 0x80 up together with the byte before it.
  size_t copyLength = n < kShortTextSize - 1 ? n : kShortTextSize - 1;
  size_t end = copyLength;
  while (end > 0 && bytes[end - 1] >= 0x80) --end;
  if (end > 0) --end;
  if (end > 0 && IsValidUTF8(text, end)) return QString::fromUtf8(text, static_cast<qsizetype>(end));
  // Mac OS Roman reads every byte sequence.
  return FromMacRoman(bytes, n);
}

void CopyNSStringToBuffer(const QString& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  QByteArray utf8 = text.toUtf8();
  // A text that does not fit is cut before the character that would cross
  // the end, never inside one.
  StrlcpyUTF8(buffer, utf8.constData(), static_cast<uint64_t>(size));
}

void AssignNSString(const QString& text, LString* out) {
  if (!out) return;
  out->Assign(text.toUtf8().constData());
}

QString MenuItemText(const QString& title) {
  QString text = title;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString MenuItemTitle(const QString& text) {
  QString title = text;
  return title.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString ToolTipText(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<qt style=\"white-space:pre-wrap\">%1</qt>").arg(text.toHtmlEscaped());
}

QString WindowTitleText(const QString& title) {
  QString text = title;
  return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
