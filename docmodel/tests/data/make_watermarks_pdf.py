#!/usr/bin/env python3
"""Writes watermarks.pdf: one page whose content holds stamped texts in marked-content
containers, for the removal of stamps. Top-level elements, in order:
  0 "Watermark" container: the text DRAFT
  1 "watermark" container: DRAFT          (another tag: the case of a tag counts)
  2 "Artifact" container: DRAFT
  3 "Watermark" container: DRAFT and a line
  4 "Watermark" container: Copy
  5 "Watermark" container, empty
  6 the text DRAFT outside any container
  7 "Watermark" container: draft
Python 3 standard library only; run it in this folder."""

import os

lines = []
def text(y, s):
    return f"BT /F1 24 Tf 1 0 0 1 72 {y} Tm ({s}) Tj ET"

lines.append("/Watermark BMC " + text(700, "DRAFT") + " EMC")
lines.append("/watermark BMC " + text(660, "DRAFT") + " EMC")
lines.append("/Artifact BMC " + text(620, "DRAFT") + " EMC")
lines.append("/Watermark BMC " + text(580, "DRAFT") + " 300 580 m 400 600 l S EMC")
lines.append("/Watermark BMC " + text(540, "Copy") + " EMC")
lines.append("/Watermark BMC EMC")
lines.append(text(500, "DRAFT"))
lines.append("/Watermark BMC " + text(460, "draft") + " EMC")
content = "\n".join(lines) + "\n"

objects = {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
    4: f"<< /Length {len(content)} >>\nstream\n{content}endstream",
    5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
}

out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for number in sorted(objects):
    offsets[number] = len(out)
    out += f"{number} 0 obj\n{objects[number]}\nendobj\n".encode("latin-1")
xref = len(out)
out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
for number in sorted(objects):
    out += f"{offsets[number]:010d} 00000 n \n".encode()
out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "watermarks.pdf"), "wb") as f:
    f.write(out)
