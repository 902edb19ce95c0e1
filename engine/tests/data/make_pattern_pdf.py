#!/usr/bin/env python3
"""Writes pattern-cells.pdf: content painted with a tiling pattern whose cell holds text.

Page 1: a rectangle filled with the pattern "P1" (its cell draws the word Cellword), under
the square mark "b(6)", and the words "Other words" beside it.
Page 2: the same rectangle beside the mark; the mark covers the word Plainword.
Page 3: a rectangle filled with the shading pattern "P2" (a gradient, no content of its
own) and one with the tiling pattern "P3" (a cell of lines only) under a mark that also
covers the word Gradword.
Page 4: a rectangle filled with the tiling pattern "P4", whose cell draws the word Formword
through a form XObject, under a mark.
qpdf rewrites the hand-made file so its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "pattern-cells.pdf")


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data.encode('latin-1'))} >>\nstream\n{data}\nendstream"


resources = ("<< /Font << /F1 4 0 R >> /Pattern << /P1 5 0 R /P2 6 0 R /P3 3 0 R /P4 43 0 R >>"
             " >>")
filled = "q /Pattern cs /P1 scn 72 600 200 100 re f Q\n"
objects = {
    1: "<< /Type /Catalog /Pages 2 0 R >>",
    2: "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R 40 0 R] /Count 4 >>",
    3: stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10]"
              " /XStep 10 /YStep 10 /Resources << >>", "0 0 m 10 10 l S"),
    4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    5: stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 20]"
              " /XStep 100 /YStep 20 /Resources << /Font << /F1 4 0 R >> >>",
              "BT /F1 10 Tf 2 5 Td (Cellword) Tj ET"),
    6: ("<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB"
        " /Coords [72 0 272 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0]"
        " /C1 [0 0 1] /N 1 >> >> >>"),
    7: stream("", "q /Pattern cs /P2 scn 72 600 200 100 re f Q\n"
              "q /Pattern cs /P3 scn 80 610 50 50 re f Q\n"
              "BT /F1 12 Tf 100 640 Td (Gradword) Tj ET BT /F1 12 Tf 72 400 Td (Kept words) Tj ET"),
    8: stream("", filled + "BT /F1 12 Tf 72 400 Td (Other words) Tj ET"),
    9: stream("", filled + "BT /F1 12 Tf 72 400 Td (Plainword stays not) Tj ET"),
    10: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R"
         f" /Resources {resources} /Annots [11 0 R] >>"),
    11: "<< /Type /Annot /Subtype /Square /Rect [60 590 290 710] /C [1 0 0] /Contents (b\\(6\\)) >>",
    20: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R"
         f" /Resources {resources} /Annots [21 0 R] >>"),
    21: "<< /Type /Annot /Subtype /Square /Rect [70 395 126 415] /C [1 0 0] /Contents (b\\(6\\)) >>",
    30: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R"
         f" /Resources {resources} /Annots [31 0 R] >>"),
    31: "<< /Type /Annot /Subtype /Square /Rect [60 590 290 710] /C [1 0 0] /Contents (b\\(6\\)) >>",
    40: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 42 0 R"
         f" /Resources {resources} /Annots [41 0 R] >>"),
    41: "<< /Type /Annot /Subtype /Square /Rect [60 590 290 710] /C [1 0 0] /Contents (b\\(6\\)) >>",
    42: stream("", "q /Pattern cs /P4 scn 72 600 200 100 re f Q\n"),
    43: stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 20]"
               " /XStep 100 /YStep 20 /Resources << /XObject << /Fm1 44 0 R >> >>", "/Fm1 Do"),
    44: stream("/Type /XObject /Subtype /Form /BBox [0 0 100 20]"
               " /Resources << /Font << /F1 4 0 R >> >>", "BT /F1 10 Tf 2 5 Td (Formword) Tj ET"),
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
