// The parts of an e-mail message: encoded header words, the date, the MIME
// boundary and the body's lines.
#include "net/LMailMessage.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/LCodecs.h"
#include "foundation/LContainers.h"
#include "tests/net/MailTestSupport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::MemoryMailOutput;

// The size counts the terminating zero, so size 4 leaves room for three characters.
std::string Encoded(const std::string& text, uint64_t size = kEncodedWordSize) {
  std::vector<char> out(size);
  EncodeHeaderWord(out.data(), text.c_str(), size);
  return out.data();
}

// EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
// value.
std::string Body(const std::string& text) {
  RecordingContext task;
  MemoryMailOutput out;
  EXPECT_EQ(SendBodyText(task, out, text.c_str()), kTaskDone);
  return out.text;
}

// The lines of a text cut at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  // What follows the last CR LF is kept as a line too, even when empty: "a\r\nb\r\n" gives "a",
  // "b" and "". Callers use that empty last entry to see that the text ended in a line break.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

// The tests pass the encoded text with its CR LF still inside, so this relies on the decoder
// skipping line breaks. The string is built from the returned length because the bytes may include
// zeros.
std::string Decoded(const std::string& base64) {
  LDataBuffer buffer;
  const uint64_t n = Base64Decode(base64.data(), base64.size(), buffer);
  return std::string(reinterpret_cast<const char*>(buffer.pData), n);
}

// In a Q word an underscore stands for a space, and "=" and "?" are part of its syntax, so all
// three are escaped when they occur in the text. Text that needs no escape stays without the
// wrapper.
TEST(EncodeHeaderWord, PlainTextStaysAndOtherTextBecomesOneQWord) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Monthly Report", "Monthly Report"},
      {"", ""},
      {"Caf\xC3\xA9 au lait_x=1?", "=?utf-8?q?Caf=C3=A9=20au=20lait=5Fx=3D1=3F?="},
      // Control characters never go into a header as they are.
      {"a\tb", "=?utf-8?q?a=09b?="},
      {"\xE2\x82\xAC", "=?utf-8?q?=E2=82=AC?="},
  };
  for (const auto& c : cases) EXPECT_EQ(Encoded(c.text), c.expected) << c.text;
}

TEST(EncodeHeaderWord, ALongTextIsCutBeforeAWholeCharacterAndTheWordClosed) {
  // The wrapper takes 12 characters and the zero one, which leaves 7 of the 20. One character of
  // six fits; a second would need 25.
  EXPECT_EQ(Encoded("\xC3\xA9\xC3\xA9\xC3\xA9", 20), "=?utf-8?q?=C3=A9?=");
  std::string subject;
  for (int i = 0; i < 129; ++i) subject += "\xD0\x9F";  // 258 bytes, six escapes each
  const std::string word = Encoded(subject);
  EXPECT_LE(word.size(), kEncodedWordSize - 1);
  // The last eight characters are one whole two-byte character and the closing "?=", so the cut
  // split neither.
  EXPECT_EQ(word.substr(word.size() - 8), "=D0=9F?=");
  // Plain text has no wrapper to close and is simply cut at size minus one.
  EXPECT_EQ(Encoded("abcdef", 4), "abc");
}

// The sign in a POSIX TZ value runs the other way from the one in the mail header: it tells what
// to add to local time to get UTC, so "-13:45" lies east of Greenwich. There 22:13:20 plus 13:45
// passes midnight, and the weekday and the day have to move on as well.
TEST(FormatMailDate, NamesTheDayMonthAndZoneOffset) {
  const time_t when = 1700000000;  // Tue, 14 Nov 2023 22:13:20 UTC
  const struct {
    const char* zone;
    const char* expected;
  } cases[] = {
      {"UTC0", "Tue, 14 Nov 2023 22:13:20 +0000"},
      {"<-0530>5:30", "Tue, 14 Nov 2023 16:43:20 -0530"},
      {"<+0100>-1", "Tue, 14 Nov 2023 23:13:20 +0100"},
      {"<+1345>-13:45", "Wed, 15 Nov 2023 11:58:20 +1345"},
  };
  for (const auto& c : cases) {
    pwtest::ScopedEnv env;
    env.Set("TZ", c.zone);
    char out[kShortTextSize];
    FormatMailDate(out, when);
    EXPECT_STREQ(out, c.expected) << c.zone;
  }
}

TEST(MakeUniqueBoundary, KeepsAnUnusedBoundaryAndLengthensAUsedOneWithLettersAndDigits) {
  LString boundary(kInitialMailBoundary);
  MakeUniqueBoundary("A body without it", boundary);
  EXPECT_STREQ(boundary.c_str(), kInitialMailBoundary);

  // The body holds the boundary followed by every character it could get.
  std::string body;
  // With all 62 one-character extensions in the body, a single added character cannot be enough,
  // so the result has at least 22 characters after a start of 20. The upper bound of 70 is the
  // MIME limit for a boundary.
  const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (char c : chars) body += std::string(kInitialMailBoundary) + c + "\n";
  // The checks ask for prefix, length and alphabet and not for a certain text, so the added
  // characters may differ from round to round.
  for (int round = 0; round < 20; ++round) {
    // Without this reset the later rounds would start from a boundary that is already unused and
    // test nothing.
    boundary.Assign(kInitialMailBoundary);
    MakeUniqueBoundary(body.c_str(), boundary);
    const std::string b = boundary.c_str();
    EXPECT_EQ(b.compare(0, 20, kInitialMailBoundary), 0);
    EXPECT_GT(b.size(), 21u);
    EXPECT_LT(b.size(), 71u);
    EXPECT_EQ(body.find(b), std::string::npos);
    EXPECT_EQ(b.find_first_not_of(chars), std::string::npos) << b;
  }
}

// SMTP ends a message at a line with a single dot, and the receiver takes one leading dot off
// other lines, hence the doubling. Lines are cut at 700 bytes, and a dot that lands at the start
// of a line through such a cut is doubled too. In the last case the text has 706 bytes, so the
// break moves back to just behind the space at byte 696 and the word stays whole.
TEST(SendBodyText, EndsLinesInCRLFDoublesLeadingDotsAndBreaksLongLines) {
  const std::string x700(700, 'x');
  const struct {
    std::string text, expected;
  } cases[] = {
      {"Hello\r\n.\r\nEnd", "Hello\r\n..\r\nEnd"},
      {".start\r\n", "..start\r\n"},
      {"", ""},
      // A lone LF or CR ends a line too: no server sees a bare line feed.
      {"a\nb\rc\n.\n", "a\r\nb\r\nc\r\n..\r\n"},
      {std::string(1500, 'x'), x700 + "\r\n" + x700 + "\r\n" + std::string(100, 'x')},
      {x700 + ".abc", x700 + "\r\n..abc"},
      {std::string(695, 'y') + " zzzzzzzzzz", std::string(695, 'y') + " \r\nzzzzzzzzzz"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.expected) << c.text.substr(0, 20);
}

TEST(SendBodyText, NeverBreaksInsideACharacter) {
  // The single "a" shifts the two-byte characters, so that byte 700 is the first half of one. The
  // line has to end at 699 bytes (1 + 349 * 2), and the other 102 go to the second line.
  std::string text = "a";
  for (int i = 0; i < 400; ++i) text += "\xC3\xA9";
  const std::vector<std::string> lines = Lines(Body(text));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 699u);
  EXPECT_EQ(lines[0] + lines[1], text);
}

// Three bytes make four characters, so 57 bytes fill 76. Byte 58 starts a line of its own with
// four characters, two of them padding. 114 bytes give two full lines and no empty third one.
TEST(SendBase64Lines, MakesOneLineOf76CharactersPer57Bytes) {
  RecordingContext task;
  const struct {
    size_t bytes;
    std::vector<size_t> lines;
  } cases[] = {{57, {76}}, {58, {76, 4}}, {1, {4}}, {114, {76, 76}}};
  for (const auto& c : cases) {
    MemoryMailOutput out;
    const std::string data = pwtest::PatternBytes(c.bytes);
    ASSERT_EQ(SendBase64Lines(task, out, data.data(), data.size()), kTaskDone);
    std::vector<std::string> lines = Lines(out.text);
    ASSERT_EQ(lines.back(), "");  // every line ends in CR LF
    lines.pop_back();
    ASSERT_EQ(lines.size(), c.lines.size()) << c.bytes;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), c.lines[i]);
    EXPECT_EQ(Decoded(out.text), data);
  }
  MemoryMailOutput out;
  const std::string data = pwtest::PatternBytes(58);
  SendBase64Lines(task, out, data.data(), data.size());
  // One byte left over encodes as two characters and two padding signs.
  EXPECT_EQ(Lines(out.text)[1].substr(2), "==");
}

TEST(SendFileBase64, StreamsTheFileAndSkipsMissingOrEmptyOnes) {
  const std::string folder = pwtest::MakeTempDir("attach");
  // 300000 is not a multiple of 57: 5263 full lines leave 9 bytes, which make a last line of 12
  // characters. Decoding the whole text also shows that no padding got into the middle of the
  // stream.
  for (size_t size : {size_t{57}, size_t{58}, size_t{300000}}) {
    const std::string path = folder + "/f" + std::to_string(size);
    const std::string data = pwtest::PatternBytes(size);
    ASSERT_TRUE(pwtest::WriteFileText(path, data));
    RecordingContext task;
    MemoryMailOutput out;
    ASSERT_EQ(SendFileBase64(task, out, path.c_str(), 0.3, 0.6), kTaskDone);
    EXPECT_EQ(Decoded(out.text), data);
    for (const std::string& line : Lines(out.text)) EXPECT_LE(line.size(), 76u);
    ASSERT_FALSE(task.progress.empty());
    EXPECT_DOUBLE_EQ(task.progress.front(), 0.3);
  }
  ASSERT_TRUE(pwtest::WriteFileText(folder + "/empty", ""));
  // A file that is gone or empty does not fail the mail: the answer is still kTaskDone and nothing
  // is written.
  for (const std::string& path : {folder + "/empty", folder + "/missing"}) {
    RecordingContext task;
    MemoryMailOutput out;
    EXPECT_EQ(SendFileBase64(task, out, path.c_str(), 0.3, 0.6), kTaskDone);
    EXPECT_EQ(out.text, "");
  }
}

// The extension decides, whatever its case. An unknown one and a name without a dot both get the
// general binary type.
TEST(GetAttachmentContentType, KnowsSoundAndPdfFilesInAnyCase) {
  EXPECT_STREQ(GetAttachmentContentType("/a/b/Song.WAV"), "audio/wav");
  EXPECT_STREQ(GetAttachmentContentType("x.mp3"), "audio/mpeg");
  EXPECT_STREQ(GetAttachmentContentType("/tmp/Report.Pdf"), "application/pdf");
  EXPECT_STREQ(GetAttachmentContentType("notes.txt"), "application/octet-stream");
  EXPECT_STREQ(GetAttachmentContentType("noextension"), "application/octet-stream");
}

// The From line comes from the last argument, as the message sets no sender here. Without
// attachments the text part follows directly, with no multipart header, and the empty line ends
// the header block. The date is that of the run, so just its label is compared.
TEST(WriteSMTPMessage, WritesTheHeaderBlockAndAPlainTextPart) {
  LMailMessage message;
  message.pRecipients = "ann@example.com, bob@example.com";
  message.pSubject = "Report\r\nBcc: evil@example.com";
  message.pBody = "Line one\r\n.\r\nLine three";
  RecordingContext task;
  MemoryMailOutput out;
  ASSERT_EQ(WriteSMTPMessage(task, message, out, "me@example.com"), kTaskDone);
  const std::vector<std::string> lines = Lines(out.text);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "MIME-Version: 1.0");
  EXPECT_EQ(lines[1], "From: me@example.com");
  EXPECT_EQ(lines[2], "To: ann@example.com, bob@example.com");
  // The line break in the subject is gone: no header of its own.
  EXPECT_EQ(lines[3], "Subject: ReportBcc: evil@example.com");
  EXPECT_EQ(lines[4].compare(0, 6, "Date: "), 0);
  EXPECT_EQ(lines[5], "X-Mailer: Pursewell www.qxvsoftware.com");
  EXPECT_EQ(lines[6], "Content-Type: text/plain; charset=\"utf-8\"");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "Line one");
  EXPECT_EQ(lines[9], "..");
  EXPECT_EQ(lines[10], "Line three");
  EXPECT_EQ(task.status.front(), std::make_pair(std::string("Sending Message Text"), 1));
}

TEST(WriteSMTPMessage, AStopDuringAnAttachmentEndsTheMessageWithoutItsEnd) {
  const std::string path = pwtest::MakeTempDir("stop") + "/big.bin";
  ASSERT_TRUE(pwtest::WriteFileText(path, pwtest::PatternBytes(400000)));
  const char* files[] = {path.c_str()};
  LMailMessage message;
  message.pRecipients = "ann@example.com";
  message.pSubject = "Big";
  message.ppAttachments = files;
  message.nAttachmentCount = 1;
  pwtest::StopAtProgressContext task;
  task.dStopAt = 0.3;
  MemoryMailOutput out;
  EXPECT_EQ(WriteSMTPMessage(task, message, out, "me@example.com"), kTaskStopped);
  // The closing boundary line ends in "--" and CR LF. The search starts four characters before the
  // end, so it looks at just that spot.
  EXPECT_EQ(out.text.find("--\r\n", out.text.size() - 4), std::string::npos);
  // The whole file would take 533336 characters in base64, so a shorter text shows that the
  // writing broke off partway.
  EXPECT_LT(out.text.size(), 400000u);
}

// Line breaks are removed from the sender and the file name, so neither can start a header line of
// its own. Unlike the SMTP form, the subject goes out as raw UTF-8 and the lines end in LF; the
// base64 line alone keeps its CR LF.
TEST(WriteSendmailMessage, WritesThePlainFormWithLineFeeds) {
  const std::string folder = pwtest::MakeTempDir("sendmail");
  const std::string path = folder + "/a\nb.bin";
  ASSERT_TRUE(pwtest::WriteFileText(path, "abc"));
  const char* files[] = {path.c_str()};
  LMailMessage message;
  message.pRecipients = "ann@example.com";
  message.pSender = "me@example.com\r\nBcc: x@example.com";
  message.pSubject = "Caf\xC3\xA9";
  message.pBody = "Body";
  message.ppAttachments = files;
  message.nAttachmentCount = 1;
  RecordingContext task;
  MemoryMailOutput out;
  ASSERT_EQ(WriteSendmailMessage(task, message, out), kTaskDone);
  EXPECT_EQ(out.text,
            "Mime-Version: 1.0\nFrom: me@example.comBcc: x@example.com\nTo: ann@example.com\nSubject: Caf\xC3\xA9\n"
            "Content-Type: multipart/mixed; boundary=gc0p4Jq0M2Yt08jU534c0\n\n--gc0p4Jq0M2Yt08jU534c0\n"
            "Content-Type: text/plain; charset=\"utf-8\"\n\nBody\n--gc0p4Jq0M2Yt08jU534c0\n"
            "Content-Type: application/octet-stream; name=\"ab.bin\"\nContent-Transfer-Encoding: base64\n"
            "Content-Disposition: attachment; filename=\"ab.bin\"\n\nYWJj\r\n\n--gc0p4Jq0M2Yt08jU534c0--\n");

  // Without attachments: no multipart; a body holding the first boundaries
  // moves the boundary on.
  message.nAttachmentCount = 0;
  // The body holds the boundaries ending in 0 and in 1, so the search stops at the one ending in
  // 2. Here the last character counts up and the length stays the same.
  message.pBody = "x gc0p4Jq0M2Yt08jU534c0 gc0p4Jq0M2Yt08jU534c1";
  out.text.clear();
  ASSERT_EQ(WriteSendmailMessage(task, message, out), kTaskDone);
  EXPECT_EQ(out.text.find("multipart"), std::string::npos);
  // The attachment list was still set during the previous call; the count alone decides whether
  // the message becomes multipart.
  message.nAttachmentCount = 1;
  out.text.clear();
  ASSERT_EQ(WriteSendmailMessage(task, message, out), kTaskDone);
  EXPECT_NE(out.text.find("boundary=gc0p4Jq0M2Yt08jU534c2\n"), std::string::npos);
}

TEST(WriteSendmailMessage, AStopDuringAnAttachmentAnswersStopped) {
  const std::string path = pwtest::MakeTempDir("stop") + "/big.bin";
  ASSERT_TRUE(pwtest::WriteFileText(path, pwtest::PatternBytes(400000)));
  const char* files[] = {path.c_str()};
  LMailMessage message;
  message.pRecipients = "ann@example.com";
  message.ppAttachments = files;
  message.nAttachmentCount = 1;
  pwtest::StopAtProgressContext task;
  task.dStopAt = 0.31;
  MemoryMailOutput out;
  EXPECT_EQ(WriteSendmailMessage(task, message, out), kTaskStopped);
}

TEST(WriteSMTPMessage, AFailedWriteEndsTheMessageWithItsStatus) {
  LMailMessage message;
  message.pRecipients = "ann@example.com";
  message.pBody = "a\r\nb\r\nc";
  // The write that fails moves on by one in each round, starting with the very first. Wherever it
  // falls, its status has to come back as the result of the whole message.
  for (int writes = 0; writes < 4; ++writes) {
    RecordingContext task;
    MemoryMailOutput out;
    out.nFailAfterWrites = writes;
    EXPECT_EQ(WriteSMTPMessage(task, message, out, "me@example.com"), kTaskFailed) << writes;
  }
}

}  // namespace
