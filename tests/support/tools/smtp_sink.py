#!/usr/bin/env python3
"""A local SMTP server for the mail tests.

Usage: smtp_sink.py OUTPUT_DIR [USER PASSWORD]

Listens on 127.0.0.1 at a free port, prints the port on the first line of
standard output and runs until its standard input closes. Every message it
receives is saved as OUTPUT_DIR/<n>.json with the envelope (sender and
recipients) and the message as Python's e-mail parser reads it: headers
(decoded), the text body and each attachment (file name and base64 of its
bytes). With USER and PASSWORD, AUTH LOGIN/PLAIN is offered without TLS and
only those credentials are accepted; the login used is saved too.
"""
import base64
import email
import email.policy
import json
import os
import socket
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",))
        attachments = []
        for part in message.iter_attachments():
            attachments.append({
                "filename": part.get_filename(),
                "content": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
            })
        auth = getattr(session, "auth_data", None)
        login = auth.login.decode() if isinstance(auth, LoginPassword) else None
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(message["From"] or ""),
            "to": str(message["To"] or ""),
            "cc": str(message["Cc"] or ""),
            "subject": str(message["Subject"] or ""),
            "body": body.get_content() if body is not None else "",
            "attachments": attachments,
            "login": login,
        }
        self.count += 1
        path = os.path.join(self.folder, "%d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(path + ".tmp", path)
        return "250 OK"


def main():
    folder = sys.argv[1]
    kwargs = {}
    if len(sys.argv) >= 4:
        user, password = sys.argv[2].encode(), sys.argv[3].encode()

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
            return AuthResult(success=ok, handled=False, auth_data=auth_data)

        kwargs = dict(authenticator=authenticator, auth_require_tls=False, auth_required=True)
    port = free_port()
    controller = Controller(Sink(folder), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print(port, flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
