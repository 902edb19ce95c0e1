#!/usr/bin/env python3
"""Writes features.pdf, the page-feature fixture. Python 3 standard library only; run it in
this folder, then check the result with `qpdf --check features.pdf`.

Page 1: two images inside a marked-content container (an image XObject and an inline image)
        and one image XObject at top level, a path, a transition (/Trans), and annotations:
        Link/GoTo, Link/URI, Link/GoToR, Link/Launch, Widget/JavaScript, Widget/SubmitForm,
        Widget/ResetForm, Text (with a Popup), FreeText, Highlight, Stamp, Square (no action).
Page 2: /Rotate 270 and a rectangle filled at 50 per cent opacity (an ExtGState /ca 0.5).
Page 3: one line of Helvetica text and nothing else.
"""

import os

objects = {}


def ref(n):
    return f"{n} 0 R"


def stream(data, extra=""):
    return f"<< /Length {len(data)}{extra} >>\nstream\n{data}\nendstream"


CATALOG, PAGES, FONT, IMAGE, GSTATE = 1, 2, 3, 4, 5
P1, C1, P2, C2, P3, C3 = 10, 11, 12, 13, 14, 15

objects[CATALOG] = f"<< /Type /Catalog /Pages {ref(PAGES)} >>"
objects[PAGES] = f"<< /Type /Pages /Kids [{ref(P1)} {ref(P2)} {ref(P3)}] /Count 3 >>"
objects[FONT] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
# A 2x2 RGB image: red, green, blue, white.
pixels = "FF000000FF000000FFFFFFFF"
objects[IMAGE] = stream(pixels + ">", " /Type /XObject /Subtype /Image /Width 2 /Height 2"
                        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /ASCIIHexDecode")
objects[GSTATE] = "<< /Type /ExtGState /ca 0.5 /CA 0.5 >>"

page1 = ("/Container <</Tag 1>> BDC\n"
         "q 50 0 0 50 72 600 cm /Im1 Do Q\n"
         "q 50 0 0 50 150 600 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID\n" + pixels + ">\nEI Q\n"
         "EMC\n"
         "q 50 0 0 50 228 600 cm /Im1 Do Q\n"
         "0 0 1 RG 2 w 72 500 m 300 500 l S\n")
objects[C1] = stream(page1)

annots = []
next_obj = 30


def annot(body):
    global next_obj
    n = next_obj
    next_obj += 1
    objects[n] = body
    annots.append(n)
    return n


def rect(i):
    x = 72 + (i % 4) * 120
    y = 300 - (i // 4) * 60
    return f"[{x} {y} {x + 100} {y + 40}]"


annot(f"<< /Type /Annot /Subtype /Link {'/Rect ' + rect(0)} /Border [0 0 0]"
      f" /A << /S /GoTo /D [{ref(P3)} /Fit] >> >>")
annot(f"<< /Type /Annot /Subtype /Link {'/Rect ' + rect(1)} /Border [0 0 0]"
      " /A << /S /URI /URI (https://example.com/) >> >>")
annot(f"<< /Type /Annot /Subtype /Link {'/Rect ' + rect(2)} /Border [0 0 0]"
      " /A << /S /GoToR /F (other.pdf) /D [0 /Fit] >> >>")
annot(f"<< /Type /Annot /Subtype /Link {'/Rect ' + rect(3)} /Border [0 0 0]"
      " /A << /S /Launch /F (notes.txt) >> >>")
annot(f"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (Script) {'/Rect ' + rect(4)}"
      " /A << /S /JavaScript /JS (app.alert\\(1\\);) >> >>")
annot(f"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (Submit) {'/Rect ' + rect(5)}"
      " /A << /S /SubmitForm /F << /FS /URL /F (https://example.com/submit) >> >> >>")
annot(f"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (Reset) {'/Rect ' + rect(6)}"
      " /A << /S /ResetForm >> >>")
popup = next_obj + 1
note = annot(f"<< /Type /Annot /Subtype /Text {'/Rect ' + rect(7)} /Contents (A note) /Popup {ref(popup)} >>")
annot(f"<< /Type /Annot /Subtype /Popup {'/Rect ' + rect(8)} /Parent {ref(note)} >>")
annot(f"<< /Type /Annot /Subtype /FreeText {'/Rect ' + rect(9)} /Contents (Free text) /DA (/Helv 12 Tf 0 g) >>")
annot(f"<< /Type /Annot /Subtype /Highlight {'/Rect ' + rect(10)}"
      " /QuadPoints [72 160 172 160 72 140 172 140] >>")
annot(f"<< /Type /Annot /Subtype /Stamp {'/Rect ' + rect(11)} /Name /Approved >>")
annot(f"<< /Type /Annot /Subtype /Square {'/Rect ' + rect(12)} >>")
fields = [n for n in annots if "/Widget" in objects[n]]
objects[CATALOG] = (f"<< /Type /Catalog /Pages {ref(PAGES)}"
                    f" /AcroForm << /Fields [{' '.join(ref(n) for n in fields)}] >> >>")

objects[P1] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 612 792]"
               f" /Resources << /XObject << /Im1 {ref(IMAGE)} >> >> /Contents {ref(C1)}"
               f" /Annots [{' '.join(ref(n) for n in annots)}] /Trans << /Type /Trans /S /Dissolve /D 1 >> >>")

objects[C2] = stream("/GS1 gs 1 0 0 rg 100 100 200 200 re f\n")
objects[P2] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 612 792] /Rotate 270"
               f" /Resources << /ExtGState << /GS1 {ref(GSTATE)} >> >> /Contents {ref(C2)} >>")

objects[C3] = stream("BT /F1 24 Tf 72 700 Td (Plain page) Tj ET\n")
objects[P3] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 612 792]"
               f" /Resources << /Font << /F1 {ref(FONT)} >> >> /Contents {ref(C3)} >>")

out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for number in sorted(objects):
    offsets[number] = len(out)
    out += f"{number} 0 obj\n{objects[number]}\nendobj\n".encode("latin-1")
size = max(objects) + 1
xref = len(out)
out += f"xref\n0 {size}\n0000000000 65535 f \n".encode()
for number in range(1, size):
    if number in offsets:
        out += f"{offsets[number]:010d} 00000 n \n".encode()
    else:
        out += b"0000000000 65535 f \n"
out += f"trailer\n<< /Size {size} /Root {ref(CATALOG)} >>\nstartxref\n{xref}\n%%EOF\n".encode()
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "features.pdf"), "wb") as f:
    f.write(out)
