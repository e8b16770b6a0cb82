#!/usr/bin/python3
"""A mail relay for tests: takes mail by SMTP on 127.0.0.1 and keeps each message as a file.

    smtp_relay.py PORT FOLDER [--tls CERT KEY] [--login USER PASSWORD]

With --tls it offers STARTTLS and takes no mail without it; with --login it takes mail only after
that login. Prints "ready" once it listens; stops on SIGTERM.
"""
import argparse
import os
import signal
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Keep:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = os.path.join(self.folder, "%04d.eml" % self.count)
        with open(name + ".tmp", "wb") as out:
            out.write(("X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n"
                       % (envelope.mail_from, ",".join(envelope.rcpt_tos))).encode())
            out.write(envelope.original_content)
        os.rename(name + ".tmp", name)
        return "250 Kept"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("folder")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--login", nargs=2, metavar=("USER", "PASSWORD"))
    args = parser.parse_args()

    options = {}
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(*args.tls)
        options.update(tls_context=context, require_starttls=True)
    if args.login:
        user, password = (part.encode() for part in args.login)

        def check(server, session, envelope, mechanism, data):
            return AuthResult(success=data.login == user and data.password == password, handled=False)

        options.update(authenticator=check, auth_required=True, auth_require_tls=bool(args.tls))
    controller = Controller(Keep(args.folder), hostname="127.0.0.1", port=args.port, **options)
    controller.start()
    print("ready", flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    main()
