// The TLS client settings of the process, over OpenSSL: TLS 1.2 at least,
// the server's certificate verified against the system's trusted
// certificates, and the host name (or IP address) of the connection checked
// against the certificate.
#pragma once

struct ssl_ctx_st;
struct ssl_st;

// A new session for a connected socket, checking the peer's certificate
// against peerHost: a DNS name is checked as a host name and sent for
// server-name indication; an IP address is checked as an address. Null when
// peerHost is empty or the session cannot be made. The caller frees it
// with SSL_free; the socket stays the caller's.
ssl_st* NewTLSClientSession(int fd, const char* peerHost);

// For tests: trust only the certificates in this PEM file instead of the
// system's trust store (null or "" goes back to the system's). Sessions made
// afterwards use it. False when the file cannot be loaded (nothing changes).
bool SetTLSTrustFileForTesting(const char* pemPath);
