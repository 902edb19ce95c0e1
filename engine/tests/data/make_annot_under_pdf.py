#!/usr/bin/env python3
"""Writes annot-under.pdf: annotations of every kind under and beside redaction marks.

Page 1 (not rotated): a free-text annotation with UTF-16 contents, rich text and an old
appearance; a widget of the text field "name"; a stamp, an ink drawing, a note with its
pop-up and a reply outside the mark, a link to a URI, a file attachment - all under the
square mark "EX7" (which has a pop-up and a reply of its own); a stamp and the merged field
"keep" beside it; the square mark "b(7)" over nothing.
Page 2 (rotated 90): the second widget of "name" under the square mark "Кодекс".
Page 3 (rotated 90): a note under the square mark "AB"; the field tree of the widget beside
it loops (its two parents are each other's parent).
qpdf rewrites the hand-made file so its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "annot-under.pdf")


def utf16(text):
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data.encode('latin-1'))} >>\nstream\n{data}\nendstream"


objects = {}
objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>"
objects[2] = "<< /Type /Pages /Kids [10 0 R 40 0 R 50 0 R] /Count 3 >>"
objects[3] = ("<< /Fields [30 0 R 31 0 R 32 0 R] /CO [30 0 R] /DA (/Helv 10 Tf 0 g)"
              " /DR << /Font << /Helv 4 0 R >> >> >>")
objects[4] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
objects[5] = stream("/Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /Font << /Helv 4 0 R >> >>",
                    "BT /Helv 12 Tf 2 30 Td (Secret Unicode text) Tj ET")
objects[6] = stream("/Type /XObject /Subtype /Form /BBox [0 0 150 20] /Resources << /Font << /Helv 4 0 R >> >>",
                    "/Tx BMC BT /Helv 10 Tf 2 5 Td (John Secret) Tj ET EMC")
objects[7] = stream("/Type /EmbeddedFile", "Attached Secret")
objects[8] = stream("", "BT /F1 12 Tf 300 770 Td (Keep this line) Tj ET")
objects[9] = stream("", "BT /F1 12 Tf 50 770 Td (Second page) Tj ET")

page1 = {
    11: "<< /Type /Annot /Subtype /FreeText /Rect [50 600 250 650] /DA (/Helv 12 Tf 0 g)"
        " /Contents " + utf16("Secret Ünïcode ☃ text\nline 2") +
        " /RC (<body><p>Secret rich text</p></body>) /AP << /N 5 0 R >> >>",
    12: "<< /Type /Annot /Subtype /Widget /Rect [50 500 200 520] /Parent 30 0 R /P 10 0 R"
        " /AP << /N 6 0 R >> >>",
    13: "<< /Type /Annot /Subtype /Stamp /Rect [60 420 160 470] /Name /Approved /Contents (Stamp Secret) >>",
    14: "<< /Type /Annot /Subtype /Ink /Rect [60 340 160 400] /InkList [[60 340 160 400]] /Contents (Ink Secret) >>",
    15: "<< /Type /Annot /Subtype /Text /Rect [70 300 90 320] /Contents (Note Secret) /Popup 16 0 R >>",
    16: "<< /Type /Annot /Subtype /Popup /Rect [300 300 450 380] /Parent 15 0 R >>",
    17: "<< /Type /Annot /Subtype /Text /Rect [500 300 520 320] /IRT 15 0 R /Contents (Reply Secret) >>",
    18: "<< /Type /Annot /Subtype /Link /Rect [60 250 200 270] /Border [0 0 0]"
        " /A << /S /URI /URI (mailto:secret@example.com) >> >>",
    19: "<< /Type /Annot /Subtype /FileAttachment /Rect [60 200 80 220]"
        " /FS << /Type /Filespec /F (secret.txt) /EF << /F 7 0 R >> >> >>",
    20: "<< /Type /Annot /Subtype /Stamp /Rect [400 650 550 750] /Name /Draft /Contents (Keep stamp) >>",
    31: "<< /Type /Annot /Subtype /Widget /FT /Tx /T (keep) /V (Keep value) /Rect [400 500 550 520] /P 10 0 R >>",
    21: "<< /Type /Annot /Subtype /Square /Rect [40 190 260 660] /C [1 0 0] /Contents (EX7) /Popup 22 0 R >>",
    22: "<< /Type /Annot /Subtype /Popup /Rect [300 600 450 700] /Parent 21 0 R >>",
    23: "<< /Type /Annot /Subtype /Text /Rect [500 500 520 520] /IRT 21 0 R /Contents (Mark reply) >>",
    24: "<< /Type /Annot /Subtype /Square /Rect [400 100 550 150] /C [1 0 0] /Contents (b\\(7\\)) >>",
}
objects[10] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R"
               " /Resources << /Font << /F1 4 0 R >> >> /Annots [" +
               " ".join(f"{n} 0 R" for n in page1) + "] >>")
objects.update(page1)

objects[30] = "<< /FT /Tx /T (name) /V (John Secret) /Kids [12 0 R 41 0 R] >>"
objects[40] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 9 0 R"
               " /Resources << /Font << /F1 4 0 R >> >> /Annots [41 0 R 42 0 R] >>")
objects[41] = "<< /Type /Annot /Subtype /Widget /Rect [50 500 200 520] /Parent 30 0 R /P 40 0 R /AP << /N 6 0 R >> >>"
objects[42] = "<< /Type /Annot /Subtype /Square /Rect [40 490 210 700] /C [1 0 0] /Contents " + utf16("Кодекс") + " >>"

# Page 3: a loop in the field tree.
objects[50] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 9 0 R"
               " /Resources << /Font << /F1 4 0 R >> >> /Annots [51 0 R 52 0 R 53 0 R] >>")
objects[51] = "<< /Type /Annot /Subtype /Widget /Rect [50 500 200 520] /Parent 54 0 R /P 50 0 R >>"
objects[52] = "<< /Type /Annot /Subtype /Text /Rect [300 500 320 520] /Contents (Loop note) >>"
objects[53] = "<< /Type /Annot /Subtype /Square /Rect [40 490 330 700] /C [1 0 0] /Contents (AB) >>"
objects[54] = "<< /T (loop) /Parent 55 0 R /Kids [51 0 R] >>"
objects[55] = "<< /T (loop2) /Parent 54 0 R /Kids [54 0 R] >>"
objects[32] = "<< /T (top) /Kids [55 0 R] >>"

size = max(objects) + 1
body = "%PDF-1.7\n"
for number in range(1, size):
    text = objects.get(number, "null")
    body += f"{number} 0 obj\n{text}\nendobj\n"
body += f"trailer\n<< /Size {size} /Root 1 0 R >>\n%%EOF\n"

with tempfile.NamedTemporaryFile("wb", suffix=".pdf", delete=False) as raw:
    raw.write(body.encode("utf-8"))
try:
    result = subprocess.run(["qpdf", "--object-streams=disable", raw.name, out],
                            capture_output=True, text=True)
    if result.returncode not in (0, 3):
        sys.exit(result.stderr)
finally:
    os.unlink(raw.name)
