// The process's TLS client settings over OpenSSL, certificate and host
// checked (LTLSClient.h).
#include "net/LTLSClient.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace {

// ---- Socket callbacks of the sessions ----
//
// OpenSSL's own socket layer writes with write(), which raises SIGPIPE when
// the peer has gone; these callbacks send with MSG_NOSIGNAL instead.

int SocketOf(BIO* bio) { return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))); }

int TLSWriteCallback(BIO* bio, const char* data, int length) {
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::send(SocketOf(bio), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(bio);
    return -1;
  }
}

int TLSReadCallback(BIO* bio, char* data, int length) {
  BIO_clear_retry_flags(bio);
  for (;;) {
    ssize_t n = ::recv(SocketOf(bio), data, static_cast<size_t>(length), 0);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(bio);
    return -1;
  }
}

long TLSControlCallback(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

BIO_METHOD* SocketMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "pursewell socket");
    if (m) {
      BIO_meth_set_write(m, TLSWriteCallback);
      BIO_meth_set_read(m, TLSReadCallback);
      BIO_meth_set_ctrl(m, TLSControlCallback);
    }
    return m;
  }();
  return method;
}

// ---- The shared client context ----

std::mutex g_contextLock;
SSL_CTX* g_context = nullptr;  // guarded by g_contextLock

// The client settings; trust from the file, or the system's trust store.
SSL_CTX* MakeClientContext(const char* trustFile) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return nullptr;
  bool ok = SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1;
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  if (ok) {
    ok = trustFile ? SSL_CTX_load_verify_locations(ctx, trustFile, nullptr) == 1
                   : SSL_CTX_set_default_verify_paths(ctx) == 1;
  }
  if (!ok) {
    SSL_CTX_free(ctx);
    ERR_clear_error();
    return nullptr;
  }
  return ctx;
}

// A counted reference to the shared context, made on first use.
SSL_CTX* AcquireClientContext() {
  std::lock_guard<std::mutex> lock(g_contextLock);
  if (!g_context) g_context = MakeClientContext(nullptr);
  if (!g_context || SSL_CTX_up_ref(g_context) != 1) return nullptr;
  return g_context;
}

bool IsIPAddressText(const char* text) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, text, buffer) == 1 || inet_pton(AF_INET6, text, buffer) == 1;
}

}  // namespace

ssl_st* NewTLSClientSession(int fd, const char* peerHost) {
  if (fd < 0 || !peerHost || !*peerHost || !SocketMethod()) return nullptr;
  SSL_CTX* ctx = AcquireClientContext();
  if (!ctx) return nullptr;
  SSL* ssl = SSL_new(ctx);
  SSL_CTX_free(ctx);
  if (!ssl) {
    ERR_clear_error();
    return nullptr;
  }
  BIO* bio = BIO_new(SocketMethod());
  bool ok = bio != nullptr;
  if (ok) {
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl, bio, bio);
  }
  if (ok && IsIPAddressText(peerHost)) {
    // Server-name indication carries names only; an address is checked
    // against the certificate's IP entries.
    ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), peerHost) == 1;
  } else if (ok) {
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    ok = SSL_set1_host(ssl, peerHost) == 1 && SSL_set_tlsext_host_name(ssl, peerHost) == 1;
  }
  if (!ok) {
    SSL_free(ssl);
    ERR_clear_error();
    return nullptr;
  }
  SSL_set_connect_state(ssl);
  return ssl;
}

bool SetTLSTrustFileForTesting(const char* pemPath) {
  SSL_CTX* ctx = MakeClientContext(pemPath && *pemPath ? pemPath : nullptr);
  if (!ctx) return false;
  std::lock_guard<std::mutex> lock(g_contextLock);
  // Sessions made from the old context hold their own references to it.
  SSL_CTX_free(g_context);
  g_context = ctx;
  return true;
}
