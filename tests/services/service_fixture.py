"""An HTTPS stand-in for the maker's web services in the product-service tests.

Usage: service_fixture.py CERT KEY FOLDER STATUS

Listens on 127.0.0.1 on a free port with TLS (the certificate and key
given), prints "PORT <n>", and answers each request:

  GET <path>    200 with the bytes of FOLDER/<path>, or 404
  POST <path>   reads the body (Content-Length), saves the whole request as
                FOLDER/posted-<n> (n counting from 1) and answers STATUS

Every request line is printed as "REQUEST <line>".
"""
import os
import ssl
import sys
import threading

# The request reader of the HTTP client's fixture, beside it in tests/net.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "net"))
from http_fixture import read_request, tls_listener  # noqa: E402

COUNTER = [0]
LOCK = threading.Lock()


def serve(conn, folder, status):
    try:
        request = read_request(conn)
        line = request.split(b"\r\n")[0]
        print("REQUEST %s" % line.decode("latin-1"), flush=True)
        words = line.split(b" ")
        method = words[0]
        path = words[1].decode("latin-1") if len(words) > 2 else "/"
        if method == b"POST":
            with LOCK:
                COUNTER[0] += 1
                name = os.path.join(folder, "posted-%d" % COUNTER[0])
            with open(name, "wb") as f:
                f.write(request)
            conn.sendall(b"HTTP/1.0 %d Status\r\nContent-Length: 0\r\n\r\n" % status)
            return
        target = os.path.join(folder, path.lstrip("/"))
        if os.path.isfile(target):
            with open(target, "rb") as f:
                body = f.read()
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        else:
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
    except (OSError, ssl.SSLError):
        pass
    finally:
        conn.close()


def main():
    cert, key, folder, status = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    context, listener = tls_listener(cert, key)
    while True:
        conn, _ = listener.accept()
        try:
            tls = context.wrap_socket(conn, server_side=True)
        except (OSError, ssl.SSLError):
            conn.close()
            continue
        threading.Thread(target=serve, args=(tls, folder, status), daemon=True).start()


if __name__ == "__main__":
    main()
