#!/usr/bin/env python3
"""Writes pagedraw.pdf, the fixture of the page drawing, placement and Bates operations.
Python 3 standard library only; run it in this folder, then check the result with
`qpdf --check pagedraw.pdf`.

Page 1: media box 300 x 400, no rotation: a black square 20 20 40 40, "Alpha" at 100 300.
Page 2: media box 500 x 300, /Rotate 90: a black square 10 10 20 20, "Beta" at 200 150.
Page 3: media box 612 x 792, empty (a target page).
Page 4: a Bates-number form (/PieceInfo /ADBE_CompoundType /Private /BatesN) drawing
        "QS000123", and a BatesN annotation whose appearance draws "AN000999".
Page 5: only a BatesN annotation whose appearance draws "AN000777".
Page 6: a top-level "Artifact" container, a "Other" container holding an "Artifact"
        container, and a top-level "artifact" container, each filling a square.
"""

objects = {}


def ref(n):
    return f"{n} 0 R"


def stream(data, extra=""):
    return f"<< /Length {len(data)}{extra} >>\nstream\n{data}\nendstream"


FONT = "<< /Font << /F1 4 0 R >> >>"
objects[1] = f"<< /Type /Catalog /Pages {ref(2)} >>"
objects[2] = "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R] /Count 6 >>"
objects[4] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"

objects[20] = stream("0 g 20 20 40 40 re f BT /F1 12 Tf 100 300 Td (Alpha) Tj ET")
objects[21] = stream("0 g 10 10 20 20 re f BT /F1 12 Tf 200 150 Td (Beta) Tj ET")
objects[22] = stream("")
objects[23] = stream("q 1 0 0 1 300 40 cm /Bt Do Q")
objects[24] = stream(
    "BT /F1 10 Tf 0 0 Td (QS000123) Tj ET",
    " /Type /XObject /Subtype /Form /BBox [0 -3 60 12] /Resources " + FONT
    + " /PieceInfo << /ADBE_CompoundType << /Private /BatesN /LastModified (D:20240101) >> >>",
)
objects[25] = stream(
    "BT /F1 10 Tf 0 0 Td (AN000999) Tj ET",
    " /Type /XObject /Subtype /Form /BBox [0 -3 60 12] /Resources " + FONT,
)
objects[26] = stream(
    "BT /F1 10 Tf 0 0 Td (AN000777) Tj ET",
    " /Type /XObject /Subtype /Form /BBox [0 -3 60 12] /Resources " + FONT,
)
objects[27] = stream("")
objects[28] = stream(
    "/Artifact BMC 0 g 10 10 20 20 re f EMC "
    "/Other BMC /Artifact BMC 0 g 50 10 20 20 re f EMC EMC "
    "/artifact BMC 0 g 90 10 20 20 re f EMC"
)
objects[30] = f"<< /Type /Annot /Subtype /BatesN /Rect [300 700 360 715] /F 4 /AP << /N {ref(25)} >> >>"
objects[31] = f"<< /Type /Annot /Subtype /BatesN /Rect [300 700 360 715] /F 4 /AP << /N {ref(26)} >> >>"


def page(contents, box, extra="", resources=FONT):
    return (f"<< /Type /Page /Parent {ref(2)} /MediaBox [{box}] /Contents {ref(contents)} "
            f"/Resources {resources}{extra} >>")


objects[10] = page(20, "0 0 300 400")
objects[11] = page(21, "0 0 500 300", " /Rotate 90")
objects[12] = page(22, "0 0 612 792")
objects[13] = page(23, "0 0 612 792", f" /Annots [{ref(30)}]",
                   "<< /Font << /F1 4 0 R >> /XObject << /Bt 24 0 R >> >>")
objects[14] = page(27, "0 0 612 792", f" /Annots [{ref(31)}]")
objects[15] = page(28, "0 0 612 792")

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
out += f"trailer\n<< /Size {size} /Root {ref(1)} >>\nstartxref\n{xref}\n%%EOF\n".encode()
with open("pagedraw.pdf", "wb") as f:
    f.write(out)
