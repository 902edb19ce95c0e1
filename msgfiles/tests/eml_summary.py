#!/usr/bin/python3
"""Prints what a MIME message (as msgconvert writes it) holds, one "key hex" line each.

Keys: subject, from-name, from-address, date (UTC, "%A, %B %d, %Y %H:%M:%S"), body (line
ends as LF, trailing white space cut), rtf (the RTF body), attachment (name) followed by
attachment-md5 (hex of the digest's text). An attached message gives "message-begin" and
"message-end" around its own lines. Values are hex so that any byte passes.
"""
import email
import email.policy
import email.utils
import hashlib
import sys


def out(key, value=b""):
    if isinstance(value, str):
        value = value.encode("utf-8")
    print(key, value.hex())


def summarise(msg):
    out("subject", str(msg.get("Subject", "")))
    name, address = email.utils.parseaddr(str(msg.get("From", "")))
    out("from-name", name)
    out("from-address", address)
    date = msg.get("Date")
    if date:
        when = email.utils.parsedate_to_datetime(str(date))
        import datetime
        out("date", when.astimezone(datetime.timezone.utc).strftime("%A, %B %d, %Y %H:%M:%S"))
    for part in msg.iter_parts() if msg.is_multipart() else [msg]:
        walk(part)


def walk(part):
    kind = part.get_content_type()
    if kind == "message/rfc822":
        out("message-begin")
        inner = part.get_payload()[0] if part.is_multipart() else part.get_payload()
        summarise(inner)
        out("message-end")
    elif part.is_multipart():
        for sub in part.iter_parts():
            walk(sub)
    elif part.get_content_disposition() == "attachment":
        data = part.get_payload(decode=True) or b""
        out("attachment", part.get_filename() or "")
        out("attachment-md5", hashlib.md5(data).hexdigest())
    elif kind == "application/rtf":
        out("rtf", part.get_payload(decode=True) or b"")
    elif kind == "text/plain":
        text = part.get_payload(decode=True).decode(part.get_content_charset() or "utf-8")
        out("body", text.replace("\r\n", "\n").rstrip())


with open(sys.argv[1], "rb") as f:
    summarise(email.message_from_binary_file(f, policy=email.policy.default))
