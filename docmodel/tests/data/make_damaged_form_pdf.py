#!/usr/bin/env python3
"""Writes damaged-form.pdf: one page whose content draws a line of Helvetica text and then a
form XObject whose stream cannot be decoded (it claims /FlateDecode but holds bytes that are
no zlib data). The file's structure is sound, so the document and the page open; the host
fails only when something reads the form's content. Python 3 standard library only; run it
in this folder. `qpdf --check damaged-form.pdf` reports the structure as sound, and
`qpdf --show-object=5 --filtered-stream-data damaged-form.pdf` fails to decode the form.
"""

import os

objects = {}


def stream(data, extra=""):
    return f"<< /Length {len(data)}{extra} >>\nstream\n{data}\nendstream"


objects[1] = "<< /Type /Catalog /Pages 2 0 R >>"
objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
objects[3] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
              " /Resources << /Font << /F1 6 0 R >> /XObject << /Fm1 5 0 R >> >> >>")
objects[4] = stream("BT /F1 24 Tf 72 700 Td (Visible text) Tj ET\nq /Fm1 Do Q")
objects[5] = stream("this is not zlib data",
                    " /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Filter /FlateDecode"
                    " /Resources << /Font << /F1 6 0 R >> >>")
objects[6] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"

out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for n in sorted(objects):
    offsets[n] = len(out)
    out += f"{n} 0 obj\n{objects[n]}\nendobj\n".encode("latin-1")
xref = len(out)
count = max(objects) + 1
out += f"xref\n0 {count}\n0000000000 65535 f \n".encode()
for n in range(1, count):
    out += f"{offsets[n]:010d} 00000 n \n".encode()
out += f"trailer\n<< /Size {count} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "damaged-form.pdf"), "wb") as f:
    f.write(out)
