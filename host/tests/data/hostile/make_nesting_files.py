#!/usr/bin/python3
"""Writes the hostile files of the host's tests whose content nests into itself or too deep.

Type 3 glyphs that draw with their own font (poppler's cairo drawing recurses into them; a
Type 3 font is drawn glyph by glyph with the procedure in /CharProcs). Each font has two
glyphs: /b, a plain square, and /a, which shows "a" in the font again, so that drawing /a
draws /a inside it without end:
  type3-self.pdf        /a shows "a" at the size it is drawn at, naming the font in the
                        font's own /Resources
  type3-form.pdf        /a draws a form that shows "a" in the font
  type3-pattern.pdf     /a fills with a tiling pattern whose cell shows "a" in the font
  type3-pair.pdf        font /A's /a shows "a" in font /B, whose /a shows "a" in /A
The page shows "ba" in the font at 100 100, 20 points high, and "AB" in Helvetica.
pdftocairo 22.12 crashes on all but type3-pattern.pdf, on which it does not end.

Nested too deep (the host reads forms, patterns' cells and glyphs 256 deep):
  forms-300.pdf         300 forms, each drawing the next; the last shows "SSN 529-38-1047"
                        in Helvetica at 20 120. The page's own content shows "Claimant
                        record" at 20 170.
  patterns-300.pdf      300 tiling patterns, each cell filled with the next; the last
                        cell paints black. The page fills 100 100 80 80 with the first.
  clips-60k.pdf         60,000 clips nested (q 0 0 200 200 re W n), then "SSN
                        529-38-1047" at 20 120 and the square, then as many Q

Every page draws a black square over [10 10 60 60] on a 200 x 200 media box.

With --deep FOLDER it writes, into FOLDER, the same as forms-300.pdf with 20,000 forms
(forms-20000.pdf, 3.6 MB: too large to keep beside the others; the tests make it).

Standard library only. Run it from anywhere:

    python3 host/tests/data/hostile/make_nesting_files.py [--deep FOLDER]
"""
import os
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SQUARE = "0 g 10 10 50 50 re f\n"
HELVETICA = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def stream(data, extra=""):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return ("<< /Length %d%s >>\nstream\n" % (len(data), extra)).encode("latin-1") + data + \
        b"\nendstream"


def write_pdf(path, objects):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        body = objects[number]
        if isinstance(body, str):
            body = body.encode("latin-1")
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        if number in offsets:
            out += b"%010d 00000 n \n" % offsets[number]
        else:
            out += b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(path, "wb") as f:
        f.write(out)


def one_page(content, resources, content_extra=""):
    """Catalog 1, pages 2, page 3, content 4."""
    return {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources %s"
           " /Contents 4 0 R >>" % resources,
        4: stream(content, content_extra),
    }


def type3_font(a, b, resources=""):
    """A Type 3 font of 1000 units to the em whose glyphs /a and /b are objects a and b."""
    return ("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0]"
            " /FontBBox [0 0 1000 1000] /CharProcs << /a %d 0 R /b %d 0 R >>"
            " /Encoding << /Type /Encoding /Differences [97 /a /b] >> /FirstChar 97"
            " /LastChar 98 /Widths [1000 1000]%s >>" % (a, b, resources))


# Glyph /b: a square of the whole em, drawn in the colour of the text.
GLYPH_B = "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"
TEXT = "BT /T3 20 Tf 100 100 Td (ba) Tj ET\nBT /H 10 Tf 20 170 Td (AB) Tj ET\n"


def type3_page(font_resources, glyph_a, extra=None):
    """Font /T3 is object 5 (glyphs 6 and 7), Helvetica object 9, extra objects from 10."""
    objects = one_page(SQUARE + TEXT, "<< /Font << /T3 5 0 R /H 9 0 R >> >>")
    objects[5] = type3_font(6, 7, font_resources)
    objects[6] = stream(glyph_a)
    objects[7] = stream(GLYPH_B)
    objects[9] = HELVETICA
    objects.update(extra or {})
    return objects


def type3_files():
    write_pdf(os.path.join(HERE, "type3-self.pdf"),
              type3_page(" /Resources << /Font << /T3 5 0 R >> >>",
                         "1000 0 d0 BT /T3 1000 Tf (a) Tj ET"))
    write_pdf(os.path.join(HERE, "type3-form.pdf"),
              type3_page(" /Resources << /XObject << /Fm 10 0 R >> >>", "1000 0 d0 /Fm Do", {
                  10: stream("BT /T3 1000 Tf (a) Tj ET",
                             " /Type /XObject /Subtype /Form /BBox [0 0 1000 1000]"
                             " /Resources << /Font << /T3 5 0 R >> >>")}))
    write_pdf(os.path.join(HERE, "type3-pattern.pdf"),
              type3_page(" /Resources << /Pattern << /P 10 0 R >> >>",
                         "1000 0 d0 /Pattern cs /P scn 0 0 1000 1000 re f", {
                             10: stream("BT /T3 100 Tf (a) Tj ET",
                                        " /PatternType 1 /PaintType 1 /TilingType 1"
                                        " /BBox [0 0 1000 1000] /XStep 1000 /YStep 1000"
                                        " /Resources << /Font << /T3 5 0 R >> >>")}))
    # /T3 is font A; font B (object 10, glyphs 11 and 12) draws A's /a again.
    write_pdf(os.path.join(HERE, "type3-pair.pdf"),
              type3_page(" /Resources << /Font << /B 10 0 R >> >>",
                         "1000 0 d0 BT /B 1000 Tf (a) Tj ET", {
                             10: type3_font(11, 12, " /Resources << /Font << /A 5 0 R >> >>"),
                             11: stream("1000 0 d0 BT /A 1000 Tf (a) Tj ET"),
                             12: stream(GLYPH_B)}))


def nested_forms(path, count):
    """Forms from object 10 on: form k (named /F<k> by the one before) draws form k + 1."""
    objects = one_page(SQUARE + "BT /H 10 Tf 20 170 Td (Claimant record) Tj ET\n/F0 Do\n",
                       "<< /Font << /H 5 0 R >> /XObject << /F0 10 0 R >> >>")
    objects[5] = HELVETICA
    for k in range(count):
        if k == count - 1:
            data = "BT /H 10 Tf 20 120 Td (SSN 529-38-1047) Tj ET"
            resources = "<< /Font << /H 5 0 R >> >>"
        else:
            data = "/F%d Do" % (k + 1)
            resources = "<< /XObject << /F%d %d 0 R >> >>" % (k + 1, 11 + k)
        objects[10 + k] = stream(data, " /Type /XObject /Subtype /Form /BBox [0 0 200 200]"
                                       " /Resources " + resources)
    write_pdf(path, objects)


def nested_patterns(path, count):
    """Patterns from object 10 on: pattern k's cell is filled with pattern k + 1."""
    objects = one_page(SQUARE + "/Pattern cs /P0 scn 100 100 80 80 re f\n",
                       "<< /Pattern << /P0 10 0 R >> >>")
    for k in range(count):
        if k == count - 1:
            data = "0 g 0 0 10 10 re f"
            resources = "<< >>"
        else:
            data = "/Pattern cs /P%d scn 0 0 10 10 re f" % (k + 1)
            resources = "<< /Pattern << /P%d %d 0 R >> >>" % (k + 1, 11 + k)
        objects[10 + k] = stream(data, " /PatternType 1 /PaintType 1 /TilingType 1"
                                       " /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources " +
                                 resources)
    write_pdf(path, objects)


def nested_clips(path, count):
    data = (b"q 0 0 200 200 re W n\n" * count +
            b"BT /H 10 Tf 20 120 Td (SSN 529-38-1047) Tj ET\n" + SQUARE.encode() +
            b"Q\n" * count)
    objects = one_page(zlib.compress(data, 9), "<< /Font << /H 5 0 R >> >>",
                       " /Filter /FlateDecode")
    objects[5] = HELVETICA
    write_pdf(path, objects)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--deep":
        os.makedirs(sys.argv[2], exist_ok=True)
        nested_forms(os.path.join(sys.argv[2], "forms-20000.pdf"), 20000)
        return 0
    if len(sys.argv) != 1:
        sys.exit(__doc__)
    type3_files()
    nested_forms(os.path.join(HERE, "forms-300.pdf"), 300)
    nested_patterns(os.path.join(HERE, "patterns-300.pdf"), 300)
    nested_clips(os.path.join(HERE, "clips-60k.pdf"), 60000)
    return 0


if __name__ == "__main__":
    sys.exit(main())
