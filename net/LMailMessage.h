// The program's e-mail messages, written by the program itself in two forms:
//
//   the SMTP form, written onto a connection after the DATA command: CR LF
//   line ends, the subject as an encoded word, a Date and an X-Mailer header,
//   body lines of at most 700 characters with the SMTP transparency rule
//   (a line that begins with '.' gets one more in front);
//
//   the sendmail form, written into the standard input of the sendmail tool:
//   LF line ends and a plain header.
//
// Both carry one UTF-8 text part and any number of files as base64
// attachments in a multipart/mixed message. Files are streamed in 57-byte
// blocks, one base64 line each; a message is never built whole in memory.
//
// Every writer answers kTaskDone, kTaskStopped or kTaskFailed (the first
// failing write ends the message with its status).
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// Header values (sender, recipients, subject) are cut to this many bytes.
constexpr uint64_t kMailHeaderValueMax = kShortTextSize - 1;
// Size of the buffers of encoded words and attachment names.
constexpr uint64_t kEncodedWordSize = 780;
// The header block of the SMTP form holds at most this many bytes less one.
constexpr uint64_t kMailHeaderBlockSize = 2048;
// Longest body line of the SMTP form, without its CR LF.
constexpr uint64_t kMailBodyLineMax = 700;
// Bytes of a file that make one base64 line of 76 characters.
constexpr uint64_t kBase64LineBytes = 57;
// The boundary a multipart message starts from.
constexpr const char* kInitialMailBoundary = "gc0p4Jq0M2Yt08jU534c";

// What a message holds. Texts are the caller's and stay alive while the
// message is written; the attachment list may be null.
struct LMailMessage {
  const char* pRecipients = "";  // addresses separated by commas
  const char* pSender = "";      // address
  const char* pSubject = "";
  const char* pBody = "";                      // UTF-8 text
  const char* const* ppAttachments = nullptr;  // file paths
  uint32_t nAttachmentCount = 0;

  bool HasAttachments() const { return ppAttachments && nAttachmentCount > 0; }
};

// Where a message is written: an SMTP connection or the sendmail tool's
// standard input.
class LMailOutput {
 public:
  // Writes every byte within the budget: kTaskDone, kTaskStopped or
  // kTaskFailed.
  virtual LTaskResult Write(LTaskContext& task, const void* bytes, uint64_t length, uint32_t budget) = 0;
  LTaskResult WriteText(LTaskContext& task, const char* text, uint32_t budget) {
    return Write(task, text, StringLength(text), budget);
  }

 protected:
  ~LMailOutput() = default;
};

// ---- Header pieces ----

// The header form of a text into out (size bytes with the NUL). A text of
// plain printable ASCII is copied; any other becomes one RFC 2047 word,
// "=?utf-8?q?...?=", in which blanks, control characters, bytes of 128 or
// more and '?', '_' and '=' are "=XX" with upper-case digits. A text too
// long for the buffer is cut before a whole character, and the word is
// always closed.
void EncodeHeaderWord(char* out, const char* text, uint64_t size);

// The Date header's value for the time, in the local zone:
// "Tue, 04 Mar 2025 09:05:00 +0100".
void FormatMailDate(char out[kShortTextSize], time_t when);

// Makes the boundary unique against the message text: a boundary of 70 or
// more characters, or one that does not occur in the text, stays. Otherwise
// random letters and digits are appended one at a time until it no longer
// occurs; at 70 characters it starts again from the original.
void MakeUniqueBoundary(const char* text, LString& boundary);

// The content type of an attachment by its extension, any case: ".wav"
// "audio/wav", ".mp3" "audio/mpeg", ".pdf" "application/pdf", anything else
// "application/octet-stream".
const char* GetAttachmentContentType(const char* path);

// A header value: cut to 259 bytes before an incomplete UTF-8 character,
// every CR and LF removed.
void CopyHeaderValue(char out[kShortTextSize], const char* text);

// ---- The SMTP form ----

// The whole message in the SMTP form (the caller has had the reply 354 to DATA
// and sends the terminator afterwards). envelopeSender is the address given in
// MAIL FROM. A stop seen after an attachment answers kTaskStopped.
LTaskResult WriteSMTPMessage(LTaskContext& task, const LMailMessage& message, LMailOutput& out,
                             const char* envelopeSender);

// The text part: its Content-Type header and the body text.
LTaskResult SendTextPart(LTaskContext& task, LMailOutput& out, const char* body);
// The body text: every line ends in CR LF (a lone LF or CR ends a line
// too); a line longer than 700 characters is broken after its last blank
// within the first 700, or after 700 characters (never inside a UTF-8
// character); a line that begins with '.' gets one more. The last line
// goes without a line end.
LTaskResult SendBodyText(LTaskContext& task, LMailOutput& out, const char* text);
// The bytes as base64, one 76-character line per 57 bytes, each ended by
// CR LF.
LTaskResult SendBase64Lines(LTaskContext& task, LMailOutput& out, const void* bytes, uint64_t length);
// A file's content as base64 lines under a shared lock. A file that cannot be
// opened or locked, or is empty, sends nothing (kTaskDone). A stop ends the
// file early with 0. Progress from start over span, at most twice a second.
LTaskResult SendFileBase64(LTaskContext& task, LMailOutput& out, const char* path, double start, double span);

// ---- The sendmail form ----

// The whole message in the sendmail form.
LTaskResult WriteSendmailMessage(LTaskContext& task, const LMailMessage& message, LMailOutput& out);
// A file as base64 lines ended by CR LF; a stop answers kTaskStopped. A file
// that cannot be opened or locked, or is empty, writes nothing (kTaskDone).
LTaskResult WriteFileBase64(LTaskContext& task, LMailOutput& out, const char* path, double start, double span);
LTaskResult WriteBase64Lines(LTaskContext& task, LMailOutput& out, const void* bytes, uint64_t length);
