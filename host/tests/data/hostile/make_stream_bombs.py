#!/usr/bin/python3
"""Writes the decode bombs of the host's tests into this folder: files of a few kB whose
streams decode to gigabytes, and images that declare absurd sizes.

Each stream is zeros compressed twice (/Filter [/FlateDecode /FlateDecode]): zlib makes about a
thousandth of zeros, and a thousandth again of that, so gigabytes take a few kB.

  bomb-font.pdf         a TrueType font whose /FontFile2 decodes to 2.25 GB, used by text on
                        the page; the page also draws a black square
  bomb-content.pdf      a page whose content stream draws a black square, then decodes to
                        5 GB of zeros (white space in content)
  bomb-form.pdf         a page that draws a form XObject whose content decodes to 5 GB
  bomb-objstm.pdf       the catalog and page tree stand in an object stream that decodes to
                        5 GB (the data after its objects is zeros)
  bomb-image.pdf        a 1000 x 1000 grey image (1 MB of samples) whose data decodes to 5 GB
  image-too-wide.pdf    an image 177,956,970 samples wide and 1 high whose data is a few
                        bytes
  bomb-xref.pdf         the cross-reference stream that startxref names: its rows, then zeros
                        to 2 GB (qpdf decodes it whole while it opens the file)
  bomb-xref-prev.pdf    an update: the newest cross-reference stream is sound, and its /Prev
                        names an older one that is bomb-xref.pdf's
  bomb-xrefstm.pdf      a hybrid file: a cross-reference table whose trailer's /XRefStm names
                        such a stream
  jpx-larger-than-dict.pdf  a 100 x 100 grey image whose JPEG 2000 codestream declares
                        40,000 x 40,000 samples (a few bytes of empty packets:
                        openjpeg makes room for 6.4 GB of them)
  jpx-too-large.pdf     a 50,000 x 50,000 grey image (2.3 GB of samples) whose codestream
                        says the same

Every page is 200 x 200 and draws a black square over [10 10 60 60] besides what it tests.

The JPEG 2000 codestreams are written here, marker by marker: one tile, one grey component of
8 bits, one decomposition level and one layer, every packet empty (a codestream that decodes
to an even grey, mid-way, of any size: MuPDF and poppler draw a 100 x 100 one so).

Standard library only. Run it from anywhere (it takes a few minutes):

    python3 host/tests/data/hostile/make_stream_bombs.py
"""
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SQUARE = b"0 g 10 10 50 50 re f\n"
GB = 1 << 30
CHUNK = b"\0" * (1 << 24)


def deflate_twice(head, zeros):
    """`head` followed by `zeros` zero bytes, Flate-compressed twice."""
    inner = zlib.compressobj(9)
    outer = zlib.compressobj(9)
    data = bytearray(outer.compress(inner.compress(head)))
    left = zeros
    while left > 0:
        piece = CHUNK if left >= len(CHUNK) else CHUNK[:left]
        data += outer.compress(inner.compress(piece))
        left -= len(piece)
    data += outer.compress(inner.flush())
    data += outer.flush()
    return bytes(data)


def stream(data, extra=b"", bomb=False):
    filters = b" /Filter [/FlateDecode /FlateDecode]" if bomb else b""
    return b"<< /Length %d%s%s >>\nstream\n" % (len(data), filters, extra) + data + \
        b"\nendstream"


def write_pdf(name, objects, objstm=None):
    """`objstm`: (its object number, [numbers of the objects it holds]); the file then has a
    cross-reference stream."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    size = max(list(objects) + (objstm[1] if objstm else [])) + 1
    xref = len(out)
    if objstm is None:
        out += b"xref\n0 %d\n0000000000 65535 f \n" % size
        for number in range(1, size):
            out += b"%010d 00000 n \n" % offsets[number]
        out += b"trailer\n<< /Size %d /Root 1 0 R >>\n" % size
    else:
        size += 1  # the cross-reference stream itself
        rows = bytearray(b"\x00\x00\x00\x00\x00\xff\xff")
        for number in range(1, size - 1):
            if number in offsets:
                rows += b"\x01" + offsets[number].to_bytes(4, "big") + b"\x00\x00"
            else:
                rows += b"\x02" + objstm[0].to_bytes(4, "big") + \
                    objstm[1].index(number).to_bytes(2, "big")
        rows += b"\x01" + xref.to_bytes(4, "big") + b"\x00\x00"
        out += b"%d 0 obj\n" % (size - 1) + stream(
            bytes(rows), b" /Type /XRef /Size %d /W [1 4 2] /Root 1 0 R" % size) + b"\nendobj\n"
    out += b"startxref\n%d\n%%%%EOF\n" % xref
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def one_page(resources=b"<< >>", contents=None):
    return {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources %s"
           b" /Contents 4 0 R >>" % resources,
        4: contents if contents is not None else stream(SQUARE),
    }


def font_bomb():
    objects = one_page(b"<< /Font << /F1 5 0 R >> >>",
                       stream(SQUARE + b"BT /F1 24 Tf 20 150 Td (Hello) Tj ET\n"))
    objects[5] = (b"<< /Type /Font /Subtype /TrueType /BaseFont /Bomb /FirstChar 32"
                  b" /LastChar 126 /Widths [%s] /FontDescriptor 6 0 R >>" % b" ".join([b"500"] * 95))
    objects[6] = (b"<< /Type /FontDescriptor /FontName /Bomb /Flags 32 /FontBBox [0 0 1000 1000]"
                  b" /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80"
                  b" /FontFile2 7 0 R >>")
    objects[7] = stream(deflate_twice(b"", 9 * GB // 4), b" /Length1 2415919104", bomb=True)
    write_pdf("bomb-font.pdf", objects)


def content_bombs():
    write_pdf("bomb-content.pdf",
              one_page(contents=stream(deflate_twice(SQUARE, 5 * GB), bomb=True)))
    objects = one_page(b"<< /XObject << /Fm 5 0 R >> >>", stream(SQUARE + b"/Fm Do\n"))
    objects[5] = stream(deflate_twice(b"0 g 100 100 50 50 re f\n", 5 * GB),
                        b" /Type /XObject /Subtype /Form /BBox [0 0 200 200]", bomb=True)
    write_pdf("bomb-form.pdf", objects)


def objstm_bomb():
    held = [1, 2]
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"]
    header = b""
    offset = 0
    for number, body in zip(held, bodies):
        header += b"%d %d " % (number, offset)
        offset += len(body) + 1
    header += b"\n"
    data = header + b"\n".join(bodies) + b"\n"
    objects = {
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >>"
           b" /Contents 4 0 R >>",
        4: stream(SQUARE),
        5: stream(deflate_twice(data, 5 * GB),
                  b" /Type /ObjStm /N %d /First %d" % (len(held), len(header)), bomb=True),
    }
    write_pdf("bomb-objstm.pdf", objects, objstm=(5, held))


def xref_rows(offsets, size):
    """The rows (/W [1 4 2]) of objects 0 to size - 1, each at its offset in `offsets`."""
    rows = bytearray(b"\x00\x00\x00\x00\x00\xff\xff")
    for number in range(1, size):
        rows += b"\x01" + offsets[number].to_bytes(4, "big") + b"\x00\x00"
    return bytes(rows)


def xref_bombs():
    """The three routes by which a reader comes to a cross-reference stream: startxref, the
    /Prev of a newer section and a table's /XRefStm; each ends in a bomb of 2 GB."""
    def body():
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number, text in sorted(one_page().items()):
            offsets[number] = len(out)
            out += b"%d 0 obj\n" % number + text + b"\nendobj\n"
        return out, offsets

    def bomb_stream(number, rows, extra=b""):
        return b"%d 0 obj\n" % number + stream(
            deflate_twice(rows, 2 * GB),
            b" /Type /XRef /Size %d /W [1 4 2] /Root 1 0 R%s" % (len(rows) // 7, extra),
            bomb=True) + b"\nendobj\n"

    out, offsets = body()
    xref = len(out)
    offsets[5] = xref
    out += bomb_stream(5, xref_rows(offsets, 6))
    out += b"startxref\n%d\n%%%%EOF\n" % xref
    with open(os.path.join(HERE, "bomb-xref.pdf"), "wb") as f:
        f.write(out)

    # The bomb is the first section; an update adds object 6 (a second square over the first)
    # and a sound cross-reference stream 7 whose /Prev names it.
    out, offsets = body()
    old = len(out)
    offsets[5] = old
    out += bomb_stream(5, xref_rows(offsets, 6))
    out += b"startxref\n%d\n%%%%EOF\n" % old
    offsets[6] = len(out)
    out += b"6 0 obj\n" + stream(SQUARE) + b"\nendobj\n"
    offsets[7] = len(out)
    rows = xref_rows(offsets, 8)
    out += b"7 0 obj\n" + stream(rows, b" /Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R"
                                  b" /Prev %d" % old) + b"\nendobj\n"
    out += b"startxref\n%d\n%%%%EOF\n" % offsets[7]
    with open(os.path.join(HERE, "bomb-xref-prev.pdf"), "wb") as f:
        f.write(out)

    # Hybrid: the table lists objects 1 to 4; the stream it names (object 5) lists them too.
    out, offsets = body()
    offsets[5] = len(out)
    out += bomb_stream(5, xref_rows(offsets, 6))
    xref = len(out)
    out += b"xref\n0 6\n0000000000 65535 f \n"
    for number in range(1, 6):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size 6 /Root 1 0 R /XRefStm %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        offsets[5], xref)
    with open(os.path.join(HERE, "bomb-xrefstm.pdf"), "wb") as f:
        f.write(out)


def marker(code, body):
    return bytes([0xFF, code]) + (len(body) + 2).to_bytes(2, "big") + body


def j2k_codestream(width, height):
    """A JPEG 2000 codestream of one grey 8-bit component: one tile, one decomposition level
    (the 5-3 wavelet), one layer, default precincts (32768 samples square), every packet
    empty. Each packet is one byte (a header whose first bit says "empty")."""
    siz = (b"\x00\x00" + width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes(8) +
           width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes(8) +
           b"\x00\x01" + b"\x07\x01\x01")
    # Scod 0; LRCP, 1 layer, no colour transform; 1 level, 64 x 64 code blocks, style 0, 5-3.
    cod = b"\x00" + b"\x00\x00\x01\x00" + b"\x01\x04\x04\x00\x01"
    # No quantization, 2 guard bits; the exponents of LL, HL, LH and HH for 8-bit samples.
    qcd = b"\x40" + bytes([8 << 3, 9 << 3, 9 << 3, 10 << 3])

    def precincts(size):
        return -(-size // 32768)

    # Resolution 0 is the LL band at half size; resolution 1 the full size.
    packets = precincts(-(-width // 2)) * precincts(-(-height // 2)) + \
        precincts(width) * precincts(height)
    data = bytes(packets)
    tile_part = 12 + 2 + len(data)  # SOT, SOD and the packets
    sot = marker(0x90, b"\x00\x00" + tile_part.to_bytes(4, "big") + b"\x00\x01")
    return (b"\xff\x4f" + marker(0x51, siz) + marker(0x52, cod) + marker(0x5C, qcd) + sot +
            b"\xff\x93" + data + b"\xff\xd9")


def jpx_page(name, side, codestream_side):
    objects = one_page(b"<< /XObject << /Im 5 0 R >> >>",
                       stream(SQUARE + b"q 100 0 0 100 90 90 cm /Im Do Q\n"))
    objects[5] = stream(j2k_codestream(codestream_side, codestream_side),
                        b" /Filter /JPXDecode /Type /XObject /Subtype /Image /Width %d /Height %d"
                        b" /ColorSpace /DeviceGray /BitsPerComponent 8" % (side, side))
    write_pdf(name, objects)


def jpx_files():
    jpx_page("jpx-larger-than-dict.pdf", 100, 40000)
    jpx_page("jpx-too-large.pdf", 50000, 50000)


def image_files():
    objects = one_page(b"<< /XObject << /Im 5 0 R >> >>",
                       stream(SQUARE + b"q 100 0 0 100 90 90 cm /Im Do Q\n"))
    objects[5] = stream(deflate_twice(b"\x80" * 1000, 5 * GB),
                        b" /Type /XObject /Subtype /Image /Width 1000 /Height 1000"
                        b" /ColorSpace /DeviceGray /BitsPerComponent 8", bomb=True)
    write_pdf("bomb-image.pdf", objects)
    objects = one_page(b"<< /XObject << /Im 5 0 R >> >>",
                       stream(SQUARE + b"q 100 0 0 100 90 90 cm /Im Do Q\n"))
    objects[5] = stream(zlib.compress(b"\x80" * 64),
                        b" /Filter /FlateDecode /Type /XObject /Subtype /Image /Width 177956970"
                        b" /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8")
    write_pdf("image-too-wide.pdf", objects)


if __name__ == "__main__":
    font_bomb()
    content_bombs()
    objstm_bomb()
    image_files()
    xref_bombs()
    jpx_files()
