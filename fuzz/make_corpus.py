#!/usr/bin/python3
"""Writes the seed corpora of the fuzzing targets into fuzz/corpus/<target>/.

Small inputs that reach each parser's branches: page content streams that use every resource
the content target's page offers (and three streams of real files), cabinet files of every
value kind, markup templates, dictionary files (plain, enciphered, text imports), pattern files
and small real PDFs from the tests' fixtures, written uncompressed by qpdf so that mutations
land in their syntax rather than in compressed data. Run it from anywhere with the system
Python (it needs python3-pikepdf and qpdf):

    /usr/bin/python3 fuzz/make_corpus.py
"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys

import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(HERE, "corpus")


def target(name):
    folder = os.path.join(CORPUS, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def write(folder, name, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def source(relative):
    return os.path.join(ROOT, relative)


# ---- Page content (the names are those of the page in ContentFuzzer.cpp) ----

CONTENT = {
    "text.txt": rb"""BT /F1 12 Tf 72 700 Td (Hello \(world\) \\ \101\12\0533) Tj
0 -14 TD [(Kerned) -250 (text) 120 (A)] TJ T* (next line) ' 2 1 (spaced) "
14 TL 1.5 Tc 3 Tw 90 Tz 2 Ts 1 Tr (styled) Tj 0 Tr
1 0 0 1 300 300 Tm (moved) Tj 0.7071 0.7071 -0.7071 0.7071 200 200 Tm (turned) Tj ET
""",
    "fonts.txt": rb"""BT /F2 10 Tf 50 600 Td (ABC\200\201\202) Tj
/F3 24 Tf 0 -40 Td (abba) Tj [(a) 500 (b)] TJ
/F4 9 Tf 0 -30 Td <0001000200100015> Tj [<0001> -100 <0020>] TJ
/F1 0 Tf (zero size) Tj /F1 -12 Tf (negative size) Tj /F9 12 Tf (missing font) Tj ET
""",
    "graphics.txt": rb"""q 1 0 0 1 10 10 cm 2 w 1 J 1 j 4 M [3 2] 0 d /GS1 gs /Perceptual ri 1 i
0.5 g 1 0 0 RG 0 0 m 100 100 l 50 0 50 100 100 100 c 10 10 20 20 v 30 30 40 40 y h S
10 10 50 50 re f* 20 20 m 80 20 l 50 80 l b B* B b* n 0 0 200 200 re W n
0 0 m 10 10 l F s q 0.1 0 0 RG 5 0 0 5 0 0 cm 0 0 1 1 re S Q Q Q Q
""",
    "images.txt": b"""q 100 0 0 100 50 50 cm /Im1 Do Q
q 20 0 0 20 200 200 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID 00ff00ff00ff00ff00ff00ff> EI Q
q 40 0 0 10 300 300 cm BI /W 4 /H 1 /BPC 1 /IM true /D [1 0] ID \xa0 EI Q
q 10 0 0 10 0 0 cm BI /W 3 /H 1 /CS /G /BPC 8 /F [/A85] ID 9jqo~> EI Q
q 10 0 0 10 0 0 cm BI /W 2 /H 1 /CS /I /BPC 8 ID \x00\x01 EI Q
""",
    "forms.txt": b"""/Fm1 Do q 0.5 0 0 0.5 0 0 cm /Fm2 Do Q q 1 0 0 1 100 0 cm /Fm2 Do /Fm1 Do Q
BT /F1 8 Tf 1 0 0 1 10 10 Tm (beside the forms) Tj ET
""",
    "color.txt": b"""/CS1 cs 1 sc 0 0 10 10 re f /CS2 cs 1 0 0 /P1 scn 0 0 100 100 re f
/CS3 CS 0.5 SCN 0 0 m 50 50 l S /DeviceCMYK cs 0 1 1 0 sc 0.1 0.2 0.3 0.4 k 1 0 0 0 K
0.2 0.4 0.6 rg 0.9 G /Pattern cs /P1 scn 10 10 20 20 re f q 0 0 100 100 re W n /Sh1 sh Q
/DeviceN cs 1 sc /Lab CS 50 0 0 SC
""",
    "marked.txt": b"""/Span << /ActualText (X) /MCID 0 >> BDC BT /F1 12 Tf 10 10 Td (tagged) Tj ET EMC
/OC /MC1 BDC /Artifact BMC 0 0 5 5 re f EMC EMC /Tag MP /Tag /MC1 DP /Tag << /A [1 2 <<>>] >> DP
/P BMC /P BMC /P BMC BT /F1 6 Tf (deep) Tj ET EMC EMC EMC EMC EMC
BX /Unknown 1 2 3 weird EX /Missing Do /Nothing sh /NoGS gs
""",
    "type3ops.txt": b"""1000 0 d0 1000 0 0 0 750 750 d1 BT /F3 12 Tf (ab) Tj ET
""",
    "syntax.txt": b"""% a comment line\r\n q 1 0 0 1 .5 -.5 cm +3 -0 0.000001 99999999999999999999 w
<48 65 6c 6C 6f> <4> <> () (\\(nested (parens) \\)) (\\\r\nline) /Name#20with#23escapes /#
[1 [2 [3 [4]]] << /A << /B [5] >> >>] pop true false null ET Q Q EMC BT BT ET ET } { ) > ]
BT /F1 12 Tf (unbalanced
""",
    # Found by the content target: names that need escapes were written raw.
    "name-escapes.txt": b"""/F1 0 Tf (e) Tj /#1 2 Tf (n) Tj BT /F#31 9 Tf (one) Tj /F#204 8 Tf (x) Tj ET
/Tag#20A /MC#31 BDC /Im#31 Do EMC /T#23#5B MP BI /W 1 /H 1 /C#53 /G /BPC 8 ID \x80 EI
""",
    # Found by the content target: a font set through a graphics state after text shown in
    # no font was written under a name that is no name.
    "gs-font.txt": b"""(b) Tj /GS1 gs (b) Tj BT (c) Tj /GS1 gs (d) Tj ET
""",
    # Found by the content target: qpdf's search for EI passed over the first EI (an unknown
    # operator after it) and hid the text up to a later one.
    "inline-image-end.txt": b"""BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI 0 6 \xd1 BT /F1 12 Tf 20 20 Td (secret) Tj ET EI
BI /W 4 /H 1 /CS /DeviceGray /BPC 8 ID a EI EI Q
""",
    # Found by the content target: the end of a filtered inline image, or of one whose colour
    # space is named by a resource, was qpdf's search, which hid the text up to a later EI;
    # with an image of each filter whose data ends by itself, and one of CCITT fax data.
    "inline-image-filters.txt": b"BI /W 1 /H 1 /CS /G /BPC 8 /F /AHx ID 80> EI 0 6 \xd1 BT /F1 12 Tf 20 20 Td (secret) Tj ET EI\n"
    b"BI /W 1 /H 1 /CS /CS1 /BPC 8 ID \x80 EI 0 6 \xd1 BT /F1 12 Tf 20 20 Td (secret) Tj ET EI\n"
    b"BI /W 1 /H 1 /CS /G /BPC 8 /F /A85 ID ^]~> EI BI /W 2 /H 1 /CS /G /BPC 8 /F /RL ID \x00E\x81I\x80 EI\n"
    b"BI /W 1 /H 1 /CS /G /BPC 8 /F /Fl ID x\x9ck\x00\x00\x00\x81\x00\x81 EI\n"
    b"BI /W 1 /H 1 /CS /G /BPC 8 /F [/AHx /Fl] ID 789c6b000000810081> EI\n"
    b"BI /W 1 /H 1 /CS /G /BPC 8 /F /LZW /DP << /EarlyChange 1 >> ID \x80\x10\x60\x20 EI\n"
    b"BI /W 1 /H 1 /CS /G /BPC 8 /F /DCT ID \xff\xd8\xff\xe0\x00\x05 EI\xff\xda\x00\x02 EI \xff\x00\xff\xd9 EI\n"
    b"BI /W 8 /H 1 /IM true /F /CCF ID \x01\x00EIx EI BT /F1 9 Tf (ccitt) Tj ET\n",
    # Found by the content target: images without a size, rewritten, were read back with the
    # text after them as their data.
    "image-without-size.txt": b"BT\nBI ID  EI\x00I// f 0 0 d :<0>Tj \x01 ET\nEI",
    "image-without-size-2.txt": b"BT(EI)Tj\nBI ID  EI \xff",
    # Found by the content target: rendering modes outside 0 to 7, written as their low bits.
    "render-modes.txt": b"""BT /F1 24 Tf 72 700 Td 47 Tr (p) Tj 44 Tr (q) Tj 8 Tr (r) Tj ET
""",
    # Found by the content target: operands kept as integers, far beyond them.
    "int-operands.txt": b"""99999999999 J -99999999999 j BT /F1 12 Tf 99999999999 Tr (x) Tj ET 0 0 m S
""",
    # Found by the content target: one-byte codes of a two-byte font were written joined.
    "cut-codes.txt": b"""BT /F4 9 Tf [<1><0>] TJ <0041> Tj <00> Tj <0042> Tj [<00> -50 <0> <0010>] TJ ET
""",
    "text-ops.txt": b"""BT /F1 12 Tf 72 712 Td (a) Tj 0 -12 Td (b) Tj
/F1 12 Tf 1 0 0 -1 72 600 Tm (mirrored) Tj 3 0 0 3 72 500 Tm (large) Tj
2 Tr 0 0 1 rg (filled and stroked) Tj 3 Tr (invisible) Tj 7 Tr (clip) Tj ET
0 0 m 10 10 l S BT (no font) Tj ET
""",
}

REAL_CONTENT = ["host/tests/data/content/cairo.pdf", "host/tests/data/content/reportlab.pdf",
                "host/tests/data/content/ghostscript.pdf"]


def content_corpus():
    folder = target("content")
    for name, data in CONTENT.items():
        write(folder, name, data)
    for path in REAL_CONTENT:
        with pikepdf.open(source(path)) as pdf:
            page = pdf.pages[0]
            data = page.Contents.read_bytes() if not isinstance(page.Contents, pikepdf.Array) \
                else b"\n".join(part.read_bytes() for part in page.Contents)
        write(folder, "real-" + os.path.basename(path)[:-4] + ".txt", data)


# ---- Cabinet files ----

CABINET_KINDS = r"""QSCAB 1
# A comment. Blank lines and comment lines may appear anywhere after the first line.

"Title" = text "Grüße \"A\"\n\u00E9\uD83D\uDE00"
"Raw" = string "a\\b\xFF\x01"
"Sub key/1" = cab {
  "h" = double 0.1
  "v" = double -inf
  "w" = double nan
  "x" = double nan(0x7FF0000000000001)
  "y" = double 1e-310
  "z" = double -0
  "On" = bool true
  "Off" = bool false
  "Font" = atom "Helvetica"
  "NoAtom" = atom null
  "Empty" = cab {
  }
}
"Count" = int -42
"Least" = int -2147483648
"Most" = int 2147483647
"Nothing" = null
END
# after the end
"""

SETTINGS = r"""QSCAB 1
"Settings" = cab {
  "SaveLogFile" = bool true
  "StartPage" = int 0
  "LastPage" = int 0
  "PageSelection" = int 0
  "AnnotationType" = text "Square"
  "DictionaryToUse" = text "Sample names"
  "PDF2ImageDPI" = int 300
  "Color" = cab {
    "Space" = int 1
    "Item0" = double 1
    "Item1" = double 0.196075439453125
    "Item2" = double 0.196075439453125
    "Item3" = double 0
  }
  "PatternMatchingSettings" = cab {
    "MarkupSSN" = bool true
    "MarkupEmails" = bool true
    "UseCustomPattern" = bool false
    "CustomRegExp" = text "\\d{3}-\\d{4}"
    "FontFilter" = cab {
      "MatchFontName" = bool false
      "FontSize" = double 10
      "FontName" = text ""
    }
  }
}
END
"""


def nested(depth):
    lines = ["QSCAB 1"]
    for level in range(depth):
        lines.append("  " * level + '"L%d" = cab {' % level)
    lines.append("  " * depth + '"Leaf" = int 1')
    for level in reversed(range(depth)):
        lines.append("  " * level + "}")
    lines.append("END")
    return "\r\n".join(lines) + "\r\n"


# ---- Markup templates ----

def template(pages, repeat=1):
    """A template of the given pages, each a list of (subtype, rect, colour, quads, texts)."""
    lines = ["QSCAB 1"]
    total = 0
    for index, marks in enumerate(pages):
        lines.append('"Page%d" = cab {' % index)
        for k, (subtype, rect, colour, quads, texts) in enumerate(marks):
            lines.append('  "Annot%d" = cab {' % k)
            lines.append('    "SubType" = atom "%s"' % subtype)
            lines.append('    "Rect" = cab {')
            for key, value in zip(("Left", "Right", "Top", "Bottom"), rect):
                lines.append('      "%s" = double %s' % (key, value))
            lines.append("    }")
            lines.append('    "Color" = cab {')
            lines.append('      "Space" = int %d' % colour[0])
            for i, value in enumerate(colour[1:]):
                lines.append('      "Item%d" = double %s' % (i, value))
            lines.append("    }")
            for key, value in texts.items():
                lines.append('    "%s" = text "%s"' % (key, value))
            if quads:
                lines.append('    "QuadsLen" = int %d' % len(quads))
                for i, value in enumerate(quads):
                    lines.append('    "Q%d" = double %s' % (i, value))
            lines.append("  }")
            total += 1
        lines.append('  "NumAnnots" = int %d' % len(marks))
        lines.append("}")
    lines += ['"NumPages" = int %d' % len(pages), '"NumRepeat" = int %d' % repeat,
              '"NumRedactingBoxes" = int %d' % total, '"Description" = text "Fuzz seed"',
              '"OriginalPDFDocument" = text "/tmp/form.pdf"', '"Author" = text "Reviewer"',
              '"RedactingFileVersion" = int 99991', '"AcrobatMajorVersion" = int 2',
              '"AcrobatMinorVersion" = int 0', '"QuillshadeVersion" = int 109', "END"]
    return "\n".join(lines) + "\n"


HIGHLIGHT = ("Highlight", (72, 200, 720, 700), (1, 1, 0.5, 0, 0),
             [72, 720, 200, 720, 72, 700, 200, 700],
             {"Author": "Reviewer", "Subject": "Redacting", "Contents": "(b)(6)"})
SQUARE = ("Square", (300, 400, 500, 450), (2, 0.1, 0.2, 0.3, 0.4), [], {"Contents": "box"})
GRAY = ("StrikeOut", (10, 50, 60, 40), (0, 0.5, 0, 0, 0),
        [10, 60, 50, 60, 10, 40, 50, 40, 10, 30, 50, 30, 10, 20, 50, 20], {})
UNDERLINE = ("Underline", (100, 10.5, 120.25, 5), (1, 0, 0, 1, 0), [], {"Author": "Ünïcödé"})


# ---- Dictionary files ----

def dictionary_file(dictionaries):
    """Dictionary cabinets: (name, entries [(word, code)], excludes, enciphered, narrow)."""
    lines = ["QSCAB 1", '"NumGroups" = int %d' % len(dictionaries)]
    for index, (name, entries, excludes, enciphered, narrow) in enumerate(dictionaries):
        lines += ['"Dict%d" = cab {' % index, '  "Name" = text "%s"' % name,
                  '  "Desc" = text "Seed %d"' % index,
                  '  "IsEncrypted" = bool %s' % ("true" if enciphered else "false"),
                  '  "Entries" = cab {']
        for i, (word, code) in enumerate(entries):
            if enciphered:
                word, code = encipher(word), encipher(code)
            lines.append('    "%d" = cab {' % i)
            if narrow:
                lines += ['      "word" = string "%s"' % word, '      "code" = string "%s"' % code]
            else:
                lines += ['      "word2" = text "%s"' % word, '      "code2" = text "%s"' % code]
            lines.append("    }")
        lines += ["  }", '  "ExcludeWords" = cab {', '    "NumItems" = int %d' % (2 * len(excludes))]
        for i, word in enumerate(excludes):
            lines += ['    "%d" = text "%s"' % (2 * i, word), '    "%d" = text ""' % (2 * i + 1)]
        lines += ["  }", "}"]
    lines.append("END")
    return "\n".join(lines) + "\n"


PASS_PHRASE = "qs7dictionary2phrase0key"


def rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) % 256
        state[i], state[j] = state[j], state[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + state[i]) % 256
        state[i], state[j] = state[j], state[i]
        out.append(byte ^ state[(state[i] + state[j]) % 256])
    return bytes(out)


def encipher(text):
    """The older enciphered form: RC4 under the MD5 of the pass phrase (UTF-16LE), base 64."""
    if not text:
        return ""
    key = hashlib.md5(PASS_PHRASE.encode("utf-16-le")).digest()
    return base64.b64encode(rc4(key, text.encode("utf-16-le"))).decode()


NAMES = [("Jordan Whitcombe", "(b)(6)"), ("Amelia Hartsfield", "(b)(6)"),
         ("secret", "(b)(1)"), ("Ünïcödé Ñame", "(b)(7)(C)"), ("a", ""), ("  spaced   out  ", "x")]


def main():
    content_corpus()

    folder = target("cabinet")
    write(folder, "kinds.cfs", CABINET_KINDS)
    write(folder, "settings.qsf", SETTINGS)
    write(folder, "nested.cfs", nested(12))
    write(folder, "empty.cfs", "\xef\xbb\xbfQSCAB 1\nEND\n".encode("latin-1"))
    write(folder, "template.qmt", template([[HIGHLIGHT, SQUARE]]))
    for path in ["resources/sample/sample-dictionary.cfs", "resources/shipped/Codes.cfs"]:
        shutil.copy(source(path), folder)

    folder = target("template")
    write(folder, "two-pages.qmt", template([[HIGHLIGHT, SQUARE], [GRAY]], repeat=2))
    write(folder, "one-page.qmt", template([[UNDERLINE, HIGHLIGHT, GRAY]], repeat=3))
    write(folder, "empty-page.qmt", template([[], [SQUARE]]))

    folder = target("dictionary")
    shutil.copy(source("resources/sample/sample-dictionary.cfs"), folder)
    shutil.copy(source("resources/shipped/Dictionary.cfs"), folder)
    write(folder, "two.cfs", dictionary_file([
        ("Names", NAMES, ["secret", "Ünïcödé"], False, False),
        ("Narrow", [("plain words", "(b)(2)"), ("other", "c")], [], False, True)]))
    write(folder, "enciphered.cfs", dictionary_file([("Old", NAMES[:4], ["a"], True, False)]))
    write(folder, "import.txt", "Word\tCode\r\nJordan Whitcombe\t(b)(6)\r\nsecret\r\n"
                                "\"quoted\tword\"\t\"co\"\"de\"\r\nÜnïcödé\t\t\textra\r\n")
    write(folder, "import-bom.txt", "\ufeffsecret\t(b)(1)\nlast line without end")
    # Found by the dictionary target: a word holding a U+0000 was imported, and stored cut
    # short at it.
    write(folder, "import-nul.txt", "secret\0word\t(b)(1)\r\nother\t(b)(2)\r\n")

    folder = target("patternfile")
    shutil.copy(source("resources/shipped/Patterns.txt"), folder)
    write(folder, "small.txt", "# a comment\r\nSSN=\\d{3}-\\d{2}-\\d{4}\r\n  EMAIL = [a-z]+@[a-z]+\\.com  \r\n"
                               "=no key\r\nno equals\r\nPHONE=(?<!\\d)\\d{3}[-.\\x20]\\d{4}\r\n"
                               "DATE=\\b(?:\\d{1,2}/){2}\\d{4}\\b\n")
    write(folder, "odd.txt", "ACCOUNT=(?i:(?:acct|account)\\s*#?\\s*\\d{12})\nBRACKETS=\\[[^\\]]*\\]\n"
                             "COMPANYNAME=\\p{Lu}\\w+ (?:Inc|Ltd)\\.?\nSTREETADDRESS=(\\d+) \\g{-1}\n"
                             "POBOX=(?:a|b)*c\nEIN=\\Q.*\\E\n")

    batch_corpus()
    rtf_corpus()
    msgfile_corpus()
    outline_corpus()


# ---- Whole files for qshost batch ----

BATCH_FILES = ["engine/tests/data/words.pdf", "engine/tests/data/emails-3.pdf",
               "engine/tests/data/pages-2.pdf", "engine/tests/data/text-runs.pdf",
               "host/tests/data/content/type3.pdf", "host/tests/data/content/form-self.pdf",
               "host/tests/data/content/image.pdf", "host/tests/data/content/standard14.pdf",
               "engine/tests/data/annot-under.pdf", "engine/tests/data/redact-cid.pdf",
               # Found by the batch target: text of no size was neither marked nor redacted.
               "engine/tests/data/no-size.pdf",
               # Found by the batch target: redacting text in a form whose own /Matrix cannot
               # be inverted leaked the rebuilt form.
               "host/tests/data/content/form-flat.pdf"]


# Found by the batch target: damaged files that qpdf repairs. A trailer without /Size was
# saved without one.
DAMAGED = {
    "trailer-no-size.pdf": b"%PDF-\n1 0 obj<</Pages 2 0 R\n2 0 obj<</Kids[3 0 R]>>\n3 0 obj<<>>\n"
                           b"trailer<</Root 1 0 R>>>>[<\n",
}


# Found by the batch target, as the tests' fixtures have them: an information dictionary that
# is the catalog was cleared in place (the page tree went with it); a run at the end of the
# range of fixed coordinates overflowed when its box was widened; a font written directly
# in a page's resources whose parts are indirect objects could not be written.
FOUND_FILES = ["qshost/tests/data/claim/info-catalog.pdf", "engine/tests/data/far-text.pdf",
               "host/tests/data/content/direct-fonts.pdf"]


def batch_corpus():
    folder = target("batch")
    for path in BATCH_FILES + FOUND_FILES:
        out = os.path.join(folder, os.path.basename(path))
        subprocess.run(["qpdf", "--deterministic-id", "--stream-data=uncompress",
                        "--object-streams=disable", "--decode-level=generalized", source(path), out],
                       check=True)
    for name, data in DAMAGED.items():
        write(folder, name, data)


# ---- Message files: the message-file tests' fixtures and compressed RTF bodies ----

def msg_fixtures():
    import importlib.util
    import tempfile
    spec = importlib.util.spec_from_file_location(
        "make_msg_fixtures", source("msgfiles/tests/make_msg_fixtures.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module, tempfile


RTF_TEXTS = [
    b"{\\rtf1\\ansi Hello}",
    b"{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}} \\par repeated repeated repeated text\\par}",
    b"",
]


def rtf_corpus():
    module, _ = msg_fixtures()
    folder = target("rtf")
    for i, raw in enumerate(RTF_TEXTS):
        write(folder, "lzfu-%d.bin" % i, module.compress_rtf(raw))
    raw = RTF_TEXTS[0]
    body = raw
    header = module.struct.pack("<IIII", len(body) + 12, len(raw), 0x414C454D, 0)
    write(folder, "mela.bin", header + body)


def msgfile_corpus():
    module, tempfile = msg_fixtures()
    folder = target("msgfile")
    with tempfile.TemporaryDirectory() as made:
        saved = sys.argv
        sys.argv = ["make_msg_fixtures.py", made]
        try:
            module.main()
        finally:
            sys.argv = saved
        for name in sorted(os.listdir(made)):
            if name.endswith(".msg"):
                shutil.copy(os.path.join(made, name), os.path.join(folder, name))


# ---- Outlines and attached files: the toolkit's fixtures with hostile outlines and trees ----

OUTLINE_FILES = ["doctoolkit/tests/data/outline.pdf", "doctoolkit/tests/data/outline-cycle.pdf",
                 "doctoolkit/tests/data/outline-doubling.pdf",
                 "doctoolkit/tests/data/outline-titles.pdf",
                 "doctoolkit/tests/data/attachments.pdf",
                 "doctoolkit/tests/data/attachment-tree.pdf",
                 "doctoolkit/tests/data/long-names.pdf"]


def outline_corpus():
    folder = target("outline")
    for path in OUTLINE_FILES:
        out = os.path.join(folder, os.path.basename(path))
        subprocess.run(["qpdf", "--deterministic-id", "--object-streams=disable", source(path), out],
                       check=True)


if __name__ == "__main__":
    main()
