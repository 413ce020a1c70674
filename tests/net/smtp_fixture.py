"""A mail server for the tests: aiosmtpd on loopback, scripted by options.

Prints one line per event on standard output:

  PORT <n>                      listening (all addresses share the port)
  CONNECT <address>             a client connected to <address>
  EHLO <name> / HELO <name>
  TLS <address>                 the session is encrypted
  AUTH <login> <password>
  MAIL <address> tls=<0|1>
  RCPT <address>
  MESSAGE <address> <summary file>
  QUIT                          the client said goodbye
  LOST <address>                the client went away

Each message is parsed with Python's email package into a summary file of
"key value" lines (see summarize).
"""

import argparse
import asyncio
import email
import email.policy
import hashlib
import os
import re
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def say(*words):
    print(*words, flush=True)


def summarize(envelope, raw, path):
    """Writes what the tests check of a message."""
    message = email.message_from_bytes(raw, policy=email.policy.default)
    lines = []
    lines.append("mail_from " + envelope.mail_from)
    for rcpt in envelope.rcpt_tos:
        lines.append("rcpt " + rcpt)
    for name in ("From", "To", "Date", "X-Mailer", "MIME-Version"):
        lines.append("header_%s %s" % (name.lower(), message.get(name, "")))
    lines.append("subject_hex " + str(message.get("Subject", "")).encode("utf-8", "surrogateescape").hex())
    body = message.get_body(preferencelist=("plain",))
    text = body.get_payload(decode=True) if body is not None else b""
    lines.append("body_hex " + text.hex())
    lines.append("content_type " + message.get_content_type())
    for part in message.iter_attachments():
        data = part.get_payload(decode=True) or b""
        lines.append("attachment %s %s %d %s" % (
            (part.get_filename() or "").encode("utf-8", "surrogateescape").hex(), part.get_content_type(), len(data),
            hashlib.sha256(data).hexdigest()))
    raw_lines = raw.split(b"\r\n")
    lines.append("max_line %d" % max(len(l) for l in raw_lines))
    lines.append("bare_lf %d" % sum(l.count(b"\n") for l in raw_lines))
    lines.append("stray_cr %d" % sum(l.count(b"\r") for l in raw_lines))
    lines.append("defects %d" % sum(len(p.defects) for p in message.walk()))
    with open(path + ".eml", "wb") as f:
        f.write(raw)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


class Handler:
    def __init__(self, options):
        self.options = options
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        say("EHLO", hostname)
        if self.options.ehlo_code:
            return ["%d Not accepted" % self.options.ehlo_code]
        session.host_name = hostname
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        say("HELO", hostname)
        if self.options.ehlo_code:
            return "%d Not accepted" % self.options.ehlo_code
        session.host_name = hostname
        return "250 %s" % server.hostname

    async def handle_MAIL(self, server, session, envelope, address, options):
        say("MAIL", address, "tls=%d" % (1 if server._tls_protocol or self.options.implicit_tls else 0))
        if self.options.mail_code:
            return "%d 5.7.1 <%s>: Sender refused" % (self.options.mail_code, address)
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        say("RCPT", address)
        if address in self.options.refuse or address.split("@")[0] in self.options.refuse:
            return "%d 5.1.1 <%s>: Recipient address rejected: User unknown" % (self.options.rcpt_code, address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.options.end_code:
            return "%d 5.0.0 Message refused: policy" % self.options.end_code
        self.count += 1
        path = os.path.join(self.options.out, "%s-%d-%d.txt" % (session.peer[0], os.getpid(), self.count))
        summarize(envelope, envelope.original_content, path)
        say("MESSAGE", server.transport.get_extra_info("sockname")[0], path)
        return "250 Message accepted for delivery"


class FixtureSMTP(SMTP):
    def __init__(self, handler, options, **kwargs):
        super().__init__(handler, **kwargs)
        self.options = options
        self.local = "?"

    def connection_made(self, transport):
        self.local = transport.get_extra_info("sockname")[0]
        say("CONNECT", self.local)
        super().connection_made(transport)

    def connection_lost(self, error):
        say("LOST", self.local)
        super().connection_lost(error)

    def _getaddr(self, arg):
        # Test addresses may name a port after the domain, as the client
        # writes them for a recipient such as "ann@127.0.0.1:2525".
        match = re.match(r"\s*<([^<>\s]*:[0-9]+)>(.*)$", arg or "")
        if match:
            return match.group(1), match.group(2)
        return super()._getaddr(arg)

    async def smtp_EHLO(self, hostname):
        if self.options.no_ehlo:
            say("EHLO", hostname)
            await self.push("502 5.5.1 Command not implemented")
            return
        await super().smtp_EHLO(hostname)

    async def smtp_QUIT(self, arg):
        say("QUIT")
        await super().smtp_QUIT(arg)

    async def smtp_STARTTLS(self, arg):
        if self.options.refuse_starttls:
            await self.push("454 4.7.0 TLS not available due to temporary reason")
            return
        await super().smtp_STARTTLS(arg)
        if self._tls_protocol:
            say("TLS", self.local)

    async def smtp_AUTH(self, arg):
        if self.options.auth_code:
            await self.push("%d 5.7.0 Encryption required for requested authentication mechanism"
                            % self.options.auth_code)
            return
        await super().smtp_AUTH(arg)

    async def smtp_DATA(self, arg):
        if self.options.data_code:
            await self.push("%d 5.5.1 DATA refused" % self.options.data_code)
            return
        await super().smtp_DATA(arg)


def authenticator(options):
    def check(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        say("AUTH", login, password)
        ok = not options.password or password == options.password
        return AuthResult(success=ok, handled=False)
    return check


def tls_context(options):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.cert, options.key)
    return context


async def main(options):
    handler = Handler(options)
    starttls = tls_context(options) if options.cert and not options.implicit_tls else None
    implicit = tls_context(options) if options.implicit_tls else None

    def factory():
        kwargs = dict(hostname="fixture.test", decode_data=False, data_size_limit=0)
        if starttls:
            kwargs.update(tls_context=starttls, require_starttls=options.require_starttls)
        if options.auth:
            # An implicit TLS session is encrypted from the start.
            kwargs.update(authenticator=authenticator(options),
                          auth_require_tls=not (options.auth_plain_ok or options.implicit_tls))
        return FixtureSMTP(handler, options, **kwargs)

    loop = asyncio.get_running_loop()
    port = options.port
    for host in options.host:
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((host, port))
        port = sock.getsockname()[1]
        sock.listen(16)
        await loop.create_server(factory, sock=sock, ssl=implicit)
    say("PORT", port)
    await asyncio.Event().wait()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", action="append")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--out", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--require-starttls", action="store_true")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--refuse-starttls", action="store_true")
    parser.add_argument("--auth", action="store_true")
    parser.add_argument("--auth-plain-ok", action="store_true")
    parser.add_argument("--password")
    parser.add_argument("--auth-code", type=int, default=0)
    parser.add_argument("--ehlo-code", type=int, default=0)
    parser.add_argument("--no-ehlo", action="store_true", help="a server from before EHLO: only HELO")
    parser.add_argument("--mail-code", type=int, default=0)
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--rcpt-code", type=int, default=550)
    parser.add_argument("--data-code", type=int, default=0)
    parser.add_argument("--end-code", type=int, default=0)
    options = parser.parse_args()
    if not options.host:
        options.host = ["127.0.0.1"]
    try:
        asyncio.run(main(options))
    except OSError as error:
        say("FAILED", error)
        sys.exit(1)
