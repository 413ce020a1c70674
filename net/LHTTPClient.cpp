// The minimal HTTP/1.0 client: GET into a file or a buffer, and the form
// POST (LHTTPClient.h).
#include "net/LHTTPClient.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LString.h"
#include "foundation/LSystemUtils.h"
#include "net/LNetAddress.h"
#include "net/LSocket.h"
#include "net/LSocketConnection.h"

namespace {

// Time limits of a download.
constexpr uint32_t kDownloadConnectMs = 60000;
constexpr uint32_t kDownloadRequestMs = 33194;
constexpr uint32_t kDownloadStatusLineMs = 180000;  // servers that generate the file first
constexpr uint32_t kDownloadReceiveMs = 60000;
// Time limits of a buffer GET.
constexpr uint32_t kBufferTLSConnectMs = 22000;
constexpr uint32_t kBufferRequestExtraMs = 15025;

constexpr uint64_t kBodyPieceSize = 8192;
// Unknown content length, for the progress step.
constexpr uint64_t kUnknownLengthSteps = 4294967295ULL;

// What a request goes to: the host text (with its port) and the path.
struct LHTTPTarget {
  bool bTLS = false;
  char szHost[kShortTextSize] = "";
  char szPath[kMaxURLPathLength + 1] = "";
};

// A request target is sent as it stands: a blank or a control character in
// it would change the request line or add header lines.
bool IsValidRequestPath(const char* path) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p)
    if (*p <= 0x20 || *p == 0x7F) return false;
  return true;
}

// Splits and checks the URL; false when it must not be requested.
bool ParseTarget(const char* url, bool alwaysTLS, LHTTPTarget* target) {
  if (!url) return false;
  const char* sep = std::strstr(url, "://");
  const size_t n = sep ? static_cast<size_t>(sep - url) : 0;
  // A scheme stands before the first '/'.
  if (sep && std::strcspn(url, "/") > n) {
    if (n == 5 && strncasecmp(url, "https", 5) == 0) {
      target->bTLS = true;
    } else if (!(n == 4 && strncasecmp(url, "http", 4) == 0)) {
      return false;
    }
  }
  if (alwaysTLS) target->bTLS = true;
  if (SplitURL(url, target->szHost, target->szPath, sizeof target->szPath) > kMaxURLPathLength) return false;
  if (!target->szPath[0]) CopyStringBounded(target->szPath, "/", sizeof target->szPath);
  return IsValidHostText(target->szHost) && IsValidRequestPath(target->szPath);
}

// The connection a request goes over: a bare descriptor, or a TLS
// connection. Either is closed when the stream goes.
class LHTTPStream {
 public:
  int nSocket = -1;
  LSocketConnection connection;
  bool bTLS = false;

  explicit LHTTPStream(bool tls) : bTLS(tls) {}
  ~LHTTPStream() { CloseSocket(&nSocket); }

  LTaskResult Connect(LTaskContext& task, const char* hostText, uint32_t budget) {
    return bTLS ? ConnectTLS(task, connection, hostText, budget) : SocketConnect(task, &nSocket, hostText, budget);
  }
  LTaskResult Send(LTaskContext& task, const LString& bytes, uint32_t budget) {
    return bTLS ? connection.Send(task, bytes.c_str(), bytes.Length(), budget)
                : SocketSendAll(task, nSocket, bytes.c_str(), bytes.Length(), budget);
  }
  LTaskResult ReadLine(LTaskContext& task, LFormatBuffer& line, uint32_t budget) {
    return bTLS ? connection.ReadHeaderLineFixed(task, line, budget)
                : ReadHTTPHeaderLineFixedPlain(task, nSocket, line, budget);
  }
  LTaskResult ReceiveExact(LTaskContext& task, void* buffer, uint64_t size, uint64_t* length, uint32_t budget) {
    return bTLS ? connection.ReceiveExact(task, buffer, size, length, budget)
                : SocketReceiveExact(task, nSocket, buffer, size, length, budget);
  }
};

void FormatGetRequest(LString& out, const LHTTPTarget& target) {
  FormatString(out, "GET %s HTTP/1.0\r\nHost: %s\r\n\r\n", target.szPath, target.szHost);
}

// The value of a Content-Length header: decimal digits and nothing else
// (trailing blanks aside). False for a negative, empty or other value.
bool ParseContentLength(const char* text, uint64_t* value) {
  const char* p = text;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (v > (UINT64_MAX - 9) / 10) return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (p == text) return false;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return false;
  *value = v;
  return true;
}

// The value of a Content-Length header line, whose name may come in any
// letter case, with or without blanks after the colon. False when the line
// is another header.
bool IsContentLengthHeader(const char* line, const char** value) {
  static constexpr char kName[] = "Content-Length:";
  constexpr size_t kNameLength = sizeof kName - 1;
  if (strncasecmp(line, kName, kNameLength) != 0) return false;
  const char* p = line + kNameLength;
  while (*p == ' ' || *p == '\t') ++p;
  *value = p;
  return true;
}

// Reads the status line, headers and body of a GET into the file.
LTaskResult HTTPGetToFile(LTaskContext& task, LHTTPStream& stream, const LHTTPTarget& target, const char* path,
                          uint64_t maxBytes) {
  LString request;
  FormatGetRequest(request, target);
  LTaskResult r = stream.Send(task, request, kDownloadRequestMs);
  if (r != kTaskDone) return r;

  char statusLine[kShortTextSize];
  LFormatBuffer status{statusLine, 0, kShortTextSize - 1};
  r = stream.ReadLine(task, status, kDownloadStatusLineMs);
  if (r != kTaskDone) return r;
  if (strncasecmp(statusLine, "HTTP", 4) != 0) return kTaskFailed;
  char codeText[4] = "";
  if (status.nLength > 9) CopyStringBounded(codeText, statusLine + 9, sizeof codeText);
  const int code = std::atoi(codeText);
  if (code < 200 || code > 299) return kTaskFailed;

  // The body goes into a new file beside the target, which takes the
  // target's place only when the whole body is in it.
  LReplacementFile file;
  if (!file.Create(path)) return kTaskFailed;
  auto finish = [&file] { return file.Commit() ? kTaskDone : kTaskFailed; };

  bool lengthKnown = false;
  uint64_t length = 0;
  for (;;) {
    char headerLine[kShortTextSize];
    LFormatBuffer header{headerLine, 0, kShortTextSize - 1};
    r = stream.ReadLine(task, header, kDownloadReceiveMs);
    // A reply cut off inside its headers is no reply.
    if (r != kTaskDone) return r;
    if (header.nLength == 0) break;
    const char* value = nullptr;
    if (IsContentLengthHeader(headerLine, &value)) {
      if (!ParseContentLength(value, &length)) return kTaskFailed;
      lengthKnown = true;
    }
  }
  if (lengthKnown && length > maxBytes) return kTaskFailed;
  if (lengthKnown && length == 0) return finish();

  const double step = 1.0 / static_cast<double>((lengthKnown ? length : kUnknownLengthSteps) / kBodyPieceSize + 1);
  double progress = 0.0;
  uint64_t remaining = length;
  uint64_t total = 0;
  char piece[kBodyPieceSize];
  for (;;) {
    if (task.IsStopRequested()) return kTaskStopped;
    const uint64_t want = lengthKnown && remaining < kBodyPieceSize ? remaining : kBodyPieceSize;
    uint64_t got = 0;
    r = stream.ReceiveExact(task, piece, want, &got, kDownloadReceiveMs);
    // Without a length, the server's close ends the body.
    const bool last = r == kTaskFailed && !lengthKnown;
    if (r != kTaskDone && !last) return r;
    total += got;
    if (total > maxBytes) return kTaskFailed;
    if (!WriteAllToFd(file.fd, piece, got)) return kTaskFailed;
    progress += step;
    task.SetProgress(progress);
    if (last) return finish();
    if (lengthKnown) {
      remaining -= got;
      if (remaining == 0) return finish();
    }
  }
}

// Sends the GET and reads the raw reply into the buffer.
LTaskResult HTTPGetRaw(LTaskContext& task, LHTTPStream& stream, const LHTTPTarget& target, char* buffer, uint64_t size,
                       uint32_t budget) {
  LString request;
  FormatGetRequest(request, target);
  const uint32_t sendBudget =
      budget >= kWaitForever - kBufferRequestExtraMs ? kWaitForever : budget + kBufferRequestExtraMs;
  LTaskResult r = stream.Send(task, request, sendBudget);
  if (r != kTaskDone) return r;
  uint64_t got = 0;
  // The server's close (or the budget) ends the reply; neither is an error.
  r = stream.ReceiveExact(task, buffer, size - 1, &got, budget);
  buffer[got] = '\0';
  return r == kTaskStopped ? kTaskStopped : kTaskDone;
}

LTaskResult GetToBuffer(LTaskContext& task, const char* url, bool alwaysTLS, char* buffer, uint64_t size,
                        uint32_t budget) {
  if (!buffer || size == 0) return kTaskFailed;
  buffer[0] = '\0';
  LHTTPTarget target;
  if (!ParseTarget(url, alwaysTLS, &target)) return kTaskFailed;
  LHTTPStream stream(target.bTLS);
  LTaskResult r = stream.Connect(task, target.szHost, target.bTLS ? kBufferTLSConnectMs : budget);
  if (r != kTaskDone) return r;
  return HTTPGetRaw(task, stream, target, buffer, size, budget);
}

}  // namespace

LTaskResult DownloadURLToFile(LTaskContext& task, const char* url, const char* path, uint64_t maxBytes) {
  LHTTPTarget target;
  if (!path || !*path || !ParseTarget(url, false, &target)) return kTaskFailed;
  LHTTPStream stream(target.bTLS);
  LTaskResult r = stream.Connect(task, target.szHost, kDownloadConnectMs);
  if (r != kTaskDone) return r;
  return HTTPGetToFile(task, stream, target, path, maxBytes);
}

LTaskResult HTTPGetToBuffer(LTaskContext& task, const char* url, char* buffer, uint64_t size, uint32_t budget) {
  return GetToBuffer(task, url, false, buffer, size, budget);
}

LTaskResult HTTPSGetToBuffer(LTaskContext& task, const char* url, char* buffer, uint64_t size, uint32_t budget) {
  return GetToBuffer(task, url, true, buffer, size, budget);
}

LTaskResult SocketHTTPPostForm(LTaskContext& task, int fd, const char* hostText, const char* path, const char* body,
                               uint32_t budget) {
  if (fd == -1) return kTaskDone;
  if (!path || !*path) path = "/";
  if (!IsValidHostText(hostText) || !IsValidRequestPath(path)) return kTaskFailed;
  if (!body) body = "";
  const uint64_t bodyLength = std::strlen(body);
  LString head;
  FormatString(head,
               "POST %s HTTP/1.0\r\nHost: %s\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: %llu\r\n\r\n",
               path, hostText, static_cast<unsigned long long>(bodyLength));
  LTaskResult r = SocketSendAll(task, fd, head.c_str(), head.Length(), budget);
  if (r != kTaskDone) return r;
  return SocketSendAll(task, fd, body, bodyLength, budget);
}

int GetHTTPStatusCode(const char* statusLine) {
  const char* p = statusLine ? std::strstr(statusLine, "HTTP/1.") : nullptr;
  if (!p) return 0;
  p += 7;
  for (int i = 0; i < 2 && *p; ++i) ++p;
  return std::atoi(p);
}
