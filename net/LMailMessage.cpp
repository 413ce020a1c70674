// The program's e-mail messages in their SMTP and file forms (LMailMessage.h).
#include "net/LMailMessage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "LBuildSettings.h"
#include "foundation/LCodecs.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"

namespace {

// These budgets go to LMailOutput::Write with each piece, so they limit one piece and not the
// whole message: a large attachment gets a fresh budget for each block.
constexpr uint32_t kPieceBudgetMs = 20000;     // header and part pieces
constexpr uint32_t kBodyBudgetMs = 30000;      // body lines
constexpr uint32_t kProgressIntervalMs = 500;  // SMTP form: at most twice a second
constexpr int kAttachmentLockMs = 1000;
// Lines of base64 written at a time: the file is still read and sent in
// pieces, never whole.
constexpr uint64_t kBase64LinesPerWrite = 64;
// The longest boundary that the MIME standard allows.
constexpr uint64_t kMaxBoundaryLength = 70;
constexpr int kSendmailBoundaryVariants = 100;

// Tab counts as a control character too, so a subject holding one goes out as an encoded word.
bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// The number of bytes of the UTF-8 sequence that starts with the byte (1 for
// a byte that starts none, so damaged text still moves on).
uint64_t SequenceLength(const unsigned char* p) {
  // E2 82 AC gives 3, while E2 82 followed by "A" gives 1, so the caller then handles the damaged
  // bytes one at a time.
  uint64_t n = 1;
  if (p[0] >= 0xF0 && p[0] < 0xF8)
    n = 4;
  else if (p[0] >= 0xE0)
    n = 3;
  else if (p[0] >= 0xC0)
    n = 2;
  // Bytes from F8 up match the second branch above and get 3 there; they start no valid sequence,
  // so they are turned back to 1 here.
  if (n == 1 || p[0] >= 0xF8) return 1;
  // The terminating NUL is no continuation byte, so a sequence cut off by the end of the text
  // stops the loop before anything past the NUL is read.
  for (uint64_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 1;
  return n;
}

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// A file opened for streaming as base64, under a shared lock.
class LAttachmentFile {
 public:
  // -1 whenever there is nothing to read from: the open, the lock or the check for a regular file
  // failed.
  int fd = -1;
  uint64_t nSize = 0;

  explicit LAttachmentFile(const char* path) {
    // O_CLOEXEC keeps the descriptor, and the lock held through it, out of programs started
    // meanwhile.
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    // The lock comes before fstat, so the size is taken while writers that honour the lock are
    // kept out. A directory or device is refused, since its size would not tell how much there is
    // to send.
    if (FlockWithRetry(fd, LOCK_SH | LOCK_NB, kAttachmentLockMs) != 0 || ::fstat(fd, &st) != 0 ||
        !S_ISREG(st.st_mode)) {
      Close();
      return;
    }
    nSize = static_cast<uint64_t>(st.st_size);
  }
  ~LAttachmentFile() { Close(); }
  // A copy would close the same descriptor a second time.
  LAttachmentFile(const LAttachmentFile&) = delete;
  LAttachmentFile& operator=(const LAttachmentFile&) = delete;

  // Something to send: open, locked and not empty.
  bool HasContent() const { return fd >= 0 && nSize > 0; }

  // Fills the buffer as far as the file goes; the bytes read, 0 at the end,
  // -1 on an error.
  int64_t Read(uint8_t* buffer, uint64_t size) {
    // Keeps reading after a short read, because StreamFileBase64 takes a buffer that is not full
    // as the end of the file.
    uint64_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, buffer + got, size - got);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      got += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(got);
  }

 private:
  void Close() {
    if (fd >= 0) ::close(fd);
    // Reset so that the destructor does not close again after the constructor has given up on the
    // file.
    fd = -1;
  }
};

// The bytes as base64 lines of 76 characters, each ended by CR LF.
void EncodeBase64Lines(const void* bytes, uint64_t length, LString& lines) {
  Base64EncodeToString(bytes, length, lines, 0);
  // Complete lines already end in CR LF; a last shorter line does not.
  if (lines.Length() >= 2 && std::strcmp(lines.c_str() + lines.Length() - 2, "\r\n") == 0) return;
  // An empty result stays empty, without a blank line.
  if (!lines.IsEmpty()) lines.Append("\r\n");
}

// How StreamFileBase64 answers a stop request noticed after a piece. With kEndQuietly the caller
// must ask the task itself, as WriteSMTPMessage does after each attachment.
enum class LStopRule {
  kEndQuietly,  // the SMTP form: a stop ends the file early with 0
  kAnswerStop,  // the sendmail form: a stop answers 1
};

// Streams a file as base64 lines. Progress goes from start over span: with
// an interval, at most once per interval; without, after every piece.
LTaskResult StreamFileBase64(LTaskContext& task, LMailOutput& out, const char* path, double start, double span,
                             LStopRule stopRule, uint32_t progressIntervalMs) {
  // A file that cannot be opened or locked, or that is empty, answers kTaskDone with nothing
  // written; the part then has its headers and an empty body.
  LAttachmentFile file(path);
  if (!file.HasContent()) return kTaskDone;
  task.SetProgress(start);
  // A whole number of base64 lines, so that padding and a shorter line can come only from the last
  // block. Another size would put them in the middle of the part.
  uint8_t block[kBase64LineBytes * kBase64LinesPerWrite];
  LString lines;
  uint64_t position = 0;
  uint32_t lastProgress = TaskClockMs();
  for (;;) {
    const int64_t n = file.Read(block, sizeof block);
    if (n <= 0) break;  // the end (a read error ends the part too)
    position += static_cast<uint64_t>(n);
    EncodeBase64Lines(block, static_cast<uint64_t>(n), lines);
    const LTaskResult r = out.Write(task, lines.c_str(), lines.Length(), kPieceBudgetMs);
    if (r != kTaskDone) return r;
    if (task.IsStopRequested()) return stopRule == LStopRule::kAnswerStop ? kTaskStopped : kTaskDone;
    const uint32_t now = TaskClockMs();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF00 to
    // 0x100 it gives 512, which is past the interval of 500.
    if (progressIntervalMs == 0 || now - lastProgress >= progressIntervalMs) {
      lastProgress = now;
      // With start 0.3 and span 0.6, half of the file read gives 0.6. HasContent has already ruled
      // out a size of 0.
      task.SetProgress(start + static_cast<double>(position) * span / static_cast<double>(file.nSize));
    }
    if (static_cast<uint64_t>(n) < sizeof block) break;
  }
  return kTaskDone;
}

// Appends "=XX" for the byte.
void AppendEscape(char* out, uint64_t* length, unsigned char c) {
  // 0xE9 becomes "=E9". There is no bounds check here: the caller must have made sure of three
  // free bytes.
  static const char kHex[] = "0123456789ABCDEF";
  out[(*length)++] = '=';
  out[(*length)++] = kHex[c >> 4];
  out[(*length)++] = kHex[c & 15];
}

// In a Q-encoded word "=" starts an escape, "?" separates the fields and "_" stands for a space,
// so all three are escaped when meant literally. The limit of 33 includes the space, which becomes
// "=20".
bool NeedsEscape(unsigned char c) { return c < 33 || c >= 127 || c == '?' || c == '_' || c == '='; }

// Formats and writes one piece.
template <LFormatValue... A>
LTaskResult WriteFormatted(LTaskContext& task, LMailOutput& out, uint32_t budget, const char* format,
                           const A&... args) {
  LString text;
  FormatString(text, format, args...);
  return out.Write(task, text.c_str(), text.Length(), budget);
}

}  // namespace

// ---- Header pieces ----

void EncodeHeaderWord(char* out, const char* text, uint64_t size) {
  // Printable ASCII is copied unchanged; other text becomes one encoded word, so "Café" gives
  // "=?utf-8?q?Caf=C3=A9?=". Text that does not fit is cut, and the result is still a closed word
  // ended by NUL.
  if (size == 0) return;
  out[0] = '\0';
  if (!text) return;
  bool plain = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (IsControl(*p) || *p >= 128) plain = false;
  if (plain) {
    CopyStringBounded(out, text, size);
    return;
  }
  static const char kOpen[] = "=?utf-8?q?";
  static const char kClose[] = "?=";
  const uint64_t frame = sizeof kOpen - 1 + sizeof kClose - 1;
  // The frame takes 12 characters, so a buffer under 13 bytes gets the empty string instead of a
  // broken word.
  if (size - 1 < frame) return;
  const uint64_t room = size - 1 - (sizeof kClose - 1);  // the word's text ends here
  uint64_t length = sizeof kOpen - 1;
  std::memcpy(out, kOpen, length);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    // A whole character at a time, so a cut never splits one.
    const uint64_t n = SequenceLength(p);
    uint64_t need = 0;
    for (uint64_t i = 0; i < n; ++i) need += NeedsEscape(p[i]) ? 3 : 1;
    // With a buffer of 100 the room is 97. At length 92 an "é" needs 6 more bytes, which makes 98,
    // so the word is closed before it.
    if (length + need > room) break;
    for (uint64_t i = 0; i < n; ++i) {
      if (NeedsEscape(p[i]))
        AppendEscape(out, &length, p[i]);
      else
        out[length++] = static_cast<char>(p[i]);
    }
    p += n;
  }
  std::memcpy(out + length, kClose, sizeof kClose);  // with the NUL
}

void FormatMailDate(char out[kShortTextSize], time_t when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  struct tm t;
  if (!localtime_r(&when, &t)) {
    out[0] = '\0';
    return;
  }
  // The sign is split off first, because dividing a negative offset would give negative minutes as
  // well. An offset of -12600 has the magnitude 12600, that is 3 hours and 30 minutes, and is
  // written "-0330".
  const long offset = t.tm_gmtoff;  // seconds east of UTC
  const long magnitude = offset < 0 ? -offset : offset;
  SNPrintf(out, kShortTextSize, "%s, %.2d %s 20%.2d %.2d:%.2d:%.2d %s%.2d%.2d", kDays[t.tm_wday % 7], t.tm_mday,
           kMonthAbbreviations[t.tm_mon % 12], t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec, offset < 0 ? "-" : "+",
           static_cast<int>(magnitude / 3600), static_cast<int>(magnitude % 3600 / 60));
}

void MakeUniqueBoundary(const char* text, LString& boundary) {
  if (!text) text = "";
  // A boundary that the text does not contain is kept as it is. An empty one is found in every
  // text, so it gets characters below.
  if (boundary.Length() >= kMaxBoundaryLength || !std::strstr(text, boundary.c_str())) return;
  if (!g_bRandomSeeded) SeedRandom();
  // Letters and digits only: every other character would need the boundary
  // quoted, and some may not stand in a boundary at all.
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Shorter than the maximum after the check above, so each round of the outer loop can add at
  // least one character. A round that reaches the maximum without success starts again from here
  // with new random characters.
  const LString original(boundary);
  for (;;) {
    while (boundary.Length() < kMaxBoundaryLength) {
      boundary.AppendChar(kChars[std::rand() % (sizeof kChars - 1)]);
      if (!std::strstr(text, boundary.c_str())) return;
    }
    boundary.AssignString(original);
  }
}

// Case is ignored, so ".PDF" counts as ".pdf". Only the SMTP form asks for the type; the sendmail
// form names application/octet-stream for each attachment.
const char* GetAttachmentContentType(const char* path) {
  char ext[kShortTextSize];
  PathGetExtension(ext, path ? path : "");
  if (strcasecmp(ext, ".wav") == 0) return "audio/wav";
  if (strcasecmp(ext, ".mp3") == 0) return "audio/mpeg";
  if (strcasecmp(ext, ".pdf") == 0) return "application/pdf";
  return "application/octet-stream";
}

// A line break left in the value would end the header line and make the rest a header of its own.
// The text is cut to the buffer before the breaks are taken out.
void CopyHeaderValue(char out[kShortTextSize], const char* text) {
  StrlcpyUTF8(out, text ? text : "", kShortTextSize);
  RemoveChar(out, '\r');
  RemoveChar(out, '\n');
}

// ---- The SMTP form ----

LTaskResult SendBase64Lines(LTaskContext& task, LMailOutput& out, const void* bytes, uint64_t length) {
  // Holds the whole encoded text in memory, unlike the file version, which works block by block.
  LString lines;
  EncodeBase64Lines(bytes, length, lines);
  return out.Write(task, lines.c_str(), lines.Length(), kPieceBudgetMs);
}

LTaskResult SendFileBase64(LTaskContext& task, LMailOutput& out, const char* path, double start, double span) {
  return StreamFileBase64(task, out, path, start, span, LStopRule::kEndQuietly, kProgressIntervalMs);
}

// Writes the body with CR LF line ends and doubles a dot at the start of a line, since SMTP takes
// a line with a single dot as the end of the message and the receiver removes the extra one.
// "a\n.b" goes out as "a", CR LF, "..b".
LTaskResult SendBodyText(LTaskContext& task, LMailOutput& out, const char* text) {
  if (!text) return kTaskDone;
  const char* p = text;
  for (;;) {
    // One line: up to CR LF, or a lone LF or CR.
    uint64_t length = std::strcspn(p, "\r\n");
    // False only for the last line, the one that runs to the NUL.
    const bool ended = p[length] != '\0';
    // Lines longer than the limit go out in pieces.
    while (length > kMailBodyLineMax) {
      uint64_t piece = 0;
      // Cuts after the last space within the limit; the space stays at the end of the piece, so no
      // byte of the text is lost.
      for (uint64_t i = kMailBodyLineMax; i > 0; --i)
        if (p[i - 1] == ' ') {
          piece = i;
          break;
        }
      if (piece == 0) {
        // Without a space the cut moves back until the next piece begins at the start of a UTF-8
        // character. Reading p[piece] is within the line, because the line is longer than the
        // limit.
        piece = kMailBodyLineMax;
        while (piece > 0 && IsContinuationByte(static_cast<unsigned char>(p[piece]))) --piece;
        if (piece == 0) piece = kMailBodyLineMax;  // no character start at all: damaged text
      }
      // Each piece becomes a line of its own, so a dot that comes first only because of the cut
      // must be doubled too.
      LTaskResult r = p[0] == '.' ? out.Write(task, ".", 1, kBodyBudgetMs) : kTaskDone;
      if (r == kTaskDone) r = out.Write(task, p, piece, kBodyBudgetMs);
      if (r == kTaskDone) r = out.Write(task, "\r\n", 2, kBodyBudgetMs);
      if (r != kTaskDone) return r;
      p += piece;
      length -= piece;
    }
    // An empty line in the text is written as a bare CR LF, but nothing is written for the empty
    // rest after a final line break.
    if (length > 0 || ended) {
      if (p[0] == '.') {
        const LTaskResult r = out.Write(task, ".", 1, kBodyBudgetMs);
        if (r != kTaskDone) return r;
      }
      LTaskResult r = out.Write(task, p, length, kBodyBudgetMs);
      if (r == kTaskDone && ended) r = out.Write(task, "\r\n", 2, kBodyBudgetMs);
      if (r != kTaskDone) return r;
    }
    if (!ended) return kTaskDone;
    p += length;
    // CR LF counts as one line break; without this case it would be sent as two and add an empty
    // line.
    p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
  }
}

LTaskResult SendTextPart(LTaskContext& task, LMailOutput& out, const char* body) {
  // The empty line ends the headers. Without attachments this completes the message's own header
  // block; with them it is the header of the first part.
  const LTaskResult r = out.WriteText(task, "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n", kPieceBudgetMs);
  return r != kTaskDone ? r : SendBodyText(task, out, body);
}

LTaskResult WriteSMTPMessage(LTaskContext& task, const LMailMessage& message, LMailOutput& out,
                             const char* envelopeSender) {
  // Writes the headers, the text and then each attachment, with progress running from 0.2 to 0.9.
  // The From line shows the envelope sender, not message.pSender. The line with the single dot
  // that ends SMTP data is not written here.
  task.SetProgress(0.2);
  task.SetStatusText("Sending Message Text", 1);
  char sender[kShortTextSize], recipients[kShortTextSize], subject[kShortTextSize];
  CopyHeaderValue(sender, envelopeSender);
  CopyHeaderValue(recipients, message.pRecipients);
  CopyHeaderValue(subject, message.pSubject);
  char encodedSubject[kEncodedWordSize];
  EncodeHeaderWord(encodedSubject, subject, sizeof encodedSubject);
  char date[kShortTextSize];
  FormatMailDate(date, std::time(nullptr));
  char header[kMailHeaderBlockSize];
  SNPrintf(header, sizeof header,
           "MIME-Version: 1.0\r\nFrom: %s\r\nTo: %s\r\nSubject: %s\r\nDate: %s\r\nX-Mailer: %s %s\r\n", sender,
           recipients, encodedSubject, date, "Pursewell", PW_COMPANY_WEB_HOST);
  LTaskResult r = out.WriteText(task, header, kPieceBudgetMs);
  if (r != kTaskDone) return r;
  if (!message.HasAttachments()) return SendTextPart(task, out, message.pBody);

  LString boundary(kInitialMailBoundary);
  // Only the body needs checking: base64 has no "-", so an attachment's lines cannot look like a
  // boundary line.
  MakeUniqueBoundary(message.pBody, boundary);
  r = WriteFormatted(task, out, kPieceBudgetMs, "Content-Type: %s; boundary=%s\r\n\r\n--%s\r\n", "multipart/mixed",
                     boundary, boundary);
  if (r == kTaskDone) r = SendTextPart(task, out, message.pBody);
  if (r != kTaskDone) return r;
  task.SetProgress(0.3);
  task.SetStatusText("Sending Message Attachment(s)", 1);
  const uint32_t n = message.nAttachmentCount;
  for (uint32_t i = 0; i < n; ++i) {
    const char* path = message.ppAttachments[i] ? message.ppAttachments[i] : "";
    char name[kShortTextSize], encodedName[kEncodedWordSize];
    StrlcpyUTF8(name, PathLastComponent(path), sizeof name);
    // A line break in a file name makes the name an encoded word with "=0D" or "=0A", so it cannot
    // break the header line.
    EncodeHeaderWord(encodedName, name, sizeof encodedName);
    r = WriteFormatted(task, out, kPieceBudgetMs,
                       "\r\n--%s\r\nContent-Type: %s; name=\"%s\"\r\nContent-Transfer-Encoding: "
                       "base64\r\nContent-Disposition: attachment; filename=\"%s\"\r\n\r\n",
                       boundary, GetAttachmentContentType(path), encodedName, encodedName);
    // The attachments share the span of 0.6 evenly, whatever their sizes: the second of three
    // starts at 0.5 and covers 0.2.
    if (r == kTaskDone) r = SendFileBase64(task, out, path, 0.3 + 0.6 * i / n, 0.6 / n);
    if (r != kTaskDone) return r;
    // SendFileBase64 answers kTaskDone on a stop, so it is caught here; otherwise the closing
    // boundary could follow a shortened attachment.
    if (task.IsStopRequested()) return kTaskStopped;
  }
  return WriteFormatted(task, out, kPieceBudgetMs, "\r\n--%s--\r\n", boundary);
}

// ---- The sendmail form ----

LTaskResult WriteBase64Lines(LTaskContext& task, LMailOutput& out, const void* bytes, uint64_t length) {
  return SendBase64Lines(task, out, bytes, length);
}

LTaskResult WriteFileBase64(LTaskContext& task, LMailOutput& out, const char* path, double start, double span) {
  // The interval of 0 reports progress after each block, and a stop comes back as kTaskStopped, so
  // the caller needs no check of its own.
  return StreamFileBase64(task, out, path, start, span, LStopRule::kAnswerStop, 0);
}

LTaskResult WriteSendmailMessage(LTaskContext& task, const LMailMessage& message, LMailOutput& out) {
  // Lines written here end in a plain LF, as the tool expects on its standard input. Dots are not
  // doubled, because the tool is run with -oi and does not take a single dot as the end.
  char sender[kShortTextSize], recipients[kShortTextSize], subject[kShortTextSize];
  CopyHeaderValue(sender, message.pSender);
  CopyHeaderValue(recipients, message.pRecipients);
  CopyHeaderValue(subject, message.pSubject);
  const char* body = message.pBody ? message.pBody : "";
  LTaskResult r = WriteFormatted(task, out, kPieceBudgetMs, "Mime-Version: 1.0\nFrom: %s\nTo: %s\nSubject: %s\n",
                                 sender, recipients, subject);
  if (r != kTaskDone) return r;
  char boundary[kShortTextSize] = "";
  // Tries the initial boundary with the suffixes 0, 1, 2 and so on, and takes the first that the
  // body does not contain; nothing random is involved, unlike in the SMTP form.
  for (int k = 0; k < kSendmailBoundaryVariants; ++k) {
    SNPrintf(boundary, sizeof boundary, "%s%d", kInitialMailBoundary, k);
    if (!std::strstr(body, boundary)) break;
  }
  const bool multipart = message.HasAttachments();
  if (multipart) {
    r = WriteFormatted(task, out, kPieceBudgetMs, "Content-Type: multipart/mixed; boundary=%s\n\n--%s\n", boundary,
                       boundary);
    if (r != kTaskDone) return r;
  }
  r = out.WriteText(task, "Content-Type: text/plain; charset=\"utf-8\"\n\n", kPieceBudgetMs);
  if (r == kTaskDone) r = out.WriteText(task, body, kBodyBudgetMs);
  // Without attachments the message ends with the body, and no boundary has been written.
  if (r != kTaskDone || !multipart) return r;
  const uint32_t n = message.nAttachmentCount;
  for (uint32_t i = 0; i < n; ++i) {
    const char* path = message.ppAttachments[i] ? message.ppAttachments[i] : "";
    char name[kShortTextSize];
    CopyHeaderValue(name, PathLastComponent(path));
    r = WriteFormatted(task, out, kPieceBudgetMs,
                       "\n--%s\nContent-Type: application/octet-stream; name=\"%s\"\nContent-Transfer-Encoding: "
                       "base64\nContent-Disposition: attachment; filename=\"%s\"\n\n",
                       boundary, name, name);
    if (r == kTaskDone) r = WriteFileBase64(task, out, path, 0.3 + 0.6 * i / n, 0.6 / n);
    if (r != kTaskDone) return r;
  }
  // The two dashes after the boundary mark the end of the last part.
  return WriteFormatted(task, out, kPieceBudgetMs, "\n--%s--\n", boundary);
}
