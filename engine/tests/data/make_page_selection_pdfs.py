#!/usr/bin/python3
"""Writes the fixtures of the page-selection and direct-redaction tests (run from anywhere).

emails-3.pdf          three pages, each with one e-mail address (ada@example.com on page 1,
                      bruno@example.com on page 2, chiara@example.com on page 3) in a line of
                      words that stay, the line "Closing words of page N" and a small grey
                      image.
email-over-pattern.pdf two pages: page 1 holds the address ada@example.com on a plain page;
                      page 2 holds bruno@example.com over a rectangle filled with a tiling
                      pattern whose cell draws the word Cellword through a form XObject,
                      content the redaction cannot take apart, so a redaction area over the
                      address fails that page.
The second file is written by hand and rewritten by qpdf so its cross-reference table is
exact."""
import os
import subprocess
import sys
import tempfile

from PIL import Image
from reportlab.lib.pagesizes import letter
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def emails_3():
    c = canvas.Canvas(os.path.join(HERE, "emails-3.pdf"), pagesize=letter, invariant=1)
    grey = ImageReader(Image.new("RGB", (4, 4), (128, 128, 128)))
    for number, who in enumerate(["ada", "bruno", "chiara"], start=1):
        c.setFont("Helvetica", 12)
        c.drawString(72, 700, f"Page {number} asks {who}@example.com about the claim")
        c.drawString(72, 660, f"Closing words of page {number}")
        c.drawImage(grey, 400, 500, 40, 40)
        c.showPage()
    c.save()


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data.encode('latin-1'))} >>\nstream\n{data}\nendstream"


def email_over_pattern():
    resources = "<< /Font << /F1 4 0 R >> /Pattern << /P1 5 0 R >> >>"
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [10 0 R 20 0 R] /Count 2 >>",
        4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        5: stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 20]"
                  " /XStep 100 /YStep 20 /Resources << /XObject << /Fm1 3 0 R >> >>", "/Fm1 Do"),
        3: stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20]"
                  " /Resources << /Font << /F1 4 0 R >> >>", "BT /F1 10 Tf 2 5 Td (Cellword) Tj ET"),
        6: stream("", "BT /F1 12 Tf 72 700 Td (Page 1 asks ada@example.com about the claim) Tj ET"),
        7: stream("", "q /Pattern cs /P1 scn 60 680 400 50 re f Q\n"
                  "BT /F1 12 Tf 72 700 Td (Page 2 asks bruno@example.com about the claim) Tj ET"),
        10: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R"
             f" /Resources {resources} >>"),
        20: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R"
             f" /Resources {resources} >>"),
    }
    size = max(objects) + 1
    body = "%PDF-1.7\n"
    for number in range(1, size):
        body += f"{number} 0 obj\n{objects.get(number, 'null')}\nendobj\n"
    body += f"trailer\n<< /Size {size} /Root 1 0 R >>\n%%EOF\n"
    with tempfile.NamedTemporaryFile("wb", suffix=".pdf", delete=False) as raw:
        raw.write(body.encode("latin-1"))
    try:
        result = subprocess.run(["qpdf", "--object-streams=disable", "--deterministic-id",
                                 raw.name, os.path.join(HERE, "email-over-pattern.pdf")],
                                capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


emails_3()
email_over_pattern()
