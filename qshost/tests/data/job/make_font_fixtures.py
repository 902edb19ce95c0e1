#!/usr/bin/python3
"""Makes the main job's fixtures of fonts whose codes say little about their text (run from
this folder). Each page holds planted values beside neighbouring words that must stay:

  symbolic-fonts.pdf  every line in a symbolic TrueType subset of DejaVu Sans without
                      ToUnicode and without glyph names ('post' format 3), as older printer
                      drivers embed every font: one font whose only character map is (3,0)
                      at F000 + code, one whose only map is (1,0), and one (3,0) font with an
                      /Encoding whose /Differences name two codes only; the codes are
                      WinAnsiEncoding's, as poppler and MuPDF read them
  cluster-codes.pdf   a Type 0 font over a DejaVu Sans subset whose ToUnicode writes clusters
                      as shaping engines do: one code carries the text of two glyphs and the
                      other glyph's code maps to no character (<>), with the text on the first
                      glyph of the cluster or on its last (a word that stays begins with
                      one); and a space glyph mapped to no character between the two words
                      of a name
  font-names.cfs      the redacting dictionary "Font names" with the names planted in both

Needs python3-fonttools, python3-pikepdf and fonts-dejavu-core.
"""
import io
import os

import pikepdf
from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from pikepdf import Array, Dictionary, Name, Stream

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NAMES = ["Imogen Castellanos", "Rosalind Achterberg", "Leopold Sauvage", "Ines Moreau"]


def subset_of(text):
    """DejaVu Sans with the glyphs of `text` only; its best character map and advances."""
    font = TTFont(DEJAVU, recalcTimestamp=False)
    options = subset.Options()
    options.notdef_outline = True
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM"]
    options.name_IDs = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    return font


def program(font):
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def helvetica(pdf):
    return pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1,
                                        BaseFont=Name.Helvetica, Encoding=Name.WinAnsiEncoding))


def descriptor(pdf, name, flags, data):
    return pdf.make_indirect(Dictionary(
        Type=Name.FontDescriptor, FontName=Name("/" + name), Flags=flags,
        FontBBox=Array([-1021, -463, 1793, 1232]), ItalicAngle=0, Ascent=928, Descent=-236,
        CapHeight=729, StemV=80, FontFile2=pdf.make_stream(data)))


def symbolic_font(pdf, name, text, tables, encoding=None):
    """A symbolic TrueType font showing `text` by its WinAnsiEncoding codes through the
    character maps `tables` ("30": (3,0) at F000 + code, "10": (1,0)), with a 'post' table
    that names no glyph and no ToUnicode."""
    font = subset_of(text)
    best = font.getBestCmap()
    glyph = {c: best[ord(ch)] for ch in set(text) for c in ch.encode("cp1252")}
    maps = []
    if "30" in tables:
        t = CmapSubtable.newSubtable(4)
        t.platformID, t.platEncID, t.language = 3, 0, 0
        t.cmap = {0xF000 + c: g for c, g in glyph.items()}
        maps.append(t)
    if "10" in tables:
        t = CmapSubtable.newSubtable(0)
        t.platformID, t.platEncID, t.language = 1, 0, 0
        t.cmap = dict(glyph)
        maps.append(t)
    font["cmap"].tables = maps
    font["post"].formatType = 3.0
    em = font["head"].unitsPerEm
    first, last = min(glyph), max(glyph)
    widths = [round(font["hmtx"][glyph[c]][0] * 1000 / em) if c in glyph else 0
              for c in range(first, last + 1)]
    font_dict = Dictionary(Type=Name.Font, Subtype=Name.TrueType, BaseFont=Name("/" + name),
                           FirstChar=first, LastChar=last, Widths=Array(widths),
                           FontDescriptor=descriptor(pdf, name, 4, program(font)))
    if encoding is not None:
        font_dict.Encoding = encoding
    return pdf.make_indirect(font_dict)


def literal(text):
    data = text.encode("cp1252")
    return b"(" + data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def page(pdf, fonts, content):
    pdf.pages.append(pikepdf.Page(Dictionary(
        Type=Name.Page, MediaBox=Array([0, 0, 612, 792]), Resources=Dictionary(Font=fonts),
        Contents=pdf.make_stream(content))))


def symbolic_fonts():
    lines = {
        "F1": ["Witness Imogen Castellanos signed", "Mail d.okafor@example.net today"],
        "F2": ["Phone (303) 555-0187 evenings", "SSN 482-71-9035 on file"],
        "F3": ["Payee Rosalind Achterberg 617-55-2930 paid"],
    }
    pdf = pikepdf.new()
    fonts = Dictionary(
        F1=symbolic_font(pdf, "QSAAAA+DejaVuSans", "".join(lines["F1"]), "30"),
        F2=symbolic_font(pdf, "QSAAAB+DejaVuSans", "".join(lines["F2"]), "10"),
        # /Differences for two codes the lines use ("P" and "d"), the others left open.
        F3=symbolic_font(pdf, "QSAAAC+DejaVuSans", "".join(lines["F3"]), "30",
                         Dictionary(Type=Name.Encoding,
                                    Differences=Array([0x50, Name.P, 0x64, Name.d]))),
        H=helvetica(pdf))
    content, y = [], 720
    for key in ("F1", "F2", "F3"):
        for line in lines[key]:
            content.append(b"BT /%s 12 Tf 72 %d Td %s Tj ET" % (key.encode(), y, literal(line)))
            y -= 30
    content.append(b"BT /H 12 Tf 72 %d Td (Values kept on this page) Tj ET" % y)
    page(pdf, fonts, b"\n".join(content))
    pdf.docinfo.Title = "Symbolic TrueType fonts without names"
    pdf.save(os.path.join(HERE, "symbolic-fonts.pdf"), static_id=True)


# Each line as clusters: a cluster of two glyphs carries its text on the first glyph ("ld")
# or, marked with "<", on the last; " " between words; "_" a space glyph mapped to nothing.
# The word after the name ("present") begins with a cluster too: it stays when the name
# beside it goes.
CLUSTER_LINES = [
    ["Le", "o", "p", "o", "ld", " ", "<Sa", "u", "v", "a", "ge", " ", "<pr", "e", "s", "e", "n",
     "t"],
    ["1", "7", "9", "-4", "4", "-", "6", "0", "35"],
    ["d", ".", "n", "a", "ka", "m", "u", "r", "a", "@e", "x", "a", "m", "p", "l", "e", ".", "jp"],
    ["I", "n", "e", "s", "_", "M", "o", "r", "e", "a", "u"],
]
CLUSTER_BEFORE = ["Counsel", "SSN", "Mail", "Witness"]
CLUSTER_AFTER = ["", "verified", "today", "signed"]


def cluster_codes():
    text = "".join("".join(c.lstrip("<") for c in line) for line in CLUSTER_LINES) + " "
    font = subset_of(text)
    best, order = font.getBestCmap(), font.getGlyphOrder()
    em = font["head"].unitsPerEm
    pdf = pikepdf.new()
    codes = {}  # (glyph character, its text) -> code; code = CID, one code for each reading

    def code(ch, meaning):
        return codes.setdefault((ch, meaning), len(codes) + 1)

    content, y = [], 720
    for before, line, after in zip(CLUSTER_BEFORE, CLUSTER_LINES, CLUSTER_AFTER):
        shown = b""
        for cluster in line:
            if cluster == "_":
                glyphs = [(" ", "")]
            elif cluster.startswith("<"):
                letters = cluster[1:]
                glyphs = [(ch, "") for ch in letters[:-1]] + [(letters[-1], letters)]
            else:
                glyphs = [(cluster[0], cluster)] + [(ch, "") for ch in cluster[1:]]
            for ch, meaning in glyphs:
                shown += code(ch, meaning).to_bytes(2, "big")
        content.append(b"BT /H 12 Tf 72 %d Td (%s ) Tj ET" % (y, before.encode()))
        content.append(b"BT /F1 12 Tf 140 %d Td <%s> Tj ET" % (y, shown.hex().encode()))
        if after:
            content.append(b"BT /H 12 Tf 300 %d Td (%s) Tj ET" % (y, after.encode()))
        y -= 30
    content.append(b"BT /H 12 Tf 72 %d Td (Values kept on this page) Tj ET" % y)
    to_gid = bytearray(2 * (len(codes) + 1))
    widths = []
    cmap = ["/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
            "/CMapName /Adobe-Identity-UCS def /CMapType 2 def",
            "1 begincodespacerange <0000> <FFFF> endcodespacerange",
            "%d beginbfchar" % len(codes)]
    for (ch, meaning), c in codes.items():
        gid = order.index(best[ord(ch)])
        to_gid[2 * c:2 * c + 2] = gid.to_bytes(2, "big")
        widths += [c, Array([round(font["hmtx"][best[ord(ch)]][0] * 1000 / em)])]
        cmap.append("<%04X> <%s>" % (c, meaning.encode("utf-16-be").hex().upper()))
    cmap += ["endbfchar", "endcmap CMapName currentdict /CMap defineresource pop end end"]
    name = "QSAAAD+DejaVuSans"
    cid_font = pdf.make_indirect(Dictionary(
        Type=Name.Font, Subtype=Name.CIDFontType2, BaseFont=Name("/" + name),
        CIDSystemInfo=Dictionary(Registry="Adobe", Ordering="Identity", Supplement=0),
        FontDescriptor=descriptor(pdf, name, 32, program(font)), W=Array(widths),
        CIDToGIDMap=pdf.make_stream(bytes(to_gid))))
    type0 = pdf.make_indirect(Dictionary(
        Type=Name.Font, Subtype=Name.Type0, BaseFont=Name("/" + name), Encoding=Name("/Identity-H"),
        DescendantFonts=Array([cid_font]), ToUnicode=pdf.make_stream("\n".join(cmap).encode())))
    page(pdf, Dictionary(F1=type0, H=helvetica(pdf)), b"\n".join(content))
    pdf.docinfo.Title = "Clusters of codes mapped to no character"
    pdf.save(os.path.join(HERE, "cluster-codes.pdf"), static_id=True)


def dictionary():
    entries = "".join(f'    "{i}" = cab {{\n      "word2" = text "{name}"\n'
                      f'      "code2" = text "(b)(6)"\n    }}\n' for i, name in enumerate(NAMES))
    with open(os.path.join(HERE, "font-names.cfs"), "w", encoding="utf-8") as f:
        f.write('QSCAB 1\n# The names planted in symbolic-fonts.pdf and cluster-codes.pdf (made by '
                'make_font_fixtures.py).\n"NumGroups" = int 1\n"Dict0" = cab {\n'
                '  "Name" = text "Font names"\n  "Desc" = text "Names drawn in unusual fonts"\n'
                '  "IsEncrypted" = bool false\n  "Entries" = cab {\n' + entries +
                '  }\n  "ExcludeWords" = cab {\n    "NumItems" = int 0\n  }\n}\nEND\n')


def main():
    symbolic_fonts()
    cluster_codes()
    dictionary()


if __name__ == "__main__":
    main()
