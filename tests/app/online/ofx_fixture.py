"""An OFX server and institution directory over TLS for the online tests.

ofx_fixture.py CERT KEY FOLDER

Listens on 127.0.0.1 on a free port with the certificate, prints
"PORT <n>", and for each connection prints "CONNECT", then "TLS FAILED"
when the handshake fails, else "REQUEST <request line>" once the request
has arrived whole (its head and Content-Length body); the whole request is
saved as FOLDER/request-<n>.bin, n counting from 1.

A POST is answered by its path:
  /ok           200 with the statement of FOLDER/ok.ofx
  /reply/NAME   200 with FOLDER/NAME as the body
  /status500    500 with the statement of FOLDER/ok.ofx
  /lower        200 with a lower-case "content-length: 0"
  /negative     Content-Length: -5 and 10 bytes
  /junk         Content-Length: 12abc and 12 bytes
  /chunked      the statement in chunked coding, without Content-Length
  /huge         Content-Length of 40 MB and as much of the body as is read
  /stall        Content-Length 1000, 10 bytes, then silence
A GET of "/<anything>/api.php?<query>" is answered with the file
FOLDER/<query>.xml (404 when there is none).
"""
import os
import ssl
import sys
import threading

# The request reader of the HTTP client's fixture.
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net"))
from http_fixture import read_request, tls_listener  # noqa: E402

COUNT_LOCK = threading.Lock()
COUNT = [0]


def file_bytes(folder, name):
    path = os.path.join(folder, name)
    if os.path.dirname(os.path.abspath(path)) != os.path.abspath(folder):
        return None
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def ok(body, status=b"200 OK"):
    return b"HTTP/1.1 " + status + b"\r\nContent-Type: application/x-ofx\r\nContent-Length: %d\r\n\r\n" % len(body) + body


def answer(conn, folder, method, target):
    if method == "GET":
        query = target.partition("?")[2]
        data = file_bytes(folder, query + ".xml")
        if data is None:
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
        else:
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(data) + data)
        return
    statement = file_bytes(folder, "ok.ofx") or b""
    if target == "/ok":
        conn.sendall(ok(statement))
    elif target.startswith("/reply/"):
        conn.sendall(ok(file_bytes(folder, target[7:]) or b""))
    elif target == "/status500":
        conn.sendall(ok(statement, b"500 Internal Server Error"))
    elif target == "/lower":
        conn.sendall(b"HTTP/1.1 200 OK\r\ncontent-length: 0\r\n\r\n")
    elif target == "/negative":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n" + b"x" * 10)
    elif target == "/junk":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n" + b"x" * 12)
    elif target == "/chunked":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     + b"%x\r\n" % len(statement) + statement + b"\r\n0\r\n\r\n")
    elif target == "/huge":
        size = 40 << 20
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % size)
        piece = b"<" * 65536
        for _ in range(size // len(piece)):
            conn.sendall(piece)
    elif target == "/stall":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + b"x" * 10)
        conn.settimeout(120)
        while conn.recv(4096):
            pass
    else:
        conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")


def serve(raw, context, folder):
    print("CONNECT", flush=True)
    try:
        try:
            conn = context.wrap_socket(raw, server_side=True)
        except (ssl.SSLError, OSError):
            print("TLS FAILED", flush=True)
            return
        request = read_request(conn)
        line = request.split(b"\r\n")[0]
        with COUNT_LOCK:
            COUNT[0] += 1
            n = COUNT[0]
        with open(os.path.join(folder, "request-%d.bin" % n), "wb") as f:
            f.write(request)
        print("REQUEST %s" % line.decode("latin-1"), flush=True)
        words = line.decode("latin-1").split(" ")
        if len(words) == 3:
            answer(conn, folder, words[0], words[1])
        conn.close()
    except OSError:
        pass
    finally:
        raw.close()


def main():
    cert, key, folder = sys.argv[1:4]
    context, listener = tls_listener(cert, key)
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(raw, context, folder), daemon=True).start()


if __name__ == "__main__":
    main()
