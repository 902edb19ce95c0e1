#!/usr/bin/env python3
"""Makes the font fixtures of the host's text tests: small PDF files whose fonts leave the
glyphs of some codes to the embedded program, each built from Debian's fonts.

  type1.pdf      Type 1 programs (Latin Modern subsets, t1utils) whose built-in encodings
                 differ from StandardEncoding (math italic: "." at 0x3A, "," at 0x3B,
                 alpha at 0x0B; symbols: braces, bar and backslash at "f", "g", "j", "n"),
                 one with /Differences over the built-in encoding, no /Encoding on the other
  cff.pdf        the same math italic subset as a bare CFF program (FontFile3 /Type1C), and
                 a roman subset with the fi, fl and ff ligatures, neither with ToUnicode
  truetype.pdf   DejaVu Sans subsets: a symbolic font with only a (3,0) cmap at F000 + code,
                 a symbolic font with only a (1,0) cmap (neither with /Encoding: the 'post'
                 names say what the glyphs are), and a non-symbolic WinAnsi font with only a
                 (1,0) cmap; no ToUnicode
  cid.pdf        a Type 0 font over a CIDFontType2 (the DejaVu subset with a (3,1) cmap)
                 whose /CIDToGIDMap is a stream, without ToUnicode
  type3.pdf      a Type 3 font whose /Differences name its glyphs, a ligature among them

Needs t1utils, fontforge-nox, lmodern and fonts-dejavu-core. Run it from this folder:
    python3 make_font_fixtures.py
Each file holds the text its page should read in its /Subject, a line per text line.
"""
import os
import re
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LM = "/usr/share/texmf/fonts/type1/public/lm"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(*command, stdin=None):
    return subprocess.run(command, input=stdin, capture_output=True, check=True).stdout


def subset_type1(pfb, keep, encoding, name):
    """A Type 1 program (PFB) with only the glyphs `keep` and `encoding` {code: glyph}."""
    text = run("t1disasm", pfb).decode("latin-1")
    # The built-in encoding.
    start = text.index("/Encoding 256 array")
    end = text.index("readonly def", start)
    entries = "".join("dup %d/%s put\n" % (c, g) for c, g in sorted(encoding.items()))
    text = (text[:start] + "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n" +
            entries + text[end:])
    text = re.sub(r"/FontName /\S+", "/FontName /" + name, text, count=1)
    # The glyphs kept (.notdef always).
    start = text.index("/CharStrings")
    body_start = text.index("\n", start) + 1
    body_end = text.index("end end", body_start)
    glyphs = re.findall(r"(/(\S+) \{.*?\} ND\n)", text[body_start:body_end], re.S)
    kept = [g for g, n in glyphs if n in keep or n == ".notdef"]
    header = re.sub(r"/CharStrings \d+", "/CharStrings %d" % len(kept), text[start:body_start])
    text = text[:start] + header + "".join(kept) + text[body_end:]
    return run("t1asm", "-b", stdin=text.encode("latin-1"))


def pfb_segments(pfb):
    """The PFB's clear-text and binary parts (FontFile's Length1 and Length2)."""
    parts = {1: b"", 2: b""}
    pos = 0
    while pos < len(pfb) and pfb[pos] == 0x80 and pfb[pos + 1] in (1, 2):
        kind = pfb[pos + 1]
        length = struct.unpack("<I", pfb[pos + 2:pos + 6])[0]
        data = pfb[pos + 6:pos + 6 + length]
        if kind == 2 or not parts[2]:
            parts[kind] += data
        pos += 6 + length
    return parts[1], parts[2]


def fontforge(script, *args):
    run("fontforge", "-quiet", "-lang=ff", "-c", script, *args)


class Pdf:
    """A PDF file of numbered objects written with a cross-reference table."""

    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body if isinstance(body, bytes) else body.encode("latin-1"))
        return len(self.objects)

    def stream(self, data, extra=""):
        return self.add(b"<< /Length %d %s >>\nstream\n" % (len(data), extra.encode()) + data +
                        b"\nendstream")

    def write(self, path, pages, subject):
        kids = []
        pages_id = len(self.objects) + 1
        self.objects.append(b"")  # the page tree, below
        for content, fonts in pages:
            c = self.stream(content.encode("latin-1"))
            res = " ".join("/%s %d 0 R" % (k, v) for k, v in fonts.items())
            kids.append(self.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 400 200] "
                                 "/Contents %d 0 R /Resources << /Font << %s >> >> >>" %
                                 (pages_id, c, res)))
        self.objects[pages_id - 1] = ("<< /Type /Pages /Count %d /Kids [%s] >>" % (
            len(kids), " ".join("%d 0 R" % k for k in kids))).encode()
        info = self.add("<< /Subject <FEFF%s> >>" % subject.encode("utf-16-be").hex().upper())
        catalog = self.add("<< /Type /Catalog /Pages %d 0 R >>" % pages_id)
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for o in offsets:
            out += b"%010d 00000 n \n" % o
        out += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, catalog, info, xref)
        with open(os.path.join(HERE, path), "wb") as f:
            f.write(out)


def simple_font(pdf, subtype, name, flags, file_key, program, widths, first, encoding=None,
                extra_file=""):
    if file_key == "FontFile":
        clear, binary = pfb_segments(program)
        data = clear + binary
        file_id = pdf.stream(data, "/Length1 %d /Length2 %d /Length3 0" % (len(clear),
                                                                           len(binary)))
    elif file_key == "FontFile2":
        file_id = pdf.stream(program, "/Length1 %d" % len(program))
    else:
        file_id = pdf.stream(program, extra_file)
    descriptor = pdf.add("<< /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [0 -250 1000 "
                         "750] /ItalicAngle 0 /Ascent 750 /Descent -250 /CapHeight 700 /StemV 80 "
                         "/%s %d 0 R >>" % (name, flags, file_key, file_id))
    enc = " /Encoding %s" % encoding if encoding else ""
    return pdf.add("<< /Type /Font /Subtype /%s /BaseFont /%s /FirstChar %d /LastChar %d "
                   "/Widths [%s] /FontDescriptor %d 0 R%s >>" % (
                       subtype, name, first, first + len(widths) - 1,
                       " ".join(str(w) for w in widths), descriptor, enc))


def show(font, size, x, y, codes):
    hexed = "".join("%02X" % c for c in codes)
    return "BT /%s %d Tf %d %d Td <%s> Tj ET\n" % (font, size, x, y, hexed)


# Math italic with the old TeX layout of its punctuation and Greek.
MATH_ITALIC = {0x0B: "alpha", 0x3A: "period", 0x3B: "comma", 0x41: "A", 0x61: "a", 0x62: "b",
               0x78: "x"}
# The symbol font's layout of braces, bar and backslash.
SYMBOLS = {0x66: "braceleft", 0x67: "braceright", 0x6A: "bar", 0x6E: "backslash",
           0x30: "minus"}
ROMAN = {0x0B: "ff", 0x0C: "fi", 0x0D: "fl", 0x65: "e", 0x69: "i", 0x6C: "l", 0x6F: "o",
         0x77: "w", 0x66: "f", 0x61: "a"}


def codes_of(text, table):
    back = {g: c for c, g in table.items()}
    return [back[g] for g in text]


def make_type1(work):
    mi = subset_type1(os.path.join(LM, "lmmi10.pfb"), set(MATH_ITALIC.values()), MATH_ITALIC,
                      "QSAAAA+LMMathItalic10")
    sy = subset_type1(os.path.join(LM, "lmsy10.pfb"), set(SYMBOLS.values()), SYMBOLS,
                      "QSAAAB+LMMathSymbols10")
    with open(os.path.join(work, "mi.pfb"), "wb") as f:
        f.write(mi)
    pdf = Pdf()
    # /Differences over the built-in encoding: "A" becomes alpha's second code.
    f1 = simple_font(pdf, "Type1", "QSAAAA+LMMathItalic10", 4, "FontFile", mi, [600] * 120, 8,
                     "<< /Type /Encoding /Differences [65 /x] >>")
    f2 = simple_font(pdf, "Type1", "QSAAAB+LMMathSymbols10", 4, "FontFile", sy, [500] * 112, 0)
    content = (show("F1", 14, 20, 150, [0x61, 0x62, 0x3A, 0x3A, 0x3A, 0x0B, 0x3B, 0x41]) +
               show("F2", 14, 20, 110, [0x66, 0x6A, 0x6E, 0x67, 0x30]))
    pdf.write("type1.pdf", [(content, {"F1": f1, "F2": f2})], "ab...\u03b1,x\n{|\\}\u2212")


def bare_cff(path):
    """The CFF data of fontforge's FontSet resource: the bytes after "N StartData "."""
    with open(path, "rb") as f:
        data = f.read()
    m = re.search(rb" (\d+) StartData[ \r\n]", data)
    return data[m.end():m.end() + int(m.group(1))]


def make_cff(work):
    mi = os.path.join(work, "mi.pfb")
    roman = subset_type1(os.path.join(LM, "lmr10.pfb"), set(ROMAN.values()), ROMAN,
                         "QSAAAC+LMRoman10")
    with open(os.path.join(work, "roman.pfb"), "wb") as f:
        f.write(roman)
    for name in ("mi", "roman"):
        fontforge("Open($1); Generate($2)", os.path.join(work, name + ".pfb"),
                  os.path.join(work, name + ".cff"))
    mi_cff = bare_cff(os.path.join(work, "mi.cff"))
    roman_cff = bare_cff(os.path.join(work, "roman.cff"))
    pdf = Pdf()
    f1 = simple_font(pdf, "Type1", "QSAAAD+LMMathItalic10", 4, "FontFile3", mi_cff,
                     [600] * 120, 8, None, "/Subtype /Type1C")
    f2 = simple_font(pdf, "Type1", "QSAAAC+LMRoman10", 32, "FontFile3", roman_cff, [550] * 120,
                     8, None, "/Subtype /Type1C")
    word1 = [0x0C, 0x6C, 0x65]  # "file" with the fi ligature
    word2 = [0x0D, 0x6F, 0x77]  # "flow"
    word3 = [0x0B, 0x61]        # "ffa"
    content = (show("F1", 14, 20, 150, [0x61, 0x3A, 0x62, 0x3B, 0x0B]) +
               show("F2", 14, 20, 110, word1) + show("F2", 14, 120, 110, word2) +
               show("F2", 14, 220, 110, word3))
    pdf.write("cff.pdf", [(content, {"F1": f1, "F2": f2})],
              "a.b,\u03b1\nfile flow ffa")


def sfnt_tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode()] = data[offset:offset + length]
    return tables


def sfnt_build(tables):
    tags = sorted(tables)
    out = bytearray(struct.pack(">IHHHH", 0x00010000, len(tags), 0, 0, 0))
    offset = 12 + 16 * len(tags)
    body = bytearray()
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag.encode(), 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return bytes(out + body)


def post_names(post):
    """Glyph index to name from a format 2 'post' table."""
    count = struct.unpack(">H", post[32:34])[0]
    indexes = struct.unpack(">%dH" % count, post[34:34 + 2 * count])
    pos = 34 + 2 * count
    extra = []
    while pos < len(post):
        n = post[pos]
        extra.append(post[pos + 1:pos + 1 + n].decode("latin-1"))
        pos += 1 + n
    names = {}
    for gid, index in enumerate(indexes):
        if index >= 258:
            names[gid] = extra[index - 258]
        elif index < len(MAC_GLYPHS):
            names[gid] = MAC_GLYPHS[index]
        else:
            names[gid] = MAC_MORE.get(index, "mac%d" % index)
    return names


# The standard Macintosh glyph names that the glyphs kept may use.
MAC_GLYPHS = [".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl",
              "numbersign", "dollar", "percent", "ampersand", "quotesingle", "parenleft",
              "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero",
              "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
              "semicolon", "less", "equal", "greater", "question", "at"] + [
    chr(c) for c in range(ord("A"), ord("Z") + 1)] + [
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave"] + [
    chr(c) for c in range(ord("a"), ord("z") + 1)]
MAC_MORE = {135: "bullet"}


def cmap_table(platform, encoding, mapping):
    """A cmap with one subtable: format 0 for (1,0), format 4 otherwise."""
    if platform == 1:
        glyphs = bytes(mapping.get(c, 0) for c in range(256))
        sub = struct.pack(">HHH", 0, 6 + 256, 0) + glyphs
    else:
        codes = sorted(mapping) + [0xFFFF]
        seg = len(codes)
        ends = codes
        starts = codes
        deltas = [(mapping.get(c, 1) - c) % 65536 for c in codes[:-1]] + [1]
        sub = struct.pack(">HHHHHHH", 4, 16 + 8 * seg, 0, 2 * seg, 2, 0, 2 * seg - 2)
        sub += struct.pack(">%dH" % seg, *ends) + b"\0\0" + struct.pack(">%dH" % seg, *starts)
        sub += struct.pack(">%dH" % seg, *deltas) + struct.pack(">%dH" % seg, *([0] * seg))
    return struct.pack(">HHHHI", 0, 1, platform, encoding, 12) + sub


def make_truetype(work):
    keep = ["A", "B", "C", "a", "b", "c", "one", "two", "Euro", "bullet"]
    ttf = os.path.join(work, "sans.ttf")
    selection = "".join('SelectMore("%s"); ' % g for g in keep)
    fontforge("Open($1); SelectNone(); " + selection + "SelectInvert(); Clear(); "
              "Generate($2, \"\", 0x800000)", DEJAVU, ttf)
    with open(ttf, "rb") as f:
        tables = sfnt_tables(f.read())
    names = post_names(tables["post"])
    gid = {n: g for g, n in names.items()}
    for drop in ("GPOS", "GSUB", "GDEF", "FFTM", "gasp", "kern", "prep", "fpgm", "cvt ", "MATH",
                 "PfEd", "name"):
        tables.pop(drop, None)

    def font(platform, encoding, mapping):
        t = dict(tables)
        t["cmap"] = cmap_table(platform, encoding, mapping)
        return sfnt_build(t)

    # Symbolic, (3,0) only, codes at F000 + code; the 'post' names say what they are.
    sym30 = font(3, 0, {0xF000 + 0x41: gid["A"], 0xF000 + 0x62: gid["b"],
                        0xF000 + 0x80: gid["Euro"], 0xF000 + 0x31: gid["one"]})
    # Symbolic, (1,0) only.
    sym10 = font(1, 0, {0x63: gid["c"], 0x42: gid["B"], 0x95: gid["bullet"]})
    # Non-symbolic WinAnsi, (1,0) only: glyphs by the Mac code of each name.
    mac10 = font(1, 0, {0x41: gid["A"], 0x42: gid["B"], 0x61: gid["a"], 0x31: gid["one"],
                        0xA5: gid["bullet"], 0xDB: gid["Euro"]})
    make_cid(font(3, 1, {0x41: gid["A"], 0x62: gid["b"], 0x20AC: gid["Euro"]}), gid)
    pdf = Pdf()
    f1 = simple_font(pdf, "TrueType", "QSAAAE+DejaVuSans", 4, "FontFile2", sym30, [600] * 96,
                     0x30)
    f2 = simple_font(pdf, "TrueType", "QSAAAF+DejaVuSans", 4, "FontFile2", sym10, [600] * 96,
                     0x40)
    f3 = simple_font(pdf, "TrueType", "QSAAAG+DejaVuSans", 32, "FontFile2", mac10, [600] * 160,
                     0x20, "/WinAnsiEncoding")
    content = (show("F1", 14, 20, 150, [0x41, 0x62, 0x31, 0x80]) +
               show("F2", 14, 20, 110, [0x63, 0x42, 0x95]) +
               show("F3", 14, 20, 70, [0x41, 0x61, 0x31, 0x42]))
    pdf.write("truetype.pdf", [(content, {"F1": f1, "F2": f2, "F3": f3})],
              "Ab1\u20ac\ncB\u2022\nAa1B")


def make_cid(program, gid):
    """A Type 0 font over a CIDFontType2 without ToUnicode: CIDs 1 to 5 reach their glyphs
    through a /CIDToGIDMap stream; the 'post' names (or for one glyph the (3,1) table) say
    what they are."""
    pdf = Pdf()
    file_id = pdf.stream(program, "/Length1 %d" % len(program))
    order = ["A", "b", "Euro", "one", "c"]
    cid_to_gid = b"\0\0" + b"".join(struct.pack(">H", gid[n]) for n in order)
    map_id = pdf.stream(cid_to_gid)
    descriptor = pdf.add("<< /Type /FontDescriptor /FontName /QSAAAH+DejaVuSans /Flags 4 "
                         "/FontBBox [0 -250 1000 750] /ItalicAngle 0 /Ascent 750 /Descent -250 "
                         "/CapHeight 700 /StemV 80 /FontFile2 %d 0 R >>" % file_id)
    cid_font = pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /QSAAAH+DejaVuSans "
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                       "/FontDescriptor %d 0 R /DW 600 /CIDToGIDMap %d 0 R >>" % (descriptor,
                                                                                  map_id))
    f1 = pdf.add("<< /Type /Font /Subtype /Type0 /BaseFont /QSAAAH+DejaVuSans /Encoding "
                 "/Identity-H /DescendantFonts [%d 0 R] >>" % cid_font)
    content = "BT /F1 14 Tf 20 150 Td <00010002000300040005> Tj ET\n"
    pdf.write("cid.pdf", [(content, {"F1": f1})], "Ab\u20ac1c")


def make_type3():
    pdf = Pdf()
    box = b"500 0 0 0 500 700 d1 0 0 500 700 re f"
    procs = {n: pdf.stream(box) for n in ("a", "b", "fi", "uni00E9", "square")}
    charprocs = " ".join("/%s %d 0 R" % (n, i) for n, i in procs.items())
    f1 = pdf.add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 "
                 "0.001 0 0] /CharProcs << %s >> /Encoding << /Type /Encoding /Differences "
                 "[1 /fi /a 33 /b /uni00E9 /square] >> /FirstChar 1 /LastChar 35 /Widths [%s] "
                 "/Resources << >> >>" % (charprocs, " ".join(["500"] * 35)))
    content = show("F1", 14, 20, 150, [0x01, 0x02, 0x21, 0x22, 0x23])
    pdf.write("type3.pdf", [(content, {"F1": f1})],
              "fiab\u00e9\u25a1")


def main():
    with tempfile.TemporaryDirectory() as work:
        make_type1(work)
        make_cff(work)
        make_truetype(work)
    make_type3()


if __name__ == "__main__":
    main()
