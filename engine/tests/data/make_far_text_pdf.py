#!/usr/bin/env python3
"""Writes far-text.pdf: one page with the words "Alpha Beta" where they can be seen and
text moved to the ends of the range of page coordinates the marks can hold (+-32768): a
run moved 2^31 units left after "Alpha Beta" in the same text object, and in text objects
of their own runs 2^31 units to the left, to the right, below and above. qpdf rewrites the
hand-made file so its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "far-text.pdf")

content = ("BT /F1 12 Tf 72 720 Td (Alpha Beta) Tj -2147483648 -20 Td (Gamma) Tj ET\n"
           "BT /F1 12 Tf -2147483648 500 Td (West) Tj ET\n"
           "BT /F1 12 Tf 2147483647 400 Td (East) Tj ET\n"
           "BT /F1 12 Tf 100 -2147483648 Td (South) Tj ET\n"
           "BT /F1 12 Tf 100 2147483647 Td (North) Tj ET\n")
objects = {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    3: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>"),
    4: f"<< /Length {len(content)} >>\nstream\n{content}\nendstream",
    5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
}

body = "%PDF-1.7\n"
for number in sorted(objects):
    body += f"{number} 0 obj\n{objects[number]}\nendobj\n"
body += f"trailer\n<< /Size {max(objects) + 1} /Root 1 0 R >>\n%%EOF\n"

with tempfile.NamedTemporaryFile("w", suffix=".pdf", delete=False) as raw:
    raw.write(body)
try:
    result = subprocess.run(["qpdf", raw.name, out], capture_output=True, text=True)
    if result.returncode not in (0, 3):
        sys.exit(result.stderr)
finally:
    os.unlink(raw.name)
