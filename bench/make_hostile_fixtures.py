#!/usr/bin/python3
"""Hostile documents for the benchmark of bounded reading (bench/compare_hostile.py):

  /usr/bin/python3 bench/make_hostile_fixtures.py OUT_DIR [--only NAME,...] [--check]

Each is one Letter page that says what it is in Helvetica, with one hostile part:

  font-bomb.pdf       a TrueType font program (FontFile2, Flate inside Flate) that inflates to
                      2.25 GiB of zeros, used by a line of text: a file of about 5 KB
  tj-8.7m.pdf         8,700,000 `(a)Tj` in the page's one content stream (about 52 MB
                      decoded, about 50 KB in the file)
  content-bomb.pdf    the page's content stream: the visible text, then zeros (white space
                      to a content parser) to 5 GiB decoded
  objstm-bomb.pdf     the catalog, the page tree and the page in an object stream whose data
                      goes on after them with zeros to 5 GiB decoded (a cross-reference stream)
  image-bomb.pdf      a 1024 x 1024 8-bit gray image (1 MiB of samples) whose Flate data
                      inflates to 5 GiB
  image-wide.pdf      an RGB image declaring a width of 177,956,970 samples and a height of 1,
                      with all its 533,870,910 bytes of samples (zeros) given
  type3-self.pdf      a Type 3 font whose glyph "a" shows "a" in that font again, at the size
                      it is drawn at (poppler's cairo drawing recurses until the stack
                      overflows), used by a line of text: a file of about 1.5 KB
  forms-20000.pdf     20,000 forms, each drawing the next, the last showing a line of text
                      (about 3.6 MB: each form is a stream of its own)
  patterns-5000.pdf   5,000 tiling patterns, each cell filled with the next, the last
                      painting black; the page fills a square with the first
  xref-bomb.pdf       the cross-reference stream (Flate inside Flate) holds the file's entries,
                      then zeros to 2 GiB decoded: a file of a few KB
  jpx-larger.pdf      a 100 x 100 grey JPEG 2000 image whose codestream declares 40,000 x
                      40,000 samples (every packet empty: a few bytes)
  jpx-huge.pdf        a 50,000 x 50,000 grey JPEG 2000 image (2.3 GB of samples), its
                      dictionary saying the same

The Flate data of the zeros is made without compressing gigabytes: one mebibyte of zeros is
compressed once, ended with a full flush (so it refers to nothing before it and ends on a byte
boundary), and that piece is repeated; the Adler-32 of the whole is worked out from its parts.
Nothing here needs more than a few MB of memory or more than a few seconds.

--check inflates each hostile stream again (piece by piece, counting) to show that it decodes
to the size claimed, then runs `mutool info` (what it finds: fonts, images) and `qpdf --check`
on each file, and `qpdf --check` on the same files made with one mebibyte of zeros in place of
the gigabytes (none in the cross-reference stream: its structure is sound too), each run with a time and memory limit (they are
yardsticks here, not part of the product). On the 5 GiB files qpdf, which holds a stream's
decoded data whole, runs out of its 2 GiB limit: that is the bomb, not a fault of the file.
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import zlib

# The JPEG 2000 codestreams of empty packets are the host's tests' (make_stream_bombs.py).
sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host", "tests",
                                "data", "hostile"))
from make_stream_bombs import j2k_codestream  # noqa: E402

MIB = 1 << 20
GIB = 1 << 30
# The size of the bombs' zeros: `bomb(n)` bytes, or one mebibyte for the check of structure.
SMALL = False


def bomb(size):
    return MIB if SMALL else size
ADLER_MOD = 65521
PAGE = (612, 792)

# ---- Flate data of a prefix followed by many zeros -----------------------------------------


class ZeroFlate:
    """zlib data (RFC 1950) of `prefix` followed by `zeros` zero bytes, as a list of pieces.

    The pieces are shared bytes objects: the repeated one stands for a mebibyte of zeros each
    time, so even 5 GiB costs about 5 MB once joined."""

    def __init__(self, prefix, zeros, level=9):
        c = zlib.compressobj(level)
        head = c.compress(prefix) + c.flush(zlib.Z_FULL_FLUSH)
        # After a full flush nothing refers back: the piece for a mebibyte of zeros can follow
        # any piece, any number of times.
        unit = c.compress(bytes(MIB)) + c.flush(zlib.Z_FULL_FLUSH)
        count, rest = divmod(zeros, MIB)
        tail = c.compress(bytes(rest)) + c.flush(zlib.Z_FINISH)
        self.pieces = [head] + [unit] * count + [tail[:-4] + self.adler(prefix, zeros)]
        self.decoded = len(prefix) + zeros

    @staticmethod
    def adler(prefix, zeros):
        value = zlib.adler32(prefix)
        a, b = value & 0xFFFF, value >> 16
        # A zero byte leaves a as it is and adds a to b.
        b = (b + zeros * a) % ADLER_MOD
        return ((b << 16) | a).to_bytes(4, "big")

    def data(self):
        return b"".join(self.pieces)

    def nested(self, level=9):
        """This data compressed again: Flate inside Flate, a few KB for gigabytes."""
        c = zlib.compressobj(level)
        out = [c.compress(piece) for piece in self.pieces]
        out.append(c.flush())
        return b"".join(out)


def inflated_size(data, layers=1, limit=None):
    """How many bytes `data` inflates to (through `layers` Flate filters), counted piece by
    piece; stops past `limit` when given."""
    decoders = [zlib.decompressobj() for _ in range(layers)]
    total = 0

    def feed(level, chunk):
        nonlocal total
        d = decoders[level]
        while chunk:
            out = d.decompress(chunk, 4 * MIB)
            chunk = d.unconsumed_tail
            if level + 1 < layers:
                feed(level + 1, out)
            else:
                total += len(out)
            if limit is not None and total > limit:
                return

    for start in range(0, len(data), 64 * 1024):
        feed(0, data[start:start + 64 * 1024])
        if limit is not None and total > limit:
            break
    for d in decoders:
        if not d.eof:
            raise ValueError("the Flate data does not end")
    return total


# ---- PDF objects, written by hand ------------------------------------------------------------

HELVETICA = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def label(text, y=740, font=b"F1", size=14):
    return b"BT /%s %d Tf 72 %d Td (%s) Tj ET\n" % (font, size, y, text.encode("latin-1"))


def write_pdf(path, objects, root=1):
    """objects: {number: body}, written in order with a cross-reference table."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        if number in offsets:
            out += b"%010d 00000 n \n" % offsets[number]
        else:
            out += b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, xref)
    with open(path, "wb") as f:
        f.write(out)


def page_objects(content, resources, content_entries=b""):
    """Catalog 1, pages 2, page 3, its content 4 (`content`: raw bytes or (entries, data))."""
    return {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources %s /Contents 4 0 R >>"
           % (PAGE[0], PAGE[1], resources),
        4: stream(content_entries, content),
    }


# ---- The hostile files -----------------------------------------------------------------------


def font_bomb(path):
    zeros = bomb(2 * GIB + GIB // 4)
    flate = ZeroFlate(b"", zeros)
    data = flate.nested()
    text = label("A font that inflates to 2.25 GiB draws the next line.") + \
        b"BT /F2 24 Tf 72 680 Td (Drawn in the bomb font) Tj ET\n"
    objects = page_objects(text, b"<< /Font << /F1 5 0 R /F2 6 0 R >> >>")
    objects[5] = HELVETICA
    objects[6] = (b"<< /Type /Font /Subtype /TrueType /BaseFont /Bomb /FirstChar 32 /LastChar 126"
                  b" /Widths [" + b" ".join([b"600"] * 95) + b"] /Encoding /WinAnsiEncoding"
                  b" /FontDescriptor 7 0 R >>")
    objects[7] = (b"<< /Type /FontDescriptor /FontName /Bomb /Flags 32 /FontBBox [0 -200 1000 900]"
                  b" /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80"
                  b" /FontFile2 8 0 R >>")
    objects[8] = stream(b"/Length1 %d /Filter [/FlateDecode /FlateDecode]" % flate.decoded, data)
    write_pdf(path, objects)
    return [(8, data, 2, flate.decoded)]


def tj_many(path, count=8_700_000):
    c = zlib.compressobj(9)
    head = label("8,700,000 times (a)Tj follow in this content stream.") + \
        b"BT /F1 1 Tf 72 700 Td\n"
    parts = [c.compress(head)]
    block = 100_000
    for done in range(0, count, block):
        parts.append(c.compress(b"(a)Tj\n" * min(block, count - done)))
    parts.append(c.compress(b"ET\n"))
    parts.append(c.flush())
    data = b"".join(parts)
    objects = page_objects(data, b"<< /Font << /F1 5 0 R >> >>", b"/Filter /FlateDecode")
    objects[5] = HELVETICA
    write_pdf(path, objects)
    return [(4, data, 1, len(head) + 6 * count + 3)]


def content_bomb(path):
    prefix = label("This content stream goes on with zeros to 5 GiB.")
    flate = ZeroFlate(prefix, bomb(5 * GIB) - len(prefix))
    data = flate.data()
    objects = page_objects(data, b"<< /Font << /F1 5 0 R >> >>", b"/Filter /FlateDecode")
    objects[5] = HELVETICA
    write_pdf(path, objects)
    return [(4, data, 1, flate.decoded)]


def objstm_bomb(path):
    """Objects 1 to 3 and 5 in object stream 6, content 4 plain, cross-reference stream 7."""
    content = label("The page tree of this file is in an object stream of 5 GiB.")
    inside = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 5 0 R"
           b" >> >> /Contents 4 0 R >>" % PAGE,
        5: HELVETICA,
    }
    body = bytearray()
    header = []
    for number, text in inside.items():
        header.append(b"%d %d" % (number, len(body)))
        body += text + b"\n"
    header = b" ".join(header) + b"\n"
    prefix = header + bytes(body)
    flate = ZeroFlate(prefix, bomb(5 * GIB) - len(prefix))
    data = flate.data()

    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    offsets[4] = len(out)
    out += b"4 0 obj\n" + stream(b"", content) + b"\nendobj\n"
    offsets[6] = len(out)
    out += b"6 0 obj\n" + stream(b"/Type /ObjStm /N %d /First %d /Filter /FlateDecode"
                                 % (len(inside), len(header)), data) + b"\nendobj\n"
    offsets[7] = len(out)
    rows = [b"\x00\x00\x00\x00\x00\xff\xff"]
    for number in range(1, 8):
        if number in inside:
            index = list(inside).index(number)
            rows.append(b"\x02" + (6).to_bytes(4, "big") + index.to_bytes(2, "big"))
        else:
            rows.append(b"\x01" + offsets[number].to_bytes(4, "big") + b"\x00\x00")
    xref = b"".join(rows)
    out += b"7 0 obj\n" + stream(b"/Type /XRef /Size 8 /W [1 4 2] /Root 1 0 R", xref) + \
        b"\nendobj\n"
    out += b"startxref\n%d\n%%%%EOF\n" % offsets[7]
    with open(path, "wb") as f:
        f.write(out)
    return [(6, data, 1, flate.decoded)]


def image_page(path, text, entries, flate):
    data = flate.data()
    content = label(text) + b"q 300 0 0 300 156 300 cm /Im1 Do Q\n"
    objects = page_objects(content, b"<< /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >>")
    objects[5] = HELVETICA
    objects[6] = stream(b"/Type /XObject /Subtype /Image " + entries + b" /Filter /FlateDecode",
                        data)
    write_pdf(path, objects)
    return [(6, data, 1, flate.decoded)]


def image_bomb(path):
    return image_page(path, "A 1024 x 1024 gray image whose data inflates to 5 GiB.",
                      b"/Width 1024 /Height 1024 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                      ZeroFlate(b"", bomb(5 * GIB)))


def image_wide(path):
    width = 177_956_970
    return image_page(path, "An image declaring a width of 177,956,970.",
                      b"/Width %d /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB" % width,
                      ZeroFlate(b"", 3 * width))


def type3_self(path):
    text = label("A Type 3 glyph that draws itself with its own font follows.") + \
        b"BT /T3 40 Tf 72 600 Td (ba) Tj ET\n"
    objects = page_objects(text, b"<< /Font << /F1 5 0 R /T3 6 0 R >> >>")
    objects[5] = HELVETICA
    objects[6] = (b"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0]"
                  b" /FontBBox [0 0 1000 1000] /CharProcs << /a 7 0 R /b 8 0 R >>"
                  b" /Encoding << /Type /Encoding /Differences [97 /a /b] >> /FirstChar 97"
                  b" /LastChar 98 /Widths [1000 1000] /Resources << /Font << /T3 6 0 R >> >> >>")
    objects[7] = stream(b"", b"1000 0 d0 BT /T3 1000 Tf (a) Tj ET")
    objects[8] = stream(b"", b"1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f")
    write_pdf(path, objects)
    return []


def xref_bomb(path):
    """Objects 1 to 5 plain, cross-reference stream 6: their rows, then zeros to 2 GiB."""
    objects = page_objects(label("The cross-reference stream of this file inflates to 2 GiB."),
                           b"<< /Font << /F1 5 0 R >> >>")
    objects[5] = HELVETICA
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    offsets[6] = len(out)
    rows = b"\x00\x00\x00\x00\x00\xff\xff" + b"".join(
        b"\x01" + offsets[n].to_bytes(4, "big") + b"\x00\x00" for n in range(1, 7))
    # The check of structure takes none of the zeros: any would be more than the entries take.
    flate = ZeroFlate(rows, 0 if SMALL else 2 * GIB - len(rows))
    data = flate.nested()
    out += b"6 0 obj\n" + stream(b"/Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R"
                                  b" /Filter [/FlateDecode /FlateDecode]", data) + b"\nendobj\n"
    out += b"startxref\n%d\n%%%%EOF\n" % offsets[6]
    with open(path, "wb") as f:
        f.write(out)
    return [(6, data, 2, flate.decoded)]


def jpx_page(path, text, side, codestream_side):
    content = label(text) + b"q 300 0 0 300 156 300 cm /Im1 Do Q\n"
    objects = page_objects(content, b"<< /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >>")
    objects[5] = HELVETICA
    objects[6] = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace"
                        b" /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode" % (side, side),
                        j2k_codestream(codestream_side, codestream_side))
    write_pdf(path, objects)
    return []


def forms_nested(path, count=20_000):
    text = label(f"{count:,} forms follow, each drawing the next.") + b"/F0 Do\n"
    objects = page_objects(text, b"<< /Font << /F1 5 0 R >> /XObject << /F0 10 0 R >> >>")
    objects[5] = HELVETICA
    for k in range(count):
        if k == count - 1:
            data = label("The innermost form: SSN 529-38-1047.", y=700)
            resources = b"<< /Font << /F1 5 0 R >> >>"
        else:
            data = b"/F%d Do" % (k + 1)
            resources = b"<< /XObject << /F%d %d 0 R >> >>" % (k + 1, 11 + k)
        objects[10 + k] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 %d %d] /Resources "
                                 % PAGE + resources, data)
    write_pdf(path, objects)
    return []


def patterns_nested(path, count=5_000):
    text = label(f"{count:,} tiling patterns follow, each cell filled with the next.") + \
        b"/Pattern cs /P0 scn 72 300 300 300 re f\n"
    objects = page_objects(text, b"<< /Font << /F1 5 0 R >> /Pattern << /P0 10 0 R >> >>")
    objects[5] = HELVETICA
    for k in range(count):
        if k == count - 1:
            data, resources = b"0 g 0 0 10 10 re f", b"<< >>"
        else:
            data = b"/Pattern cs /P%d scn 0 0 10 10 re f" % (k + 1)
            resources = b"<< /Pattern << /P%d %d 0 R >> >>" % (k + 1, 11 + k)
        objects[10 + k] = stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10]"
                                 b" /XStep 10 /YStep 10 /Resources " + resources, data)
    write_pdf(path, objects)
    return []


def jpx_larger(path):
    return jpx_page(path, "A 100 x 100 image whose codestream declares 40,000 x 40,000.", 100,
                    40000)


def jpx_huge(path):
    return jpx_page(path, "A 50,000 x 50,000 JPEG 2000 image: 2.3 GB of samples.", 50000, 50000)


def plain(path):
    """Not hostile: an ordinary page of text, for what each run costs on any page."""
    lines = [label("An ordinary page: the cost of starting and of reading one page.")]
    for i in range(40):
        lines.append(label(f"Line {i + 1}: the committee reviewed the claim and wrote to the "
                           "office.", 710 - 16 * i, size=11))
    data = zlib.compress(b"".join(lines), 9)
    objects = page_objects(data, b"<< /Font << /F1 5 0 R >> >>", b"/Filter /FlateDecode")
    objects[5] = HELVETICA
    write_pdf(path, objects)
    return []


# The control first.
CONTROL = {"plain.pdf": plain}
FIXTURES = {
    "font-bomb.pdf": font_bomb,
    "tj-8.7m.pdf": tj_many,
    "content-bomb.pdf": content_bomb,
    "objstm-bomb.pdf": objstm_bomb,
    "image-bomb.pdf": image_bomb,
    "image-wide.pdf": image_wide,
    "type3-self.pdf": type3_self,
    "forms-20000.pdf": forms_nested,
    "patterns-5000.pdf": patterns_nested,
    "xref-bomb.pdf": xref_bomb,
    "jpx-larger.pdf": jpx_larger,
    "jpx-huge.pdf": jpx_huge,
}


def make(folder, names=None, control=False):
    """Writes the fixtures (and with `control` plain.pdf first) into `folder`; returns
    {name: [(object, data, layers, decoded)]}."""
    os.makedirs(folder, exist_ok=True)
    made = {}
    for name, build in {**(CONTROL if control else {}), **FIXTURES}.items():
        if names and name in FIXTURES and name not in names:
            continue
        made[name] = build(os.path.join(folder, name))
    return made


# ---- Checks ----------------------------------------------------------------------------------


def self_test():
    """The repeated-piece data inflates to exactly the prefix and the zeros, Adler-32 and all."""
    for prefix, zeros in [(b"", 0), (b"", 3 * MIB), (b"BT (x) Tj ET\n", 2 * MIB + 12345),
                          (b"\xff" * 70000, MIB - 1)]:
        flate = ZeroFlate(prefix, zeros)
        assert zlib.decompress(flate.data()) == prefix + bytes(zeros)
        assert zlib.decompress(zlib.decompress(flate.nested())) == prefix + bytes(zeros)


def limited(seconds, memory):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        resource.setrlimit(resource.RLIMIT_CPU, (seconds, seconds))
    return apply


def run_checker(args, seconds=60, memory=2 * GIB, lines=6):
    try:
        r = subprocess.run(args, capture_output=True, text=True, errors="replace",
                           timeout=seconds, preexec_fn=limited(seconds, memory))
    except subprocess.TimeoutExpired:
        return f"timed out after {seconds} s"
    text = [line for line in (r.stdout + r.stderr).strip().splitlines() if line.strip()]
    status = f"exit {r.returncode}" if r.returncode >= 0 else f"signal {-r.returncode}"
    return f"{status}: " + " | ".join(text[:lines])[:100 * lines]


def structure(folder):
    """The same files with a mebibyte of zeros in place of gigabytes, through qpdf --check:
    a reader that can hold the bombs' data finds nothing wrong with the rest."""
    global SMALL
    SMALL = True
    try:
        small = os.path.join(folder, "small")
        made = make(small)
    finally:
        SMALL = False
    ok = True
    for name in made:
        result = run_checker(["qpdf", "--check", os.path.join(small, name)])
        good = result.startswith("exit 0") and "No syntax or stream encoding errors" in result
        ok = ok and good
        print(f"{name}, 1 MiB of zeros: qpdf --check {'finds nothing wrong' if good else result}")
    return ok


def check(folder, made):
    self_test()
    ok = structure(folder)
    for name, streams in made.items():
        path = os.path.join(folder, name)
        print(f"{name}: {os.path.getsize(path):,} bytes")
        for number, data, layers, claimed in streams:
            size = inflated_size(data, layers)
            good = size == claimed
            ok = ok and good
            print(f"  object {number}: {len(data):,} bytes of Flate data ({layers} "
                  f"{'layer' if layers == 1 else 'layers'}) inflate to {size:,} bytes "
                  f"({size / GIB:.2f} GiB){'' if good else f', NOT the {claimed:,} claimed'}")
        print("  qpdf --check: " + run_checker(["qpdf", "--check", path]))
        info = run_checker(["mutool", "info", path], lines=40)
        print("  mutool info:  " + " | ".join(
            part.strip() for part in info.split(" | ")
            if re.search(r"exit|signal|timed|Fonts|Images|Type1|TrueType|bpc|error|warning",
                         part, re.I)))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--only", help="comma-separated names, e.g. font-bomb.pdf")
    parser.add_argument("--check", action="store_true",
                        help="inflate each hostile stream again, counting, and run qpdf --check "
                             "and mutool info on each file")
    a = parser.parse_args()
    names = a.only.split(",") if a.only else None
    if names:
        unknown = set(names) - set(FIXTURES)
        if unknown:
            sys.exit(f"no fixture {', '.join(sorted(unknown))} (known: {', '.join(FIXTURES)})")
    made = make(a.folder, names)
    if a.check:
        return 0 if check(a.folder, made) else 1
    for name in made:
        print(os.path.join(a.folder, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
