#!/usr/bin/env python3
"""Writes crypt_vectors.txt: texts enciphered the way the system's stored texts were.

The key is the MD5 digest of the pass phrase's bytes (UTF-8 for narrow texts, UTF-16LE for
wide ones), used whole as a 128-bit RC4 key; the plain text's bytes are encoded the same
way. MD5 comes from hashlib; RC4 is written out below, independently of the code under
test.

Each line: kind (A narrow, W wide) TAB pass phrase TAB plain text (UTF-8) TAB cipher bytes
in hex TAB the cipher bytes in base-64 without line breaks.

Run: python3 make_crypt_vectors.py > crypt_vectors.txt
"""
import base64
import hashlib


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


VECTORS = [
    ("A", "k3q9x2m7p4w8z1c6v5b0n2r8", "Confidential"),
    ("W", "k3q9x2m7p4w8z1c6v5b0n2r8", "Confidential"),
    ("W", "k3q9x2m7p4w8z1c6v5b0n2r8", "Stra\u00dfe 12, 10115 Berlin \u2013 \u20ac 5"),
    ("W", "passphrase", "A phrase long enough to fill more than one line of base-64 text."),
    ("A", "", "empty pass phrase"),
    ("A", "Key", "Plaintext"),
]


def main():
    for kind, phrase, plain in VECTORS:
        encoding = "utf-8" if kind == "A" else "utf-16-le"
        key = hashlib.md5(phrase.encode(encoding)).digest()
        cipher = rc4(key, plain.encode(encoding))
        print("\t".join([kind, phrase, plain, cipher.hex(), base64.b64encode(cipher).decode()]))


if __name__ == "__main__":
    main()
