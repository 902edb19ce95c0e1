#!/usr/bin/python3
"""Looks for a word anywhere in a PDF file, read with PyMuPDF (not the host that wrote it):

  find_text_leaks.py FILE WORD [CODES-HEX ...]

Reports (one line each) and exits 1 when the word is found
  - in the text of a page as PyMuPDF extracts it;
  - in a string of any object (literal or hexadecimal; as PDFDocEncoding/Latin-1, UTF-16BE
    or UTF-8), which covers Info, the structure tree and annotations;
  - in any decoded stream as ASCII, UTF-8 or UTF-16BE text (XMP metadata, content);
  - in the bytes of the strings of a content stream (page, form or glyph content) joined in
    their order, as the word itself or as one of the code sequences given in hexadecimal
    (the word in a font's own codes, however the strings split it).
"""
import re
import sys

import fitz


def pdf_strings(data: bytes):
    """The strings of PDF source: literal strings with escapes and nesting, hex strings."""
    out = []
    i, n = 0, len(data)
    while i < n:
        c = data[i]
        if c == 0x25:  # comment
            while i < n and data[i] not in (10, 13):
                i += 1
        elif c == 0x28:  # (
            depth, i, s = 1, i + 1, bytearray()
            while i < n and depth:
                b = data[i]
                if b == 0x5C and i + 1 < n:
                    i += 1
                    e = data[i]
                    table = {0x6E: 10, 0x72: 13, 0x74: 9, 0x62: 8, 0x66: 12}
                    if e in table:
                        s.append(table[e])
                    elif 0x30 <= e <= 0x37:
                        digits = bytes([e])
                        while len(digits) < 3 and i + 1 < n and 0x30 <= data[i + 1] <= 0x37:
                            i += 1
                            digits += bytes([data[i]])
                        s.append(int(digits, 8) & 0xFF)
                    elif e in (10, 13):
                        if e == 13 and i + 1 < n and data[i + 1] == 10:
                            i += 1
                    else:
                        s.append(e)
                else:
                    if b == 0x28:
                        depth += 1
                    elif b == 0x29:
                        depth -= 1
                        if depth == 0:
                            break
                    s.append(b)
                i += 1
            out.append(bytes(s))
        elif c == 0x3C and i + 1 < n and data[i + 1] != 0x3C:  # <hex>
            j = data.find(b">", i)
            if j < 0:
                break
            digits = re.sub(rb"[^0-9A-Fa-f]", b"", data[i + 1:j])
            if len(digits) % 2:
                digits += b"0"
            out.append(bytes.fromhex(digits.decode()))
            i = j
        elif c == 0x3C:
            i += 1
        i += 1
    return out


def forms(word: str):
    return [word.encode("latin-1", "ignore"), word.encode("utf-16-be"), word.encode("utf-8")]


def main():
    path, word = sys.argv[1], sys.argv[2]
    codes = [bytes.fromhex(h) for h in sys.argv[3:]]
    needles = [f for f in forms(word) if f]
    found = []
    doc = fitz.open(path)
    for number, page in enumerate(doc, 1):
        if word in page.get_text():
            found.append(f"page {number} text")
    for xref in range(1, doc.xref_length()):
        try:
            source = doc.xref_object(xref, compressed=False).encode("latin-1", "replace")
        except Exception:
            continue
        for s in pdf_strings(source):
            if any(nd in s for nd in needles):
                found.append(f"object {xref}: string")
        if not doc.xref_is_stream(xref):
            continue
        try:
            data = doc.xref_stream(xref) or b""
        except Exception:
            found.append(f"object {xref}: stream that can't be decoded")
            continue
        if any(nd in data for nd in needles):
            found.append(f"object {xref}: stream text")
        binary = re.search(rb"/Subtype\s*/(Image|Type1C|CIDFontType0C|OpenType)|/Length[123]\b",
                           source)
        if binary is None:
            joined = b"".join(pdf_strings(data))
            for sequence in needles[:1] + codes:
                if sequence and sequence in joined:
                    found.append(f"object {xref}: content strings hold {sequence.hex()}")
    for line in found:
        print(line)
    sys.exit(1 if found else 0)


main()
