#!/usr/bin/python3
"""Writes hostile-images.pdf: one page per image whose numbers do not add up, each image
drawn over (50,100)-(250,250) under a square mark over part of it, and a last page with a
sound image under a mark. Every hostile image must fail alone (its page refused, its mark
kept), never the process:

1. CCITT group 4, one white row 175,000,000 pixels wide, said to be 8-bit RGB: its row in
   bits (width x components x bits) passes 2^31, and the data holds 1 bit a pixel.
2. A JPEG of 8-bit RGB said to be 8-bit grey: the data holds three times the samples.
3. The same JPEG said to be grey of 24 bits a component, a depth no image has.
4. A sound Flate image whose soft mask, a grey JPEG, says 536,870,904 bits a component.
5. CCITT group 4 whose /Width and /Height (1,048,576 each) would need 128 GB of samples.
6. CCITT group 4 with a /Height of -1.
7. A sound 8-bit RGB image (Flate).

qpdf --check passes. Run with Debian's python3 (PIL and pikepdf installed):

    /usr/bin/python3 engine/tests/data/make_hostile_image_pdfs.py
"""
import io
import os
import subprocess
import zlib

import pikepdf
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "hostile-images.pdf")


def g4_white(width, rows):
    """Group 4 data of `rows` white rows: each row one vertical-0 code (a 1 bit), then the
    end-of-block code (two end-of-line codes)."""
    bits = "1" * rows + "000000000001" * 2
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def jpeg(mode, size):
    w, h = size
    im = Image.new(mode, size)
    im.putdata([(x * 16, y * 16, (x + y) * 8) if mode == "RGB" else (x * 16 + y) % 256
                for y in range(h) for x in range(w)])
    buffer = io.BytesIO()
    im.save(buffer, "JPEG", quality=90)
    return buffer.getvalue()


def main():
    pdf = pikepdf.new()

    def image(data, **entries):
        stream = pikepdf.Stream(pdf, data)
        stream.Type = pikepdf.Name.XObject
        stream.Subtype = pikepdf.Name.Image
        for key, value in entries.items():
            stream[pikepdf.Name("/" + key)] = value
        return pdf.make_indirect(stream)

    def page(xobject):
        content = pikepdf.Stream(pdf, b"q 200 0 0 150 50 100 cm /Im Do Q\n")
        mark = pdf.make_indirect(pikepdf.Dictionary(
            Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Square,
            Rect=[105, 140, 172, 203], C=[1, 0, 0], Contents=pikepdf.String("X")))
        pdf.pages.append(pikepdf.Page(pikepdf.Dictionary(
            Type=pikepdf.Name.Page, MediaBox=[0, 0, 300, 300],
            Resources=pikepdf.Dictionary(XObject=pikepdf.Dictionary(Im=xobject)),
            Contents=pdf.make_indirect(content), Annots=[mark])))

    gray, rgb = pikepdf.Name.DeviceGray, pikepdf.Name.DeviceRGB
    ccitt = pikepdf.Name.CCITTFaxDecode
    dct = pikepdf.Name.DCTDecode

    wide = 175000000
    page(image(g4_white(wide, 1), Width=wide, Height=1, ColorSpace=rgb, BitsPerComponent=8,
               Filter=ccitt, DecodeParms=pikepdf.Dictionary(K=-1, Columns=wide, Rows=1)))
    rgb_jpeg = jpeg("RGB", (16, 16))
    page(image(rgb_jpeg, Width=16, Height=16, ColorSpace=gray, BitsPerComponent=8, Filter=dct))
    page(image(rgb_jpeg, Width=16, Height=16, ColorSpace=gray, BitsPerComponent=24, Filter=dct))
    mask = image(jpeg("L", (16, 16)), Width=16, Height=16, ColorSpace=gray,
                 BitsPerComponent=536870904, Filter=dct)
    sound = bytes((x * 7 + y * 5 + c * 40) % 256 for y in range(16) for x in range(16)
                  for c in range(3))
    page(image(zlib.compress(sound), Width=16, Height=16, ColorSpace=rgb, BitsPerComponent=8,
               Filter=pikepdf.Name.FlateDecode, SMask=mask))
    huge = 1 << 20
    page(image(g4_white(huge, 64), Width=huge, Height=huge, ColorSpace=gray, BitsPerComponent=1,
               Filter=ccitt, DecodeParms=pikepdf.Dictionary(K=-1, Columns=huge, Rows=64)))
    page(image(g4_white(64, 8), Width=64, Height=-1, ColorSpace=gray, BitsPerComponent=1,
               Filter=ccitt, DecodeParms=pikepdf.Dictionary(K=-1, Columns=64, Rows=8)))
    page(image(zlib.compress(sound), Width=16, Height=16, ColorSpace=rgb, BitsPerComponent=8,
               Filter=pikepdf.Name.FlateDecode))

    pdf.save(OUT, static_id=True)
    subprocess.run(["qpdf", "--check", OUT], check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
