#!/usr/bin/python3
"""Writes satisfied-marks.pdf: marks with nothing left to redact under them beside marks that
redact, and a mark over content that cannot be redacted. Each mark's code is its contents.

Page 1 (crop box [0 0 612 700] on a 612 x 792 media box): the words "Public words stay but
Wolfram goes away" at y = 650.
  AAA  a square over "Wolfram", with a pop-up;
  BBB  a highlight over "Wolfram" after it (its area comes first, so it redacts the word and
       AAA finds nothing left), with a pop-up;
  CCC  a square over the word "Outlier" drawn at y = 740, outside the crop box, with a pop-up;
  DDD  a square over blank paper.
Page 2: a rectangle filled with a tiling pattern whose cell draws the word "Cellword"
through a form XObject (the redaction cannot remove it there) under the square EEE; the word "Plainword" under the squares FFF
and GGG (GGG redacts it, FFF finds nothing left).
qpdf rewrites the hand-made file so its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

from reportlab.pdfbase.pdfmetrics import stringWidth

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "satisfied-marks.pdf")


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data.encode('latin-1'))} >>\nstream\n{data}\nendstream"


def annot(subtype, rect, code, extra=""):
    r = " ".join(f"{v:g}" for v in rect)
    return f"<< /Type /Annot /Subtype /{subtype} /Rect [{r}] /C [1 0 0] /Contents ({code}){extra} >>"


def popup(parent, rect):
    r = " ".join(f"{v:g}" for v in rect)
    return f"<< /Type /Annot /Subtype /Popup /Rect [{r}] /Parent {parent} 0 R /Open false >>"


before = "Public words stay but "
start = 72 + stringWidth(before, "Helvetica", 12)
end = start + stringWidth("Wolfram", "Helvetica", 12)
wolfram = [start - 1, 645, end + 1, 661]
quads = f"/QuadPoints [{start - 1:g} 661 {end + 1:g} 661 {start - 1:g} 645 {end + 1:g} 645]"
plain = [70, 395, 72 + stringWidth("Plainword", "Helvetica", 12) + 2, 415]

resources = "<< /Font << /F1 4 0 R >> /Pattern << /P1 5 0 R >> >>"
objects = {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [10 0 R 30 0 R] /Count 2 >>",
    4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    5: stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 20]"
              " /XStep 100 /YStep 20 /Resources << /XObject << /Fm1 6 0 R >> >>", "/Fm1 Do"),
    6: stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20]"
              " /Resources << /Font << /F1 4 0 R >> >>", "BT /F1 10 Tf 2 5 Td (Cellword) Tj ET"),
    8: stream("", "BT /F1 12 Tf 72 650 Td (Public words stay but Wolfram goes away) Tj ET\n"
              "BT /F1 12 Tf 72 740 Td (Outlier) Tj ET"),
    9: stream("", "q /Pattern cs /P1 scn 72 600 200 100 re f Q\n"
              "BT /F1 12 Tf 72 400 Td (Plainword) Tj ET BT /F1 12 Tf 72 300 Td (Kept words) Tj ET"),
    10: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [0 0 612 700]"
         f" /Contents 8 0 R /Resources {resources}"
         " /Annots [11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R] >>"),
    11: annot("Square", wolfram, "AAA", " /Popup 12 0 R"),
    12: popup(11, [400, 500, 550, 600]),
    13: annot("Highlight", wolfram, "BBB", f" {quads} /Popup 14 0 R"),
    14: popup(13, [400, 400, 550, 500]),
    15: annot("Square", [60, 730, 130, 760], "CCC", " /Popup 16 0 R"),
    16: popup(15, [400, 300, 550, 400]),
    17: annot("Square", [300, 100, 400, 150], "DDD"),
    30: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R"
         f" /Resources {resources} /Annots [31 0 R 32 0 R 33 0 R] >>"),
    31: annot("Square", [60, 590, 290, 710], "EEE"),
    32: annot("Square", plain, "FFF"),
    33: annot("Square", plain, "GGG"),
}

size = max(objects) + 1
body = "%PDF-1.7\n"
for number in range(1, size):
    text = objects.get(number, "null")
    body += f"{number} 0 obj\n{text}\nendobj\n"
body += f"trailer\n<< /Size {size} /Root 1 0 R >>\n%%EOF\n"

with tempfile.NamedTemporaryFile("wb", suffix=".pdf", delete=False) as raw:
    raw.write(body.encode("latin-1"))
try:
    result = subprocess.run(["qpdf", "--object-streams=disable", raw.name, out],
                            capture_output=True, text=True)
    if result.returncode not in (0, 3):
        sys.exit(result.stderr)
finally:
    os.unlink(raw.name)
