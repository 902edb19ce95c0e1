#!/usr/bin/python3
"""Writes the pages of too much text of the host's tests into this folder.

  glyph-bomb.pdf   two pages: the first shows "Before 123-45-6789" (a social security number);
                   the second shows one "a" at a time, `(a)Tj` 10,000,000 times in one text
                   object, each glyph set a little further along one line. The content stream
                   is Flate-compressed: 60 MB of content in a file of about 90 KB.

  glyph-bomb-marked.pdf  the same with a highlight mark over the second page, for the
                   redaction.

Every command that reads the second page's text must refuse it with its reason (more
characters than a page may hold) instead of building the text of ten million glyphs.

Standard library only. Run it from anywhere:

    python3 host/tests/data/hostile/make_text_bombs.py
    python3 host/tests/data/hostile/make_text_bombs.py --glyphs N --output OUT.pdf

(the second form, for benchmarks, writes one such file with N glyphs on its second page).
"""
import argparse
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GLYPHS = 10_000_000


def stream(data, extra=""):
    return (b"<< /Length %d%s >>\nstream\n" % (len(data), extra.encode("latin-1")) + data +
            b"\nendstream")


def bomb_content(glyphs):
    """BT ... ET showing `glyphs` times "a", compressed piece by piece."""
    squeeze = zlib.compressobj(9)
    out = [squeeze.compress(b"BT /F1 1 Tf 10 100 Td\n")]
    chunk = b"(a)Tj\n" * 100_000
    left = glyphs
    while left > 0:
        n = min(left, 100_000)
        out.append(squeeze.compress(chunk if n == 100_000 else b"(a)Tj\n" * n))
        left -= n
    out.append(squeeze.compress(b"ET\n"))
    out.append(squeeze.flush())
    return b"".join(out)


def write_pdf(path, glyphs, marked=False):
    font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    objects = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200]"
           b" /Resources << /Font << /F1 7 0 R >> >> /Contents 4 0 R >>",
        4: stream(b"BT /F1 12 Tf 20 100 Td (Before 123-45-6789) Tj ET\n"),
        5: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200]"
           b" /Resources << /Font << /F1 7 0 R >> >> /Contents 6 0 R"
           + (b" /Annots [8 0 R]" if marked else b"") + b" >>",
        6: stream(bomb_content(glyphs), " /Filter /FlateDecode"),
        7: font.encode("latin-1"),
    }
    if marked:
        objects[8] = (b"<< /Type /Annot /Subtype /Highlight /Rect [0 0 300 200]"
                      b" /QuadPoints [0 200 300 200 0 0 300 0] /C [1 1 0] >>")
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--glyphs", type=int, default=GLYPHS)
    parser.add_argument("--output", default=os.path.join(HERE, "glyph-bomb.pdf"))
    args = parser.parse_args()
    write_pdf(args.output, args.glyphs)
    if args.output == parser.get_default("output"):
        write_pdf(os.path.join(HERE, "glyph-bomb-marked.pdf"), args.glyphs, marked=True)
