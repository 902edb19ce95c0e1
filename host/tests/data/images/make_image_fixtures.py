#!/usr/bin/python3
"""Writes images.pdf: one page per image filter and colour space, each page drawing one
image XObject over the whole page, and beside it the samples each image must decode to
(<name>.samples) with a manifest (images.txt: page, name, width, height, bits per
component, components, samples file, opacity file or -).

The expected samples are the source pixels for the lossless filters, and PIL's own
decoding of the encoded data for DCT and JPX. CCITT data comes from libtiff's encoder
(tiffcp), JBIG2 data is a generic region coded with MMR (the same T.6 code, from tiffcp).
Run with Debian's python3 (PIL, PyMuPDF, tiffcp from libtiff-tools, qpdf and pdfimages
installed):

    /usr/bin/python3 host/tests/data/images/make_image_fixtures.py
"""
import base64
import io
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image, ImageCms

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 37, 23  # odd sizes: rows of 1, 2 and 4 bits end inside a byte


def value(x, y, c):
    return (x * 7 + y * 11 + c * 70 + (x * y) % 13) % 256


def samples(comps, bpc):
    top = (1 << bpc) - 1
    out = bytearray()
    for y in range(H):
        bits = 0
        nbits = 0
        for x in range(W):
            for c in range(comps):
                v = value(x, y, c) * top // 255
                if bpc == 16:
                    v = value(x, y, c) * 256 + x
                    out += struct.pack(">H", v)
                    continue
                if bpc == 8:
                    out.append(v)
                    continue
                bits = (bits << bpc) | v
                nbits += bpc
                if nbits == 8:
                    out.append(bits)
                    bits = nbits = 0
        if nbits:
            out.append(bits << (8 - nbits))
    return bytes(out)


def bilevel():
    """1-bit rows, 0 black: a ring and a bar."""
    out = bytearray()
    for y in range(H):
        row = 0
        for x in range(W):
            d = (x - 18) ** 2 + (y - 11) ** 2
            black = 40 <= d <= 100 or (y in (2, 3) and 3 <= x <= 30)
            row = (row << 1) | (0 if black else 1)
        pad = (8 - W % 8) % 8
        out += (row << pad).to_bytes((W + 7) // 8, "big")
    return bytes(out)


def invert_bits(data):
    rb = (W + 7) // 8
    pad = rb * 8 - W
    out = bytearray(b ^ 0xFF for b in data)
    for y in range(H):
        out[y * rb + rb - 1] &= (0xFF << pad) & 0xFF
    return bytes(out)


def lzw(data):
    """LZW with EarlyChange 1, as PDF's LZWDecode reads it."""
    table = {bytes([i]): i for i in range(256)}
    nxt, width = 258, 9
    out, acc, nacc = bytearray(), 0, 0

    def put(code):
        nonlocal acc, nacc
        acc = (acc << width) | code
        nacc += width
        while nacc >= 8:
            out.append((acc >> (nacc - 8)) & 0xFF)
            nacc -= 8

    put(256)
    w = b""
    for b in data:
        wc = w + bytes([b])
        if wc in table:
            w = wc
            continue
        put(table[w])
        table[wc] = nxt
        nxt += 1
        if nxt + 1 > (1 << width) and width < 12:
            width += 1
        if nxt >= 4094:
            put(256)
            table = {bytes([i]): i for i in range(256)}
            nxt, width = 258, 9
        w = bytes([b])
    if w:
        put(table[w])
        nxt += 1
        if nxt + 1 > (1 << width) and width < 12:
            width += 1
    put(257)
    if nacc:
        out.append((acc << (8 - nacc)) & 0xFF)
    return bytes(out)


def runlength(data):
    out = bytearray()
    i = 0
    while i < len(data):
        j = i
        while j < len(data) and j - i < 128 and data[j] == data[i]:
            j += 1
        if j - i >= 2:
            out += bytes([257 - (j - i), data[i]])
            i = j
            continue
        j = i
        while j < len(data) and j - i < 128 and not (j + 1 < len(data) and data[j] == data[j + 1]):
            j += 1
        j = max(j, i + 1)
        out += bytes([j - i - 1]) + data[i:j]
        i = j
    return bytes(out + b"\x80")


def png_up(data, rowbytes):
    out = bytearray()
    prev = bytes(rowbytes)
    for y in range(len(data) // rowbytes):
        row = data[y * rowbytes:(y + 1) * rowbytes]
        out.append(2)
        out += bytes((a - b) & 0xFF for a, b in zip(row, prev))
        prev = row
    return zlib.compress(bytes(out))


def tiff_bilevel(black_is_1_bits):
    """An uncompressed one-strip TIFF, MinIsWhite (1 bits black)."""
    entries = [(256, 4, W), (257, 4, H), (258, 3, 1), (259, 3, 1), (262, 3, 0),
               (273, 4, 0), (277, 3, 1), (278, 4, H), (279, 4, len(black_is_1_bits))]
    at = 8 + 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
    for tag, typ, v in entries:
        v = at if tag == 273 else v
        out += struct.pack("<HHI", tag, typ, 1)
        out += struct.pack("<HH", v, 0) if typ == 3 else struct.pack("<I", v)
    out += b"\x00\x00\x00\x00" + black_is_1_bits
    return bytes(out)


def fax(black_is_1_bits, mode):
    """The one strip of libtiff's fax coding of the picture (tiffcp -c MODE)."""
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.tif"), os.path.join(tmp, "out.tif")
        with open(src, "wb") as f:
            f.write(tiff_bilevel(black_is_1_bits))
        subprocess.run(["tiffcp", "-c", mode, "-r", str(H), src, dst], check=True)
        im = Image.open(dst)
        offsets, counts = im.tag_v2[273], im.tag_v2[279]
        assert len(offsets) == 1
        with open(dst, "rb") as f:
            f.seek(offsets[0])
            return f.read(counts[0])


def jbig2_segment(number, kind, page, data, referred=()):
    head = struct.pack(">IB", number, kind) + bytes([len(referred) << 5])
    head += bytes(referred) + bytes([page]) + struct.pack(">I", len(data))
    return head + data


def jbig2(mmr):
    page_info = struct.pack(">IIIIBH", W, H, 0, 0, 0, 0)
    region = struct.pack(">IIIIB", W, H, 0, 0, 0) + b"\x01" + mmr
    return (jbig2_segment(1, 48, 1, page_info) + jbig2_segment(2, 38, 1, region) +
            jbig2_segment(3, 49, 1, b""))


def jbig2_globals():
    comment = struct.pack(">I", 0x20000000) + b"Made\x00fixtures\x00\x00"
    return jbig2_segment(0, 62, 0, comment)


def jpeg(image):
    buf = io.BytesIO()
    image.save(buf, "JPEG", quality=90)
    data = buf.getvalue()
    decoded = Image.open(io.BytesIO(data))
    decoded.load()
    return data, decoded.tobytes()


def jpx(image):
    buf = io.BytesIO()
    image.save(buf, "JPEG2000", irreversible=False)
    data = buf.getvalue()
    decoded = Image.open(io.BytesIO(data))
    decoded.load()
    return data, decoded


class Pdf:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def stream(self, entries, data):
        return self.add(b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data +
                        b"\nendstream")

    def write(self, path, pages):
        kids = b" ".join(b"%d 0 R" % p for p in pages)
        self.objects[1] = b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % len(pages)
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for o in offsets:
            out += b"%010d 00000 n \n" % o
        out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, xref)
        with open(path, "wb") as f:
            f.write(out)


def main():
    pdf = Pdf()
    pdf.add(b"<< /Type /Catalog /Pages 2 0 R >>")
    pdf.add(b"")  # the page tree, filled in at the end
    pages, manifest = [], []

    def page(name, entries, data, expected, bpc, comps, prefix=b"", opacity=None):
        image = pdf.stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d " % (W, H) +
                           entries, data)
        content = pdf.stream(b"", prefix + b"q %d 0 0 %d 0 0 cm /Im0 Do Q" % (4 * W, 4 * H))
        pages.append(pdf.add(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] " % (4 * W, 4 * H) +
                             b"/Resources << /XObject << /Im0 %d 0 R >> >> /Contents %d 0 R >>" %
                             (image, content)))
        with open(os.path.join(HERE, name + ".samples"), "wb") as f:
            f.write(expected)
        alpha = "-"
        if opacity is not None:
            alpha = name + ".opacity"
            with open(os.path.join(HERE, alpha), "wb") as f:
                f.write(opacity)
        manifest.append("%d %s %d %d %d %d %s.samples %s" %
                        (len(pages) - 1, name, W, H, bpc, comps, name, alpha))

    gray8, rgb8, cmyk8 = samples(1, 8), samples(3, 8), samples(4, 8)
    page("flate-gray8", b"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
         zlib.compress(gray8), gray8, 8, 1)
    page("flate-png-predictor-rgb8",
         b"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
         b"/DecodeParms << /Predictor 15 /Colors 3 /Columns %d >>" % W,
         png_up(rgb8, 3 * W), rgb8, 8, 3)
    page("lzw-rgb8", b"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /LZWDecode",
         lzw(rgb8), rgb8, 8, 3)
    page("runlength-cmyk8", b"/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /RunLengthDecode",
         runlength(cmyk8), cmyk8, 8, 4)
    gray2 = samples(1, 2)
    page("asciihex-flate-gray2",
         b"/ColorSpace /DeviceGray /BitsPerComponent 2 /Filter [/ASCIIHexDecode /FlateDecode]",
         zlib.compress(gray2).hex().encode() + b">", gray2, 2, 1)
    gray1 = bilevel()
    page("ascii85-gray1", b"/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /ASCII85Decode",
         base64.a85encode(gray1) + b"~>", gray1, 1, 1)
    rgb16 = samples(3, 16)
    page("flate-rgb16", b"/ColorSpace /DeviceRGB /BitsPerComponent 16 /Filter /FlateDecode",
         zlib.compress(rgb16), rgb16, 16, 3)
    index4 = samples(1, 4)
    palette = bytes((i * 17 + c * 85) % 256 for i in range(16) for c in range(3))
    page("indexed4", b"/ColorSpace [/Indexed /DeviceRGB 15 <" + palette.hex().encode() +
         b">] /BitsPerComponent 4 /Filter /FlateDecode", zlib.compress(index4), index4, 4, 1)
    icc = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    icc_obj = pdf.stream(b"/N 3 /Alternate /DeviceRGB /Filter /FlateDecode", zlib.compress(icc))
    page("iccbased-rgb8", b"/ColorSpace [/ICCBased %d 0 R] /BitsPerComponent 8 /Filter /FlateDecode"
         % icc_obj, zlib.compress(rgb8), rgb8, 8, 3)
    page("separation8", b"/ColorSpace [/Separation /Spot /DeviceCMYK << /FunctionType 2 "
         b"/Domain [0 1] /C0 [0 0 0 0] /C1 [0.1 0.9 0.3 0] /N 1 >>] /BitsPerComponent 8 "
         b"/Filter /FlateDecode", zlib.compress(gray8), gray8, 8, 1)
    tint = pdf.stream(b"/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                      b"{ 0 }")
    page("devicen8", b"/ColorSpace [/DeviceN [/Cyan /Magenta /Spot] /DeviceCMYK %d 0 R] "
         b"/BitsPerComponent 8 /Filter /FlateDecode" % tint, zlib.compress(rgb8), rgb8, 8, 3)
    page("lab8", b"/ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] "
         b"/BitsPerComponent 8 /Filter /FlateDecode", zlib.compress(rgb8), rgb8, 8, 3)
    page("decode-gray8", b"/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0] "
         b"/Filter /FlateDecode", zlib.compress(gray8), gray8, 8, 1)
    page("imagemask", b"/ImageMask true /Filter /FlateDecode", zlib.compress(gray1), gray1, 1, 1,
         prefix=b"0.8 0.1 0.1 rg ")

    gray_image = Image.frombytes("L", (W, H), gray8)
    rgb_image = Image.frombytes("RGB", (W, H), rgb8)
    cmyk_image = Image.frombytes("CMYK", (W, H), cmyk8)
    data, expected = jpeg(gray_image)
    page("dct-gray", b"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode", data,
         expected, 8, 1)
    data, expected = jpeg(rgb_image)
    page("dct-rgb", b"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", data,
         expected, 8, 3)
    # PIL writes CMYK inverted under an Adobe marker and reads it back inverted again; the
    # PDF's samples are the values as stored, which its /Decode array inverts.
    data, expected = jpeg(cmyk_image)
    assert b"Adobe" in data[:200]
    page("dct-cmyk-adobe", b"/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode "
         b"/Decode [1 0 1 0 1 0 1 0]", data, bytes(255 - b for b in expected), 8, 4)
    data, decoded = jpx(rgb_image)
    page("jpx-rgb", b"/ColorSpace /DeviceRGB /Filter /JPXDecode", data, decoded.tobytes(), 8, 3)
    data, decoded = jpx(gray_image)
    page("jpx-gray-no-colorspace", b"/Filter /JPXDecode", data, decoded.tobytes(), 8, 1)
    rgba = rgb_image.copy()
    rgba.putalpha(Image.frombytes("L", (W, H), bytes((x * 7) % 256 for y in range(H)
                                                        for x in range(W))))
    data, decoded = jpx(rgba)
    page("jpx-rgba-smaskindata", b"/ColorSpace /DeviceRGB /SMaskInData 1 /Filter /JPXDecode",
         data, decoded.convert("RGB").tobytes(), 8, 3, opacity=decoded.getchannel("A").tobytes())

    black_is_1 = invert_bits(gray1)  # 1 bits black, as fax coding sees them
    globals_obj = pdf.stream(b"", jbig2_globals())
    page("jbig2-globals", b"/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode "
         b"/DecodeParms << /JBIG2Globals %d 0 R >>" % globals_obj,
         jbig2(fax(black_is_1, "g4")), gray1, 1, 1)
    page("jbig2", b"/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
         jbig2(fax(black_is_1, "g4")), gray1, 1, 1)
    fax_cases = [
        ("ccitt-g4", "g4", b"/K -1"),
        ("ccitt-g3-1d", "g3:1d", b"/K 0 /EndOfLine true"),
        ("ccitt-g3-2d", "g3:2d", b"/K 4 /EndOfLine true"),
        ("ccitt-g3-1d-byte-aligned", "g3:1d:fill", b"/K 0 /EndOfLine true /EncodedByteAlign true"),
    ]
    # Group 3 data that begins with an end-of-line code though /EndOfLine is not given (as
    # many writers leave it): poppler and MuPDF read the codes all the same.
    unflagged_eol_cases = [
        ("ccitt-g3-1d-eol-unflagged", "g3:1d", b"/K 0"),
        ("ccitt-g3-2d-eol-unflagged", "g3:2d", b"/K 4"),
        ("ccitt-g3-1d-byte-aligned-eol-unflagged", "g3:1d:fill", b"/K 0 /EncodedByteAlign true"),
    ]
    for name, mode, parms in fax_cases:
        page(name, b"/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
             b"/DecodeParms << %s /Columns %d /Rows %d >>" % (parms, W, H), fax(black_is_1, mode),
             gray1, 1, 1)
    page("ccitt-g4-blackis1", b"/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0] "
         b"/Filter /CCITTFaxDecode /DecodeParms << /K -1 /BlackIs1 true /Columns %d >>" % W,
         fax(black_is_1, "g4"), black_is_1, 1, 1)
    for name, mode, parms in unflagged_eol_cases:
        data = fax(black_is_1, mode)
        bits = "".join(format(b, "08b") for b in data[:4])
        assert bits.index("1") >= 11, name  # an end-of-line code (11 or more zeros, a 1) first
        page(name, b"/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
             b"/DecodeParms << %s /Columns %d /Rows %d >>" % (parms, W, H), data, gray1, 1, 1)

    out = os.path.join(HERE, "images.pdf")
    pdf.write(out, pages)
    with open(os.path.join(HERE, "images.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")
    subprocess.run(["qpdf", "--check", out], check=True, stdout=subprocess.DEVNULL)
    # pdfimages (poppler) must list every image with the size and depth above.
    listing = subprocess.run(["pdfimages", "-list", out], check=True, capture_output=True,
                             text=True).stdout.splitlines()[2:]
    assert len(listing) == len(manifest), listing
    for line, entry in zip(listing, manifest):
        columns, fields = line.split(), entry.split()
        assert columns[3:5] == fields[2:4] and columns[7] == fields[4], (line, entry)
    # poppler's own decoders give the same pixels for the gray and RGB images.
    with tempfile.TemporaryDirectory() as tmp:
        for entry in manifest:
            number, name = entry.split()[:2]
            if name not in CHECKED_WITH_PDFIMAGES:
                continue
            n = str(int(number) + 1)
            folder = os.path.join(tmp, n)
            os.mkdir(folder)
            subprocess.run(["pdfimages", "-png", "-f", n, "-l", n, out, os.path.join(folder, "i")],
                           check=True)
            image = Image.open(os.path.join(folder, sorted(os.listdir(folder))[0]))
            with open(os.path.join(HERE, name + ".samples"), "rb") as f:
                assert image.tobytes() == f.read(), name
    # MuPDF's decoder too, for the Group 3 fax images; it alone refuses the byte-aligned data
    # with unflagged end-of-line codes ("overflow in 1d faxd"), which poppler reads.
    import fitz
    document = fitz.open(out)
    for entry in manifest:
        number, name = entry.split()[:2]
        if not name.startswith("ccitt-g3") or name == "ccitt-g3-1d-byte-aligned-eol-unflagged":
            continue
        xref = document[int(number)].get_images()[0][0]
        pixmap = fitz.Pixmap(document, xref)
        ones = bytes(1 if v else 0 for v in pixmap.samples)
        expected = bytes((gray1[y * ((W + 7) // 8) + x // 8] >> (7 - x % 8)) & 1
                         for y in range(H) for x in range(W))
        assert (pixmap.width, pixmap.height, pixmap.n) == (W, H, 1), name
        assert ones == expected, name
    return 0


CHECKED_WITH_PDFIMAGES = {
    "flate-gray8", "flate-png-predictor-rgb8", "lzw-rgb8", "ascii85-gray1",
    "dct-gray", "dct-rgb", "jpx-rgb", "jbig2-globals", "jbig2", "ccitt-g4", "ccitt-g3-1d",
    "ccitt-g3-2d", "ccitt-g3-1d-byte-aligned", "ccitt-g3-1d-eol-unflagged",
    "ccitt-g3-2d-eol-unflagged", "ccitt-g3-1d-byte-aligned-eol-unflagged"}


if __name__ == "__main__":
    sys.exit(main())
