#!/usr/bin/env python3
"""Writes the fixtures of the page arrangement, copying and deletion tests.
Python 3 standard library only; run it in this folder, then check the results with
`qpdf --check`.

numbered.pdf: six pages, page k printing "Page k" (Helvetica 24 at 72 700). The page tree
  has an inner node holding pages 4 to 6 that gives them their /Resources, a media box of
  500 x 700 and /Rotate 90 by inheritance; pages 1 to 3 are US Letter with their own entries.
  Page 1 has a Text annotation with a pop-up; page 2 a link whose /Dest leads to page 3 and
  one whose /Dest leads to page 6.
letters.pdf: three US Letter pages printing "Sheet A", "Sheet B", "Sheet C", the source of
  inserted and replacing pages.
"""


def ref(n):
    return f"{n} 0 R"


def stream(data):
    return f"<< /Length {len(data)} >>\nstream\n{data}\nendstream"


def write(name, objects, root=1):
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
    out += f"trailer\n<< /Size {size} /Root {ref(root)} >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(name, "wb") as f:
        f.write(out)


FONT = "<< /Font << /F1 4 0 R >> >>"
HELVETICA = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def text_stream(text):
    return stream(f"BT /F1 24 Tf 72 700 Td ({text}) Tj ET")


# numbered.pdf
o = {}
o[1] = f"<< /Type /Catalog /Pages {ref(2)} >>"
o[2] = f"<< /Type /Pages /Kids [{ref(10)} {ref(11)} {ref(12)} {ref(3)}] /Count 6 >>"
o[3] = (f"<< /Type /Pages /Parent {ref(2)} /Kids [{ref(13)} {ref(14)} {ref(15)}] /Count 3 "
        f"/Resources {FONT} /MediaBox [0 0 500 700] /Rotate 90 >>")
o[4] = HELVETICA
for k in range(6):
    o[20 + k] = text_stream(f"Page {k + 1}")
own = f"/Parent {ref(2)} /MediaBox [0 0 612 792] /Resources {FONT}"
o[10] = f"<< /Type /Page {own} /Contents {ref(20)} /Annots [{ref(30)} {ref(31)}] >>"
o[11] = f"<< /Type /Page {own} /Contents {ref(21)} /Annots [{ref(32)} {ref(33)}] >>"
o[12] = f"<< /Type /Page {own} /Contents {ref(22)} >>"
for k in range(3):
    o[13 + k] = f"<< /Type /Page /Parent {ref(3)} /Contents {ref(23 + k)} >>"
o[30] = (f"<< /Type /Annot /Subtype /Text /Rect [300 600 320 620] /Contents (A note) "
         f"/P {ref(10)} /Popup {ref(31)} >>")
o[31] = f"<< /Type /Annot /Subtype /Popup /Rect [320 500 480 600] /Parent {ref(30)} /P {ref(10)} >>"
o[32] = f"<< /Type /Annot /Subtype /Link /Rect [72 600 200 620] /Border [0 0 0] /Dest [{ref(12)} /Fit] >>"
o[33] = f"<< /Type /Annot /Subtype /Link /Rect [72 560 200 580] /Border [0 0 0] /Dest [{ref(15)} /Fit] >>"
write("numbered.pdf", o)

# letters.pdf
o = {}
o[1] = f"<< /Type /Catalog /Pages {ref(2)} >>"
o[2] = f"<< /Type /Pages /Kids [{ref(10)} {ref(11)} {ref(12)}] /Count 3 >>"
o[4] = HELVETICA
for k, letter in enumerate("ABC"):
    o[20 + k] = text_stream(f"Sheet {letter}")
    o[10 + k] = (f"<< /Type /Page /Parent {ref(2)} /MediaBox [0 0 612 792] /Resources {FONT} "
                 f"/Contents {ref(20 + k)} >>")
write("letters.pdf", o)
