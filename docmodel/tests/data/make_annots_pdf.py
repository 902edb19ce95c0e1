#!/usr/bin/env python3
"""Writes annots.pdf, the annotation fixture. Python 3 standard library only; run it in this
folder, then check the result with `qpdf --check annots.pdf`.

Pages 1 to 4: media box 300 x 400, /Rotate 0, 90, 180 and 270, nothing drawn.
Page 5: media box 400 x 400 with the annotations the removal tests take apart:
        Text (object 30) with its Popup (31), Square (32), FreeText with /IT
        /FreeTextTypeWriter (33), Link with a URI action (34), Widget of a text field (35,
        in the form's /Fields), Highlight with /Subj and /Contents (36), Text (37) with its
        Popup (38) and a /Contents that is a stream (39).
Page 6: media box 400 x 600, crop box inset 10 on each side; a red square drawn at
        150 250 50 50 under a Square annotation of the same place, and a Square at
        350 500 380 520.
Page 7: media box 200 x 200, empty (the target of the copies).
Page 8: media box 400 x 400; a blue rectangle at 50 50 100 50, a green rectangle 60 150 80 40
        inside a clip 40 40 200 200, and under a Highlight of the blue rectangle.
"""

import os

objects = {}


def ref(n):
    return f"{n} 0 R"


def stream(data, extra=""):
    return f"<< /Length {len(data)}{extra} >>\nstream\n{data}\nendstream"


CATALOG, PAGES, FORM = 1, 2, 3
PAGE_OBJS = [10, 11, 12, 13, 14, 15, 16, 17]
C6, C8 = 20, 21

objects[CATALOG] = f"<< /Type /Catalog /Pages {ref(PAGES)} /AcroForm {ref(FORM)} >>"
objects[PAGES] = (f"<< /Type /Pages /Kids [{' '.join(ref(p) for p in PAGE_OBJS)}] "
                  f"/Count {len(PAGE_OBJS)} >>")
objects[FORM] = f"<< /Fields [{ref(35)}] >>"

for i, rotate in enumerate([0, 90, 180, 270]):
    objects[PAGE_OBJS[i]] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 300 400] "
                             f"/Rotate {rotate} /Resources << >> >>")

P5 = PAGE_OBJS[4]
annots5 = [30, 31, 32, 33, 34, 35, 36, 37, 38]
objects[P5] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 400 400] /Resources << >> "
               f"/Annots [{' '.join(ref(a) for a in annots5)}] >>")
objects[30] = (f"<< /Type /Annot /Subtype /Text /Rect [20 300 40 320] /Contents (Note one) "
               f"/Popup {ref(31)} /P {ref(P5)} >>")
objects[31] = f"<< /Type /Annot /Subtype /Popup /Rect [50 250 200 320] /Parent {ref(30)} >>"
objects[32] = "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [0 0 1] >>"
objects[33] = ("<< /Type /Annot /Subtype /FreeText /IT /FreeTextTypeWriter "
               "/Rect [220 100 380 150] /Contents (Typed) /DA (/Helv 12 Tf 0 g) >>")
objects[34] = ("<< /Type /Annot /Subtype /Link /Rect [20 20 120 60] /Border [0 0 0] "
               "/A << /S /URI /URI (https://example.org/) >> >>")
objects[35] = ("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [200 20 300 60] "
               f"/P {ref(P5)} >>")
objects[36] = ("<< /Type /Annot /Subtype /Highlight /Rect [100 250 200 270] "
               "/QuadPoints [100 270 200 270 100 250 200 250] /C [1 1 0] "
               "/Subj (Check) /Contents (Highlighted text) >>")
objects[37] = (f"<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents {ref(39)} "
               f"/Popup {ref(38)} >>")
objects[38] = f"<< /Type /Annot /Subtype /Popup /Rect [250 200 380 280] /Parent {ref(37)} >>"
objects[39] = stream("not a string")

P6 = PAGE_OBJS[5]
objects[P6] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 400 600] "
               f"/CropBox [10 10 390 590] /Resources << >> /Contents {ref(C6)} "
               f"/Annots [{ref(40)} {ref(41)}] >>")
objects[C6] = stream("1 0 0 rg 150 250 50 50 re f")
objects[40] = "<< /Type /Annot /Subtype /Square /Rect [150 250 200 300] /C [1 0 0] /F 4 >>"
objects[41] = "<< /Type /Annot /Subtype /Square /Rect [350 500 380 520] /C [0 0 1] /F 4 >>"

objects[PAGE_OBJS[6]] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 200 200] "
                         "/Resources << >> >>")

P8 = PAGE_OBJS[7]
objects[P8] = (f"<< /Type /Page /Parent {ref(PAGES)} /MediaBox [0 0 400 400] /Resources << >> "
               f"/Contents {ref(C8)} /Annots [{ref(42)}] >>")
objects[C8] = stream("0 0 1 rg 50 50 100 50 re f\nq 40 40 200 200 re W n 0 1 0 rg "
                     "60 150 80 40 re f Q")
objects[42] = ("<< /Type /Annot /Subtype /Highlight /Rect [50 50 150 100] "
               "/QuadPoints [50 100 150 100 50 50 150 50] /C [1 1 0] /F 4 >>")

out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for number in sorted(objects):
    offsets[number] = len(out)
    out += f"{number} 0 obj\n{objects[number]}\nendobj\n".encode("latin-1")
xref = len(out)
size = max(objects) + 1
out += f"xref\n0 {size}\n0000000000 65535 f \n".encode()
for number in range(1, size):
    if number in offsets:
        out += f"{offsets[number]:010d} 00000 n \n".encode()
    else:
        out += b"0000000000 65535 f \n"
out += f"trailer\n<< /Size {size} /Root {ref(CATALOG)} >>\nstartxref\n{xref}\n%%EOF\n".encode()
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "annots.pdf"), "wb") as f:
    f.write(out)
