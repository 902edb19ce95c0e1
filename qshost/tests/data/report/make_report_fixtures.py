#!/usr/bin/python3
"""Makes the fixtures of what qshost batch says about a file (run from anywhere):

  marks.pdf         four values the built-in patterns find, one mark each: two e-mail
                    addresses and a social security number on page 1, one e-mail address on
                    page 2 (78 characters in all), beside words that stay; and one image on
                    page 2
  pattern-cell.pdf  page 1: a word under a square mark, redacted as usual; page 2: two
                    rectangles filled with a tiling pattern whose cell draws the word
                    Cellsecret through a form XObject, under one square mark; page 3: one
                    such rectangle under a mark. Text a cell draws through a form cannot be
                    redacted there, so redacting the file is refused.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image
from reportlab.lib.pagesizes import letter
from reportlab.lib.utils import ImageReader
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def marks():
    c = canvas.Canvas(os.path.join(HERE, "marks.pdf"), pagesize=letter, invariant=1)
    c.setFont("Helvetica", 12)
    c.drawString(72, 720, "Write to alice.smith@example.org today.")
    c.drawString(72, 690, "Copy to dan.white@example.com please.")
    c.drawString(72, 660, "Number 219-09-9999 on file.")
    c.showPage()
    c.setFont("Helvetica", 12)
    c.drawString(72, 720, "Team carol.jones@example.net only.")
    c.drawImage(ImageReader(Image.new("RGB", (40, 30), (40, 90, 160))), 72, 500, 80, 60)
    c.showPage()
    c.save()


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data.encode('latin-1'))} >>\nstream\n{data}\nendstream"


def pattern_cell():
    resources = "<< /Font << /F1 4 0 R >> /Pattern << /P1 5 0 R >> >>"
    filled = "q /Pattern cs /P1 scn {} re f Q\n"
    page = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {} 0 R"
            f" /Resources {resources} /Annots [{{}} 0 R] >>")
    mark = "<< /Type /Annot /Subtype /Square /Rect [{}] /C [1 0 0] /Contents (b\\(6\\)) >>"
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R] /Count 3 >>",
        4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        5: stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 20]"
                  " /XStep 100 /YStep 20 /Resources << /XObject << /Fm1 6 0 R >> >>",
                  "/Fm1 Do"),
        6: stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20]"
                  " /Resources << /Font << /F1 4 0 R >> >>",
                  "BT /F1 10 Tf 2 5 Td (Cellsecret) Tj ET"),
        11: stream("", "BT /F1 12 Tf 72 700 Td (Plainsecret and words that stay) Tj ET"),
        12: "<< /Type /Annot /Subtype /Square /Rect [70 695 140 715] /C [1 0 0] /Contents (b\\(6\\)) >>",
        21: stream("", filled.format("72 600 200 40") + filled.format("72 650 200 40") +
                   "BT /F1 12 Tf 72 400 Td (Words beside the pattern) Tj ET"),
        22: mark.format("60 590 290 700"),
        31: stream("", filled.format("72 600 200 40")),
        32: mark.format("60 590 290 650"),
    }
    objects[10] = page.format(11, 12)
    objects[20] = page.format(21, 22)
    objects[30] = page.format(31, 32)
    size = max(objects) + 1
    body = "%PDF-1.7\n"
    for number in range(1, size):
        body += f"{number} 0 obj\n{objects.get(number, 'null')}\nendobj\n"
    body += f"trailer\n<< /Size {size} /Root 1 0 R >>\n%%EOF\n"
    # qpdf rewrites the hand-made file so its cross-reference table is exact.
    with tempfile.NamedTemporaryFile("wb", suffix=".pdf", delete=False) as raw:
        raw.write(body.encode("latin-1"))
    try:
        result = subprocess.run(["qpdf", "--object-streams=disable", raw.name,
                                 os.path.join(HERE, "pattern-cell.pdf")],
                                capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


marks()
pattern_cell()
