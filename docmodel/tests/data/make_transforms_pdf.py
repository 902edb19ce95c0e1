#!/usr/bin/env python3
"""Writes transforms.pdf, the fixture of the content transforms. Python 3 standard library
only; run it in this folder, then check the result with `qpdf --check transforms.pdf`.

Page 1: media box 400 x 400.
  - The form /Fm1 (a red 20 x 20 square inside a clip of its own) drawn twice, at 50 50
    and at 100 50.
  - One clip, 40 240 100 100, shared by a blue square 50 250 40 40 and a green square
    100 250 40 40.
  - A grey square 250 50 100 100 filled with the shading pattern /P1 (a dictionary, matrix
    the identity); the resources also hold the tiling pattern /P2 (a stream, matrix
    [1 0 0 1 5 5]) used by a small square 10 10 10 10.
  - A Square annotation at 300 300 350 350.
"""

import os

objects = {}


def ref(n):
    return f"{n} 0 R"


def stream(data, extra=""):
    return f"<< /Length {len(data)}{extra} >>\nstream\n{data}\nendstream"


objects[1] = f"<< /Type /Catalog /Pages {ref(2)} >>"
objects[2] = f"<< /Type /Pages /Kids [{ref(3)}] /Count 1 >>"
objects[3] = (f"<< /Type /Page /Parent {ref(2)} /MediaBox [0 0 400 400] "
              f"/Resources << /XObject << /Fm1 {ref(5)} >> /Pattern << /P1 {ref(6)} "
              f"/P2 {ref(8)} >> >> /Contents {ref(4)} /Annots [{ref(9)}] >>")
objects[4] = stream("q 1 0 0 1 50 50 cm /Fm1 Do Q\n"
                    "q 1 0 0 1 100 50 cm /Fm1 Do Q\n"
                    "q 40 240 100 100 re W n 0 0 1 rg 50 250 40 40 re f "
                    "0 1 0 rg 100 250 40 40 re f Q\n"
                    "q /Pattern cs /P1 scn 250 50 100 100 re f Q\n"
                    "q /Pattern cs /P2 scn 10 10 10 10 re f Q")
objects[5] = stream("0 0 20 20 re W n 1 0 0 rg 0 0 20 20 re f",
                    " /Type /XObject /Subtype /Form /BBox [0 0 20 20]")
objects[6] = (f"<< /Type /Pattern /PatternType 2 /Matrix [1 0 0 1 0 0] /Shading "
              f"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [250 0 350 0] "
              f"/Function << /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1 >> >> >>")
objects[8] = stream("0 0 5 5 re f", " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                    "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >> "
                    "/Matrix [1 0 0 1 5 5]")
objects[9] = "<< /Type /Annot /Subtype /Square /Rect [300 300 350 350] /C [1 0 1] /F 4 >>"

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
out += f"trailer\n<< /Size {size} /Root {ref(1)} >>\nstartxref\n{xref}\n%%EOF\n".encode()
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "transforms.pdf"), "wb") as f:
    f.write(out)
