#!/usr/bin/env python3
"""Writes filespecs.pdf: a one-page PDF whose link annotations name other files through
file specifications of every form the file-specification tests read, and whose catalog
holds an array of names, strings and other objects for the Cos collectors.

The file is written by hand (standard library only) so that it holds exactly these
objects. Run it from anywhere:

    python3 common/tests/data/make_filespec_pdf.py

Link annotations, in order, with the file specification of their action's /F entry:
  1. GoToR, the string (other.pdf)
  2. Launch, a dictionary with /UF "data/résumé.txt" (UTF-16) and /F (data/resume.txt)
  3. GoToR, a dictionary with /FS /URL: names no file
  4. GoToR, the string (/C/data/test.pdf): a device-independent absolute path
  5. Launch, a dictionary with only /Unix (../up.pdf)
  6. GoToR, the integer 42: not a file specification
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def utf16(text):
    """A PDF text string in UTF-16BE with its byte-order mark, as a hex string."""
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"


FILE_SPECS = [
    ("GoToR", "(other.pdf)"),
    ("Launch", "<< /Type /Filespec /UF %s /F (data/resume.txt) >>" % utf16("data/résumé.txt")),
    ("GoToR", "<< /Type /Filespec /FS /URL /F (https://example.com/x.pdf) >>"),
    ("GoToR", "(/C/data/test.pdf)"),
    ("Launch", "<< /Type /Filespec /Unix (../up.pdf) >>"),
    ("GoToR", "42"),
]


def main():
    first_annot = 5
    content = b"BT /F1 12 Tf 72 740 Td (Links to other files) Tj ET\n"
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /QSCollect [/Alpha (Beta\\tGamma) 42 () "
           "%s] >>" % utf16("\u0394\u0001x"),
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> "
           "/Annots [%s] >>" % " ".join("%d 0 R" % (first_annot + i) for i in range(len(FILE_SPECS))),
        4: b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    }
    for i, (kind, spec) in enumerate(FILE_SPECS):
        action = "<< /S /%s /F %s%s >>" % (kind, spec, " /D [0 /Fit]" if kind == "GoToR" else "")
        objects[first_annot + i] = (
            "<< /Type /Annot /Subtype /Link /Rect [72 %d 300 %d] /Border [0 0 0] /A %s >>"
            % (700 - 40 * i, 720 - 40 * i, action))

    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        body = objects[number]
        if isinstance(body, str):
            body = body.encode("latin-1")
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(os.path.join(HERE, "filespecs.pdf"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
