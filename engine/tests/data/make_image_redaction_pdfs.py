#!/usr/bin/python3
"""Writes the fixtures of image redaction and page conversion.

image-redaction.pdf: one page per kind of image, each with a square mark over part of its
images: 8-bit RGB (Flate), 8-bit grey behind ASCIIHex and Flate, 1-bit grey 37 pixels wide,
16-bit RGB, 4-bit Indexed, a CMYK JPEG (Adobe-inverted, with its /Decode), JPEG 2000 with a
separate soft mask of another size, JPEG 2000 with its opacity in the data (/SMaskInData),
JBIG2 (a generic region coded MMR: Debian has no JBIG2 encoder, and MMR is the fax coding
libtiff writes), CCITT group 4, three images drawn rotated, flipped and skewed, an image in
a form inside a scaled form, an inline image, an image XObject drawn on two pages (the mark
on the first only), and an image with a stencil /Mask, /Metadata, /Alternates and /OPI.

convert.pdf: three pages with text and paths; the first has a crop box inside its media box
with text and a red box outside the crop box, and a square annotation; the third a crop box
too narrow to render.

The pictures come from Pillow; qpdf rewrites the hand-made files so their cross-reference
tables are exact."""
import io
import math
import os
import subprocess
import tempfile
import zlib

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))


class Pdf:
    def __init__(self):
        self.objects = []

    def add(self, text):
        self.objects.append(text)
        return len(self.objects)

    def stream(self, entries, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        return self.add((f"<< {entries} /Length {len(data)} >>\nstream\n".encode("latin-1") +
                         data + b"\nendstream"))

    def reserve(self):
        self.objects.append(None)
        return len(self.objects)

    def set(self, number, text):
        self.objects[number - 1] = text

    def write(self, path, root):
        body = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
        for number, text in enumerate(self.objects, 1):
            if isinstance(text, str):
                text = text.encode("latin-1")
            body += f"{number} 0 obj\n".encode() + text + b"\nendobj\n"
        body += f"trailer\n<< /Size {len(self.objects) + 1} /Root {root} 0 R >>\n%%EOF\n".encode()
        with tempfile.NamedTemporaryFile("wb", suffix=".pdf", delete=False) as raw:
            raw.write(body)
        try:
            result = subprocess.run(["qpdf", "--deterministic-id", raw.name, path],
                                    capture_output=True, text=True)
            if result.returncode not in (0, 3):
                raise SystemExit(result.stderr)
        finally:
            os.unlink(raw.name)


def pattern(mode, size, seed):
    """A picture with some structure in every channel, so a filled region shows."""
    w, h = size
    im = Image.new(mode, size)
    px = im.load()
    for y in range(h):
        for x in range(w):
            v = [(x * 7 + y * 3 + seed) % 256, (x * 2 + y * 11 + 2 * seed) % 256,
                 (x * 13 + y * 5 + 3 * seed) % 256, (x + y + seed) % 256]
            if mode == "L":
                px[x, y] = 40 + (v[0] % 200)
            elif mode == "1":
                px[x, y] = 1 if (x * 3 + y * 5 + seed) % 7 < 3 else 0
            elif mode == "RGBA":
                px[x, y] = (v[0], v[1], v[2], 60 + (v[3] % 190))
            else:
                px[x, y] = tuple(v[: len(mode)])
    return im


def g4(im):
    """The CCITT group 4 data of a 1-bit picture, from libtiff's one strip."""
    buffer = io.BytesIO()
    im.save(buffer, "TIFF", compression="group4")
    tiff = Image.open(io.BytesIO(buffer.getvalue()))
    offset, length = tiff.tag_v2[273][0], tiff.tag_v2[279][0]
    return buffer.getvalue()[offset:offset + length]


def jbig2_mmr(im):
    """An embedded JBIG2 stream: page information, one immediate generic region coded MMR."""
    import struct
    w, h = im.size
    data = g4(im)
    page = struct.pack(">IIIIBH", w, h, 0, 0, 0, 0)
    region = struct.pack(">IIIIB", w, h, 0, 0, 0) + bytes([1]) + data

    def segment(number, kind, payload):
        return struct.pack(">IBBBI", number, kind, 0, 1, len(payload)) + payload

    return segment(0, 48, page) + segment(1, 38, region)


def jpeg(im, **options):
    buffer = io.BytesIO()
    im.save(buffer, "JPEG", quality=90, **options)
    return buffer.getvalue()


def jp2(im):
    buffer = io.BytesIO()
    im.save(buffer, "JPEG2000", irreversible=False)
    return buffer.getvalue()


def image_xobject(pdf, im, extra="", filters=None):
    """An image XObject of the picture's samples, Flate-compressed unless filters given."""
    spaces = {"L": "/DeviceGray", "RGB": "/DeviceRGB", "CMYK": "/DeviceCMYK", "1": "/DeviceGray"}
    bpc = 1 if im.mode == "1" else 8
    raw = im.tobytes()
    entries = (f"/Type /XObject /Subtype /Image /Width {im.width} /Height {im.height} "
               f"/ColorSpace {spaces[im.mode]} /BitsPerComponent {bpc} {extra}")
    if filters is None:
        return pdf.stream(entries + " /Filter /FlateDecode", zlib.compress(raw))
    return pdf.stream(entries + " " + filters[0], filters[1](raw))


def cm(a, b, c, d, e, f):
    return f"{a:.4f} {b:.4f} {c:.4f} {d:.4f} {e:.4f} {f:.4f} cm"


def square(pdf, rect, code="X"):
    return pdf.add(f"<< /Type /Annot /Subtype /Square /Rect [{' '.join(map(str, rect))}] "
                   f"/Contents ({code}) /C [1 0 0] >>")


def make_images():
    pdf = Pdf()
    catalog = pdf.reserve()
    pages = pdf.reserve()
    kids = []

    def page(content, xobjects, marks, extra=""):
        content_obj = pdf.stream("", content)
        xo = " ".join(f"/{name} {number} 0 R" for name, number in xobjects.items())
        annots = " ".join(f"{square(pdf, m)} 0 R" for m in marks)
        kids.append(pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 300 300] "
                            f"/Resources << /XObject << {xo} >> >> /Contents {content_obj} 0 R "
                            f"/Annots [{annots}] {extra} >>"))

    draw = lambda name, m: f"q {cm(*m)} /{name} Do Q\n"
    upright = (200, 0, 0, 150, 50, 100)
    mark = [105, 140, 172, 203]

    # 8-bit RGB, Flate
    page(draw("Im", upright), {"Im": image_xobject(pdf, pattern("RGB", (40, 30), 1))}, [mark])
    # 8-bit grey behind ASCIIHex and Flate
    grey = pattern("L", (33, 27), 2)
    page(draw("Im", upright), {"Im": image_xobject(
        pdf, grey, filters=("/Filter [/ASCIIHexDecode /FlateDecode]",
                            lambda raw: zlib.compress(raw).hex().encode() + b">"))}, [mark])
    # 1-bit grey, rows not a whole number of bytes
    page(draw("Im", upright), {"Im": image_xobject(pdf, pattern("1", (37, 21), 3))}, [mark])
    # 16-bit RGB
    w16, h16 = 24, 18
    samples = bytearray()
    for y in range(h16):
        for x in range(w16):
            for k in range(3):
                samples += ((x * 2711 + y * 977 + k * 12345) % 65536).to_bytes(2, "big")
    rgb16 = pdf.stream(f"/Type /XObject /Subtype /Image /Width {w16} /Height {h16} "
                       "/ColorSpace /DeviceRGB /BitsPerComponent 16 /Filter /FlateDecode",
                       zlib.compress(bytes(samples)))
    page(draw("Im", upright), {"Im": rgb16}, [mark])
    # 4-bit Indexed
    wi, hi = 29, 23
    palette = bytes((k * 16, 255 - k * 16, (k * 97) % 256)[j] for k in range(16) for j in range(3))
    rows = bytearray()
    for y in range(hi):
        row = [(x + 2 * y) % 16 for x in range(wi)] + [0]
        rows += bytes((row[x] << 4) | row[x + 1] for x in range(0, wi, 2))
    indexed = pdf.stream(f"/Type /XObject /Subtype /Image /Width {wi} /Height {hi} "
                         f"/ColorSpace [/Indexed /DeviceRGB 15 <{palette.hex()}>] "
                         "/BitsPerComponent 4 /Filter /FlateDecode", zlib.compress(bytes(rows)))
    page(draw("Im", upright), {"Im": indexed}, [mark])
    # CMYK JPEG (Pillow writes an Adobe marker and inverted samples)
    cmyk = jpeg(pattern("CMYK", (48, 36), 4))
    page(draw("Im", upright), {"Im": pdf.stream(
        "/Type /XObject /Subtype /Image /Width 48 /Height 36 /ColorSpace /DeviceCMYK "
        "/BitsPerComponent 8 /Decode [1 0 1 0 1 0 1 0] /Filter /DCTDecode", cmyk)}, [mark])
    # JPEG 2000 with a soft mask of its own size
    soft = image_xobject(pdf, pattern("L", (20, 15), 5))
    page(draw("Im", upright), {"Im": pdf.stream(
        f"/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB "
        f"/BitsPerComponent 8 /SMask {soft} 0 R /Filter /JPXDecode",
        jp2(pattern("RGB", (40, 30), 6)))}, [mark])
    # JPEG 2000 whose opacity is in its data
    page(draw("Im", upright), {"Im": pdf.stream(
        "/Type /XObject /Subtype /Image /Width 30 /Height 20 /SMaskInData 1 /Filter /JPXDecode",
        jp2(pattern("RGBA", (30, 20), 7)))}, [mark])
    # JBIG2 (generic region, MMR)
    bilevel = pattern("1", (45, 26), 8)
    page(draw("Im", upright), {"Im": pdf.stream(
        "/Type /XObject /Subtype /Image /Width 45 /Height 26 /ColorSpace /DeviceGray "
        "/BitsPerComponent 1 /Filter /JBIG2Decode", jbig2_mmr(bilevel))}, [mark])
    # CCITT group 4
    page(draw("Im", upright), {"Im": pdf.stream(
        "/Type /XObject /Subtype /Image /Width 45 /Height 26 /ColorSpace /DeviceGray "
        "/BitsPerComponent 1 /Filter /CCITTFaxDecode "
        "/DecodeParms << /K -1 /Columns 45 /Rows 26 >>", g4(bilevel))}, [mark])
    # rotated by 30 degrees, flipped upside down, skewed
    a = math.radians(30)
    rotated = (80 * math.cos(a), 80 * math.sin(a), -60 * math.sin(a), 60 * math.cos(a), 70, 10)
    flipped = (90, 0, 0, -70, 180, 150)
    skewed = (90, 0, 40, 70, 40, 190)
    im = image_xobject(pdf, pattern("RGB", (32, 24), 9))
    page(draw("Im", rotated) + draw("Im", flipped) + draw("Im", skewed), {"Im": im},
         [[40, 40, 90, 70], [200, 100, 250, 130], [80, 220, 130, 240]])
    # an image in a form inside a scaled form
    inner = pdf.stream(f"/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                       f"/Matrix [2 0 0 1 0 0] /Resources << /XObject << /Im "
                       f"{image_xobject(pdf, pattern('RGB', (30, 30), 10))} 0 R >> >>",
                       "q 50 0 0 80 0 0 cm /Im Do Q")
    outer = pdf.stream(f"/Type /XObject /Subtype /Form /BBox [0 0 200 200] "
                       f"/Matrix [0.5 0 0 0.5 20 20] /Resources << /XObject << /F2 {inner} 0 R >> >>",
                       "q 1 0 0 1 10 10 cm /F2 Do Q")
    page("q 1.5 0 0 1.5 10 10 cm /F1 Do Q\n", {"F1": outer}, [[60, 70, 110, 100]])
    # an inline image
    inline = pattern("RGB", (20, 10), 11).tobytes().hex()
    page(f"q {cm(*upright)} BI /W 20 /H 10 /CS /RGB /BPC 8 /F /AHx ID\n{inline}>\nEI Q\n", {},
         [mark])
    # one image XObject on two pages, the mark on the first only
    shared = image_xobject(pdf, pattern("RGB", (40, 30), 12))
    page(draw("Im", upright), {"Im": shared}, [mark])
    page(draw("Im", upright), {"Im": shared}, [])
    # a stencil mask, and keys that would keep the old picture
    stencil = image_xobject(pdf, pattern("1", (20, 15), 13), extra="/ImageMask true")
    stencil = pdf.stream("/Type /XObject /Subtype /Image /Width 20 /Height 15 /ImageMask true "
                         "/Filter /FlateDecode", zlib.compress(pattern("1", (20, 15), 13).tobytes()))
    old = image_xobject(pdf, pattern("RGB", (40, 30), 14))
    meta = pdf.stream("/Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>")
    page(draw("Im", upright), {"Im": image_xobject(
        pdf, pattern("RGB", (40, 30), 15),
        extra=f"/Mask {stencil} 0 R /Metadata {meta} 0 R /Alternates [<< /Image {old} 0 R >>] "
              f"/OPI << /2.0 << /Type /OPI /Version 2.0 /F (old.tif) /Inks /full_color >> >>")},
         [mark])

    pdf.set(catalog, f"<< /Type /Catalog /Pages {pages} 0 R >>")
    pdf.set(pages, f"<< /Type /Pages /Kids [{' '.join(f'{k} 0 R' for k in kids)}] "
                   f"/Count {len(kids)} >>")
    pdf.write(os.path.join(here, "image-redaction.pdf"), catalog)


def make_convert():
    pdf = Pdf()
    catalog = pdf.reserve()
    pages = pdf.reserve()
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    kids = []
    first = pdf.stream("", "0 0 1 rg 60 300 200 40 re f\n"
                           "BT /F1 18 Tf 70 200 Td (Visible words) Tj ET\n"
                           "1 0 0 rg 0 0 40 40 re f\n"
                           "0 g BT /F1 10 Tf 2 470 Td (Hidden words) Tj ET\n")
    note = square(pdf, [100, 100, 150, 150], "A")
    kids.append(pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 400 500] "
                        f"/CropBox [50 50 350 450] /Resources << /Font << /F1 {font} 0 R >> >> "
                        f"/Contents {first} 0 R /Annots [{note} 0 R] >>"))
    second = pdf.stream("", "0 0.5 0 rg 20 20 100 100 re f\n"
                            "0 g BT /F1 14 Tf 30 150 Td (Second page text) Tj ET\n")
    kids.append(pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 200 200] "
                        f"/Resources << /Font << /F1 {font} 0 R >> >> /Contents {second} 0 R >>"))
    # a crop box under one point wide: nothing can be rendered
    third = pdf.stream("", "0 g BT /F1 14 Tf 30 150 Td (Third page text) Tj ET\n")
    kids.append(pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 200 200] "
                        f"/CropBox [10 10 10.5 190] /Resources << /Font << /F1 {font} 0 R >> >> "
                        f"/Contents {third} 0 R >>"))
    pdf.set(catalog, f"<< /Type /Catalog /Pages {pages} 0 R >>")
    pdf.set(pages, f"<< /Type /Pages /Kids [{' '.join(f'{k} 0 R' for k in kids)}] /Count 3 >>")
    pdf.write(os.path.join(here, "convert.pdf"), catalog)


make_images()
make_convert()
