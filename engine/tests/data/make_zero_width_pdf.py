#!/usr/bin/env python3
"""Writes the fixtures of text whose box has no width or no size at all:

- zero-width.pdf: one page with the word "Label" and, apart from it, a figure label "b" in a
  font whose width for "b" is 0 (as some figure labels are set), so the label's box has no
  width.
- no-size.pdf: one page with the word "Label" and three words that draw nothing, so their
  boxes are points: "Unset" shown before any Tf (the text state's size is 0), "Nought" in a
  font of size 0 and "Flat" drawn through a matrix of zeros.

qpdf rewrites each hand-made file so its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def write_pdf(name, content):
    widths = " ".join("0" if code == ord("b") else "556" for code in range(32, 127))
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>"),
        4: f"<< /Length {len(content)} >>\nstream\n{content}\nendstream",
        5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        6: ("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding"
            f" /FirstChar 32 /LastChar 126 /Widths [{widths}] >>"),
    }

    body = "%PDF-1.7\n"
    for number in sorted(objects):
        body += f"{number} 0 obj\n{objects[number]}\nendobj\n"
    body += f"trailer\n<< /Size {max(objects) + 1} /Root 1 0 R >>\n%%EOF\n"

    with tempfile.NamedTemporaryFile("w", suffix=".pdf", delete=False) as raw:
        raw.write(body)
    try:
        result = subprocess.run(["qpdf", raw.name, os.path.join(here, name)],
                                capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


write_pdf("zero-width.pdf", "BT /F1 12 Tf 72 700 Td (Label) Tj ET\n"
                            "BT /F2 12 Tf 300 500 Td (b) Tj ET\n")
write_pdf("no-size.pdf", "BT 72 650 Td (Unset) Tj ET\n"
                         "BT /F1 0 Tf 72 600 Td (Nought) Tj ET\n"
                         "q 0 0 0 0 300 300 cm BT /F1 12 Tf (Flat) Tj ET Q\n"
                         "BT /F1 12 Tf 72 700 Td (Label) Tj ET\n")
