#!/usr/bin/python3
"""The SMTP server of the mail tests: aiosmtpd on a loopback address.

Every accepted message is written to the spool folder as JSON (envelope,
parsed headers, decoded body, whether the session was authenticated and
encrypted). Every client connection and every login attempt is also written,
one line each, to "events.log" in the spool ("connect", "auth LOGIN user
tls=False"), so a test can tell that a client never came or never logged in.
Prints "READY <port>" once it accepts connections and stops on SIGTERM. Runs
inside the test network's client namespace, on loopback only.
"""
import argparse
import email
import email.header
import email.policy
import json
import os
import signal
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Events:
    """The connection and login log of the server, from READY on."""

    def __init__(self, spool):
        self.path = os.path.join(spool, "events.log")
        self.ready = False
        self.lock = threading.Lock()

    def write(self, line):
        if not self.ready:
            return   # the controller's own start-up connection
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(line + "\n")


class LoggingSMTP(SMTP):
    events = None

    def connection_made(self, transport):
        # a STARTTLS upgrade calls this again on the same connection
        if self._original_transport is None:
            self.events.write("connect")
        super().connection_made(transport)


class LoggingController(Controller):
    def __init__(self, events, *args, **kwargs):
        self.events = events
        super().__init__(*args, **kwargs)

    def factory(self):
        server = LoggingSMTP(self.handler, **self.SMTP_kwargs)
        server.events = self.events
        return server


class Handler:
    def __init__(self, spool, refused):
        self.spool = spool
        self.refused = {a.lower() for a in refused}
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        body = message.get_payload(decode=True)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "subject": str(message["Subject"]),
            "from": str(message["From"]),
            "to": [str(a) for a in (message["To"].addresses if message["To"] else [])],
            "date": str(message["Date"]),
            "message_id": str(message["Message-ID"]),
            "charset": message.get_content_charset(),
            "body": body.decode(message.get_content_charset() or "utf-8"),
            "authenticated": bool(session.authenticated),
            "auth": getattr(session, "auth_data", None) and session.auth_data.decode(),
            "tls": session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None,
            "defects": [str(d) for d in message.defects],
        }
        with self.lock:
            self.count += 1
            name = os.path.join(self.spool, "%03d.json" % self.count)
        with open(name + ".part", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(name + ".part", name)
        return "250 Message accepted for delivery"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--spool", required=True)
    p.add_argument("--login", help="USER:PASSWORD the server requires (AUTH LOGIN or PLAIN)")
    p.add_argument("--login-optional", action="store_true", help="with --login: mail without a login is accepted too")
    p.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"), help="offer and require STARTTLS")
    p.add_argument("--optional-starttls", nargs=2, metavar=("CERT", "KEY"),
                   help="offer STARTTLS; a client that does not take it goes on in clear")
    p.add_argument("--implicit-tls", nargs=2, metavar=("CERT", "KEY"), help="TLS from the first byte")
    p.add_argument("--refuse", action="append", default=[], help="a recipient to refuse")
    args = p.parse_args()
    if not args.host.startswith("127."):
        sys.exit("the test SMTP server listens on loopback only")

    events = Events(args.spool)
    kwargs = {}
    if args.login:
        user, password = args.login.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
                  and auth_data.password == password.encode())
            login = auth_data.login.decode(errors="replace") if isinstance(auth_data, LoginPassword) else "?"
            events.write("auth %s %s tls=%s" % (mechanism, login, session.ssl is not None))
            return AuthResult(success=ok, handled=False,
                              auth_data=("%s %s" % (mechanism, user)).encode() if ok else None)

        kwargs.update(authenticator=authenticator, auth_required=not args.login_optional, auth_require_tls=False)
    ssl_context = None
    for pair, required in ((args.starttls, True), (args.optional_starttls, False)):
        if pair:
            ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            ctx.load_cert_chain(*pair)
            kwargs.update(tls_context=ctx, require_starttls=required)
    if args.implicit_tls:
        ssl_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ssl_context.load_cert_chain(*args.implicit_tls)

    controller = LoggingController(events, Handler(args.spool, args.refuse), hostname=args.host, port=args.port,
                                   ssl_context=ssl_context, server_hostname=args.host, **kwargs)
    controller.start()
    events.ready = True
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    print("READY %d" % args.port, flush=True)
    # a test that dies leaves no server behind for long
    stop.wait(timeout=600)
    controller.stop()


if __name__ == "__main__":
    main()
