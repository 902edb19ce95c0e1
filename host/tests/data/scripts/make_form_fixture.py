#!/usr/bin/env python3
"""Writes form.pdf: two pages of a filled form and comments.

Page 1: text field "name" (value "Alice Example", with an appearance), text field "ssn"
(value "123-45-6789", no appearance: the form asks for appearances), a note with a pop-up.
Page 2: text field "city" with one widget on each page ("Springfield", appearances), a
highlight with contents and an author. The form's /CO lists "ssn". qpdf rewrites the
hand-made file so its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "form.pdf")

def stream(text, extra=""):
    return f"<< /Length {len(text)} {extra}>>\nstream\n{text}\nendstream"

def text_ap(value):
    return stream(f"/Tx BMC q BT /Helv 10 Tf 2 6 Td ({value}) Tj ET Q EMC",
                  "/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 5 0 R >> >> ")

objects = {
    1: "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 8 0 R 13 0 R] /CO [8 0 R]"
       " /NeedAppearances true /DR << /Font << /Helv 5 0 R >> >> /DA (/Helv 10 Tf 0 g) >> >>",
    2: "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
    3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R"
       " /Resources << /Font << /Helv 5 0 R >> >> /Annots [6 0 R 8 0 R 10 0 R 11 0 R 14 0 R] >>",
    4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 12 0 R"
       " /Resources << /Font << /Helv 5 0 R >> >> /Annots [15 0 R 16 0 R] >>",
    5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    6: "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Alice Example) /Rect [100 700 300 720]"
       " /DA (/Helv 10 Tf 0 g) /F 4 /P 3 0 R /AP << /N 7 0 R >> >>",
    7: text_ap("Alice Example"),
    8: "<< /Type /Annot /Subtype /Widget /FT /Tx /T (ssn) /V (123-45-6789) /Rect [100 650 300 670]"
       " /DA (/Helv 10 Tf 0 g) /F 4 /P 3 0 R >>",
    9: stream("BT /Helv 12 Tf 100 740 Td (Application form) Tj ET"),
    10: "<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /Contents (Check the number)"
        " /T (Reviewer One) /M (D:20261214120000Z) /Popup 11 0 R >>",
    11: "<< /Type /Annot /Subtype /Popup /Rect [420 600 560 700] /Parent 10 0 R >>",
    12: stream("BT /Helv 12 Tf 100 740 Td (Second page) Tj ET"),
    13: "<< /FT /Tx /T (city) /V (Springfield) /DA (/Helv 10 Tf 0 g) /Kids [14 0 R 15 0 R] >>",
    14: "<< /Type /Annot /Subtype /Widget /Parent 13 0 R /Rect [100 600 300 620] /F 4 /P 3 0 R"
        " /AP << /N 17 0 R >> >>",
    15: "<< /Type /Annot /Subtype /Widget /Parent 13 0 R /Rect [100 600 300 620] /F 4 /P 4 0 R"
        " /AP << /N 17 0 R >> >>",
    16: "<< /Type /Annot /Subtype /Highlight /Rect [100 735 200 755]"
        " /QuadPoints [100 755 200 755 100 735 200 735] /Contents <FEFF" + "Heading is wrong \u2013 caf\u00e9 \u0152uvre \u0416".encode("utf-16-be").hex().upper() + "> /T (Reviewer Two) >>",
    17: text_ap("Springfield"),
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
