#!/usr/bin/python3
"""Makes second-reader.pdf: text that the word finder and poppler's text extraction read
differently.

Page 1, from the top:
  - "Call (512) 555-0142 today" and "Counsel Thaddeus Holloway signed" in a font whose
    /Differences give every glyph a name no glyph list knows (a font program that is not
    embedded, /BaseFont /Obscure). The word finder cannot tell what such a glyph shows
    (U+FFFD); poppler takes the code for the character, as for ASCII.
  - "SSN 219-09-9999 and (415) 555-0199 by phone" and "Witness Priya Raman present" in
    Helvetica: both readers read them alike.

    /usr/bin/python3 make_second_reader_pdfs.py [OUT_FOLDER]
"""
import os
import sys

OBSCURE_LINES = ["Call (512) 555-0142 today", "Counsel Thaddeus Holloway signed"]
PLAIN_LINES = ["SSN 219-09-9999 and (415) 555-0199 by phone", "Witness Priya Raman present"]


def obscure_name(code):
    # A name of letters that no glyph list has, different for every code.
    letters = "qxzjvk"
    name, n = "", code
    while True:
        name += letters[n % len(letters)]
        n //= len(letters)
        if n == 0:
            break
    return "zq" + name + "vx"


def literal(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_pdf(path, objects):
    out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    codes = sorted({ord(c) for line in OBSCURE_LINES for c in line})
    differences = " ".join("%d /%s" % (c, obscure_name(c)) for c in codes)
    content = ["BT /F1 12 Tf 72 720 Td 16 TL"]
    for line in OBSCURE_LINES:
        content.append(literal(line) + " Tj T*")
    content.append("ET BT /F2 12 Tf 72 640 Td 16 TL")
    for line in PLAIN_LINES:
        content.append(literal(line) + " Tj T*")
    content.append("ET")
    stream = "\n".join(content).encode("latin-1")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
        b"/F1 5 0 R /F2 6 0 R >> >> /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
        ("<< /Type /Font /Subtype /Type1 /BaseFont /Obscure /FirstChar 32 /LastChar 126 "
         "/Widths [%s] /Encoding << /Type /Encoding /Differences [%s] >> >>"
         % (" ".join(["600"] * 95), differences)).encode("latin-1"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    write_pdf(os.path.join(folder, "second-reader.pdf"), objects)


if __name__ == "__main__":
    main()
