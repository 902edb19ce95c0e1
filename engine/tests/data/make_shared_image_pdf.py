#!/usr/bin/python3
"""Writes shared-image.pdf: one image XObject (40 x 40 grey pixels) drawn on five pages, for
the redaction of the other drawings of an image (run with /usr/bin/python3).

The first page draws it upright, 100 pt square with its lower left corner at (100, 500): a
mark over its top left quarter redacts it there (the test adds the mark). The others:
  2  turned a quarter to the left (its top to the left), clipped to the band x 260..300,
     which holds only its lower 40 per cent: none of the top left quarter shows
  3  turned the same way, clipped to the band x 200..240: its top 40 per cent shows
  4  mirrored, whole
  5  upright as on the first page, under a crop box that ends at y = 540: its top 40 per
     cent is cut off
"""
import os

import pikepdf
from pikepdf import Array, Dictionary, Name

HERE = os.path.dirname(os.path.abspath(__file__))

pdf = pikepdf.new()
samples = bytes((x * 6 + y * 3) % 256 for y in range(40) for x in range(40))
image = pdf.make_stream(samples)
image.Type = Name.XObject
image.Subtype = Name.Image
image.Width = image.Height = 40
image.ColorSpace = Name.DeviceGray
image.BitsPerComponent = 8
resources = pdf.make_indirect(Dictionary(XObject=Dictionary(Im0=image)))
contents = [
    b"q 100 0 0 100 100 500 cm /Im0 Do Q\n",
    b"q 260 400 40 300 re W n 0 100 -100 0 300 500 cm /Im0 Do Q\n",
    b"q 200 400 40 300 re W n 0 100 -100 0 300 500 cm /Im0 Do Q\n",
    b"q -100 0 0 100 300 500 cm /Im0 Do Q\n",
    b"q 100 0 0 100 100 500 cm /Im0 Do Q\n",
]
for number, content in enumerate(contents, 1):
    page = pdf.add_blank_page(page_size=(612, 792))
    page.Resources = resources
    page.Contents = pdf.make_stream(content)
    if number == 5:
        page.CropBox = Array([0, 0, 612, 540])
pdf.save(os.path.join(HERE, "shared-image.pdf"), static_id=True)
