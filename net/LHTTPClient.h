// A minimal HTTP/1.0 client for the program's own fetches: a GET into a file,
// a GET whose whole reply lands in a buffer, and the form POST. Every request
// is a fresh connection that the server closes after its reply. Statuses are
// those of net/LSocket.h: kTaskDone, kTaskStopped or kTaskFailed.
//
// A URL is "scheme://host[:port]/path". The request goes over TLS for
// "https" (default port 443) and over plain TCP for "http" (default port
// 80); the host text is sent in the Host header as it stands. A host text
// that is no host name with an optional decimal port, or a path holding a
// blank or a control character, is refused before anything is sent.
#pragma once

#include <cstdint>

#include "foundation/LTaskContext.h"

// Longest path of a request, in bytes.
constexpr uint64_t kMaxURLPathLength = 1023;
// Largest body DownloadURLToFile saves unless the caller gives a limit.
constexpr uint64_t kDefaultDownloadLimit = 1ULL << 30;

// Saves the body of a 2xx reply into the file: it is written into a new
// file beside the path (0600) that is renamed into place once the whole body
// is in it, so the path never holds part of a body and a failed download
// leaves an earlier file there as it was. Redirects are not followed. A body
// longer than maxBytes (by its Content-Length, or as it arrives), a reply cut
// short, or a malformed reply fails.
LTaskResult DownloadURLToFile(LTaskContext& task, const char* url, const char* path,
                              uint64_t maxBytes = kDefaultDownloadLimit);

// GET over plain HTTP (over TLS when the URL says "https"); the raw reply
// (status line, headers and body) fills the buffer until it holds size - 1
// bytes or the server closes, and is NUL-terminated. kTaskDone when the
// request went out, kTaskStopped, kTaskFailed when connecting or sending
// failed (the buffer is then empty).
LTaskResult HTTPGetToBuffer(LTaskContext& task, const char* url, char* buffer, uint64_t size, uint32_t budget);
// The same, always over TLS.
LTaskResult HTTPSGetToBuffer(LTaskContext& task, const char* url, char* buffer, uint64_t size, uint32_t budget);

// Sends a form POST (head, then the body) on a connected descriptor; the
// caller reads the reply. kTaskDone sent (or nothing done when the descriptor
// is -1), kTaskStopped, kTaskFailed or refused.
LTaskResult SocketHTTPPostForm(LTaskContext& task, int fd, const char* hostText, const char* path, const char* body,
                               uint32_t budget);

// The status code of a status line: the number after "HTTP/1.x "; 0 when
// the text holds no "HTTP/1.".
int GetHTTPStatusCode(const char* statusLine);
