#!/usr/bin/env python3
"""Writes area-marks.pdf: one page whose annotations are redaction marks of every kind the
area builder reads, plus annotations that are no marks. qpdf rewrites the hand-made file so
its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "area-marks.pdf")

def utf16(text):
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"

annots = [
    # 0: a note, no mark
    "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) >>",
    # 1: a highlight with three quadrilaterals and a two-line code
    "<< /Type /Annot /Subtype /Highlight /Rect [100 600 300 700]"
    " /QuadPoints [100 700 200 700 100 680 200 680  100 660 300 660 100 640 300 640"
    "  150 620 250 620 150 600 250 600 1 2 3] /Contents (b\\(6\\)\\r\\nsecond line) >>",
    # 2: a highlight without quadrilaterals, its Rect stored with swapped corners
    "<< /Type /Annot /Subtype /Highlight /Rect [400 500 300 450] /Contents " + utf16("Кодекс") + " >>",
    # 3: a square whose contents start with CR LF
    "<< /Type /Annot /Subtype /Square /Rect [50 100 150 200] /Contents (\\r\\n  Code X  ) >>",
    # 4: a strike-out whose code breaks with LF alone; a remainder after its quadrilateral
    "<< /Type /Annot /Subtype /StrikeOut /Rect [50 300 150 320] /QuadPoints [50 320 150 320 50 300 150 300 9 9]"
    " /Contents (a\\nb) >>",
    # 5: an underline without contents
    "<< /Type /Annot /Subtype /Underline /Rect [50 400 150 420]"
    " /QuadPoints [50 420 150 420 50 400 150 400] >>",
    # 6: an ink annotation, no mark
    "<< /Type /Annot /Subtype /Ink /Rect [0 0 5 5] /InkList [[0 0 5 5]] >>",
]

objects = ["<< /Type /Catalog /Pages 2 0 R >>",
           "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" +
           " ".join(f"{4 + i} 0 R" for i in range(len(annots))) + "] >>"] + annots

body = "%PDF-1.7\n"
for number, text in enumerate(objects, 1):
    body += f"{number} 0 obj\n{text}\nendobj\n"
body += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\n%%EOF\n"

with tempfile.NamedTemporaryFile("w", suffix=".pdf", delete=False) as raw:
    raw.write(body)
try:
    result = subprocess.run(["qpdf", raw.name, out], capture_output=True, text=True)
    if result.returncode not in (0, 3):
        sys.exit(result.stderr)
finally:
    os.unlink(raw.name)
