"""Scripted HTTP replies for the tests of the HTTP client.

Listens on 127.0.0.1 on a free port, prints "PORT <n>" and answers each
connection by the path of its request line:

  / and /echo   200 whose body is the request exactly as it arrived
  /redirect     302 to /echo
  /short        Content-Length 100, then 10 bytes and the close
  /nohttp       an HTML page without a status line
  /nolength     20000 bytes without Content-Length, ended by the close
  /zero         Content-Length: 0
  /lower        a lower-case content-length of 100 before 50 bytes
  /upper        an upper-case CONTENT-LENGTH:5 without a blank before 10 bytes
  /lowerneg     a lower-case content-length of -1 before 10 bytes
  /negative     Content-Length: -5
  /junk         Content-Length: 12abc
  /big          Content-Length 5000 and its 5000 bytes
  /bignolength  5000 bytes without Content-Length
  /cuthead      a status line and half a header, then the close
  /stall        Content-Length 1000000, 9000 bytes, then silence

A request with a body (Content-Length) is read whole before the answer.
Each request line is printed as "REQUEST <line>"; a TLS handshake is
printed as "TLS HELLO" and the connection closed at once.
"""
import socket
import threading

PATTERN = bytes(range(256))


def body(n):
    return (PATTERN * (n // 256 + 1))[:n]


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data
        data += chunk
        if data.startswith(b"\x16"):
            return None
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head + b"\r\n\r\n" + rest


def tls_listener(cert, key):
    """A TLS server context with the certificate and key, and a socket
    listening on 127.0.0.1 on a free port, announced as "PORT <n>"."""
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    return context, listener


def reply(path, request):
    ok = b"HTTP/1.0 200 OK\r\n"
    if path == "/" or path.startswith("/echo"):
        return ok + b"Content-Length: %d\r\n\r\n" % len(request) + request
    if path == "/redirect":
        return b"HTTP/1.0 302 Found\r\nLocation: /echo\r\nContent-Length: 5\r\n\r\nmoved"
    if path == "/short":
        return ok + b"Content-Length: 100\r\n\r\n" + body(10)
    if path == "/nohttp":
        return b"<html><body>Service unavailable</body></html>\r\n"
    if path == "/nolength":
        return ok + b"Content-Type: application/octet-stream\r\n\r\n" + body(20000)
    if path == "/zero":
        return ok + b"Content-Length: 0\r\n\r\n"
    if path == "/lower":
        return ok + b"content-length: 100\r\n\r\n" + body(50)
    if path == "/upper":
        return ok + b"CONTENT-LENGTH:5\r\n\r\n" + body(10)
    if path == "/lowerneg":
        return ok + b"content-length: -1\r\n\r\n" + body(10)
    if path == "/negative":
        return ok + b"Content-Length: -5\r\n\r\n" + body(10)
    if path == "/junk":
        return ok + b"Content-Length: 12abc\r\n\r\n" + body(12)
    if path == "/big":
        return ok + b"Content-Length: 5000\r\n\r\n" + body(5000)
    if path == "/bignolength":
        return ok + b"\r\n" + body(5000)
    if path == "/cuthead":
        return ok + b"Content-Ty"
    return b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"


def serve(conn):
    try:
        request = read_request(conn)
        if request is None:
            print("TLS HELLO", flush=True)
            return
        print("REQUEST %r" % request.split(b"\r\n")[0], flush=True)
        words = request.split(b" ")
        path = words[1].decode("latin-1") if len(words) > 2 else ""
        if path == "/stall":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n" + body(9000))
            # Silence until the client gives up and closes.
            conn.settimeout(120)
            while conn.recv(4096):
                pass
            return
        conn.sendall(reply(path, request))
    except OSError:
        pass
    finally:
        conn.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
