#!/usr/bin/python3
"""Makes the main job's fixtures of text drawn the way real producers draw it (run from this
folder). Each page holds planted values beside neighbouring words that must stay; the
content is written operator by operator, as those producers write it:

  tj-spacing.pdf    letters placed by TJ numbers: -130, -200 and -300 after every glyph (word
                    gaps as blanks or as larger numbers), and a table of contents entry set
                    with a large Tc that a TJ number after every glyph takes back (TeX)
  drawn-order.pdf   one glyph per text matrix from right to left, glyphs in shuffled order, a
                    line's second half drawn before its first, every glyph struck twice
                    0.35 pt apart and a whole line struck twice (bold made by overprinting)
  table-cells.pdf   table cells that end 0.5 pt and 0.6 pt before the next cell's text, and
                    names wrapped onto two lines of their cell, in a table drawn cell by cell
                    and in one drawn a line of text at a time across its cells
  dashes.pdf        numbers written with en dashes, non-breaking hyphens, minus signs, the
                    other Unicode dashes and a slash, with near-misses that must stay
  scripts.pdf       a Hebrew name drawn in the order it is shown, a name drawn as base
                    letters and combining marks, Chinese and Japanese names inside running
                    text; scripts-dictionary.cfs is a redacting dictionary "Script names"
                    holding them
  bidi-brackets.pdf  Hebrew lines with parentheses and square brackets drawn in the order
                    they are shown (each bracket as the glyph seen on the page, the mirror
                    of the one read), one of them around a number, and a phone number
"""
import os
import random

from reportlab.lib.pagesizes import letter
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DROID = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
SCRIPT_NAMES = ["\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF", "Zo\u00EB Lef\u00E8vre",
                "\u5C71\u7530\u592A\u90CE", "\u5F20\u4F1F"]


def new(name):
    c = canvas.Canvas(os.path.join(HERE, name), pagesize=letter, invariant=1)
    c.setFont("Helvetica", 10)  # makes /F1 the page's Helvetica
    return c


def esc(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def width(text, size=10):
    return pdfmetrics.stringWidth(text, "Helvetica", size)


def tj(text, letter_gap, word_gap=None):
    """A TJ array placing every glyph: `letter_gap` after each one; at a blank, `word_gap`
    in place of the blank glyph when given."""
    parts, words = [], text.split(" ")
    for w, word in enumerate(words):
        for i, ch in enumerate(word):
            parts.append("(%s)" % esc(ch))
            if i + 1 < len(word):
                parts.append("%g" % -letter_gap)
        if w + 1 < len(words):
            if word_gap is None:
                parts.append("%g( )%g" % (-letter_gap, -letter_gap))
            else:
                parts.append("%g" % -word_gap)
    return "[%s] TJ" % "".join(parts)


def tj_spacing():
    c = new("tj-spacing.pdf")
    code = [
        "BT /F1 10 Tf 72 720 Td %s ET" % tj("Payee Jordan Whitcombe 219-09-9999 by cheque", 130),
        "BT /F1 10 Tf 72 690 Td %s ET" % tj("Phone (415) 555-0142 evenings only", 200, 200 + 278 + 200),
        "BT /F1 10 Tf 72 660 Td %s ET" % tj("Mail lena.vasquez@example.org this week", 300),
    ]
    # TeX: 0.498 Tc on a font set at 1 and scaled by the text matrix, every glyph's spacing
    # taken back by a number; 250 leaves a word space.
    entry, parts, k = "Claims of Priya Raman 12", [], 0
    for i, ch in enumerate(entry):
        if ch == " ":
            continue
        parts.append("(%s)" % esc(ch))
        if i + 1 < len(entry):
            if entry[i + 1] == " ":
                parts.append("250")
            else:
                parts.append("%g" % (498.5 - (k % 3)))
                k += 1
    code.append("BT /F1 1 Tf 10 0 0 10 72 630 Tm 0.498 Tc [%s] TJ ET" % "".join(parts))
    code.append("BT /F1 10 Tf 72 600 Td (Values kept on this page) Tj ET")
    c._code.extend(code)
    c.showPage()
    c.save()


def glyphs_of(text, x):
    """Each glyph of `text` with the x it is drawn at, from x on."""
    out = []
    for ch in text:
        out.append((ch, x))
        x += width(ch)
    return out


def per_glyph(glyphs, y):
    return "BT /F1 10 Tf %s ET" % " ".join(
        "1 0 0 1 %.3f %.3f Tm (%s) Tj" % (x, y, esc(ch)) for ch, x in glyphs if ch != " ")


def drawn_order():
    c = new("drawn-order.pdf")
    code = []
    # One glyph per text matrix, from the end of the line to its start.
    code.append(per_glyph(list(reversed(glyphs_of("Witness Lena Vasquez signed", 72))), 720))
    # Shuffled.
    shuffled = glyphs_of("SSN 219-09-9999 verified", 72)
    random.Random(57).shuffle(shuffled)
    code.append(per_glyph(shuffled, 690))
    # The second half first.
    first, second = "Phone (415) 555-", "0142 evenings"
    code.append("BT /F1 10 Tf 1 0 0 1 %.3f 660 Tm (%s) Tj ET" % (72 + width(first), esc(second)))
    code.append("BT /F1 10 Tf 1 0 0 1 72 660 Tm (%s) Tj ET" % esc(first))
    # Every glyph struck twice, 0.35 pt apart.
    doubled = []
    for ch, x in glyphs_of("Witness Marcus Okonkwo present", 72):
        doubled += [(ch, x), (ch, x + 0.35)]
    code.append(per_glyph(doubled, 630))
    # The whole line struck twice.
    for dx in (0, 0.35):
        code.append("BT /F1 10 Tf 1 0 0 1 %.2f 600 Tm (SSN 306-52-4471 on record) Tj ET" % (72 + dx))
    code.append("BT /F1 10 Tf 72 570 Td (Values kept on this page) Tj ET")
    c._code.extend(code)
    c.showPage()
    c.save()


def table_cells():
    c = new("table-cells.pdf")
    code = []

    def cell(x, y, text):
        code.append("BT /F1 10 Tf 1 0 0 1 %.3f %.3f Tm (%s) Tj ET" % (x, y, esc(text)))

    # Cells whose text ends just before the next cell's.
    ssn, phone = "306-52-4471", "(617) 555-0159"
    cell(72, 720, ssn)
    cell(72 + width(ssn) + 0.5, 720, phone)
    mail, date = "lena.vasquez@example.org", "March 14, 2023"
    cell(72, 700, mail)
    cell(72 + width(mail) + 0.6, 700, date)
    # A table drawn cell by cell; the name wraps inside its cell.
    for x, head in ((72, "Name"), (160, "Account"), (260, "Phone")):
        cell(x, 660, head)
    cell(72, 645, "Tobias")
    cell(72, 633, "Kettering")
    cell(160, 645, "Savings")
    cell(260, 645, "(415) 555-0142")
    cell(72, 615, "Amelia")
    cell(72, 603, "Hartsfield")
    cell(160, 615, "Current")
    cell(260, 615, "Values kept")
    code.append("0.5 w 70 657 m 360 657 l S 70 627 m 360 627 l S 70 597 m 360 597 l S")
    # A table drawn row by row, a line of text at a time across its cells.
    cell(72, 570, "Priya")
    cell(160, 570, "Checking")
    cell(260, 570, "(646) 555-0123")
    cell(72, 558, "Raman")
    cell(160, 558, "Joint")
    c._code.extend(code)
    c.showPage()
    c.save()


def dashes():
    pdfmetrics.registerFont(TTFont("DejaVuSans", DEJAVU))
    c = canvas.Canvas(os.path.join(HERE, "dashes.pdf"), pagesize=letter, invariant=1)
    c.setFont("DejaVuSans", 10)
    lines = [
        "SSN 614\u201320\u20138835 with en dashes",
        "SSN 473\u201138\u20111926 with non-breaking hyphens",
        "SSN 531\u201044\u20107702 and 532\u221245\u22127703 and 533\u201246\u20127704",
        "SSN 534\u201447\u20147705 and 535\u201548\u20157706 and 536\u201349\u20137707",
        "Call (312) 555\u20110199 today",
        "Fax 312/555-0155 now or 646\u2013555\u20130177",
        "Near 614\u201320\u2013883 and 192.168.100.200 and 2023\u201311\u201303 and 31/555-0155",
    ]
    y = 720
    for line in lines:
        c.drawString(72, y, line)
        y -= 24
    c.showPage()
    c.save()


def scripts():
    pdfmetrics.registerFont(TTFont("DejaVuSans", DEJAVU))
    pdfmetrics.registerFont(TTFont("DroidSansFallback", DROID))
    c = canvas.Canvas(os.path.join(HERE, "scripts.pdf"), pagesize=letter, invariant=1)
    c.setFont("DejaVuSans", 12)
    # Right-to-left text as shown: the name's letters (and words) from left to right on the
    # page, as producers without a bidirectional layout draw it.
    c.drawString(72, 720, "Witness " + SCRIPT_NAMES[0][::-1] + " signed")
    # Base letters and combining marks.
    c.drawString(72, 690, "Client Zoe\u0308 Lefe\u0300vre today")
    c.setFont("DroidSansFallback", 12)
    c.drawString(72, 660, "\u62C5\u5F53\u306F\u5C71\u7530\u592A\u90CE\u3067\u3059\u3002")
    c.drawString(72, 630, "\u8054\u7CFB\u4EBA\u5F20\u4F1F\u5148\u751F\u3002")
    c.setFont("DejaVuSans", 12)
    c.drawString(72, 600, "Values kept on this page")
    c.showPage()
    c.save()
    entries = "".join(f'    "{i}" = cab {{\n      "word2" = text "{name}"\n'
                      f'      "code2" = text "(b)(6)"\n    }}\n' for i, name in enumerate(SCRIPT_NAMES))
    with open(os.path.join(HERE, "scripts-dictionary.cfs"), "w", encoding="utf-8") as f:
        f.write('QSCAB 1\n# The names planted in scripts.pdf (made by make_producer_fixtures.py).\n'
                '"NumGroups" = int 1\n"Dict0" = cab {\n  "Name" = text "Script names"\n'
                '  "Desc" = text "Names in other scripts"\n'
                '  "IsEncrypted" = bool false\n  "Entries" = cab {\n' + entries +
                '  }\n  "ExcludeWords" = cab {\n    "NumItems" = int 0\n  }\n}\nEND\n')


MIRRORED = {"(": ")", ")": "(", "[": "]", "]": "["}


def shown(logical):
    """A line of right-to-left letters, blanks and brackets in the order it is shown: the
    characters reversed and each bracket mirrored, as a bidirectional layout draws it."""
    return "".join(MIRRORED.get(c, c) for c in reversed(logical))


def bidi_brackets():
    pdfmetrics.registerFont(TTFont("DejaVuSans", DEJAVU))
    c = canvas.Canvas(os.path.join(HERE, "bidi-brackets.pdf"), pagesize=letter, invariant=1)
    c.setFont("DejaVuSans", 12)
    name = SCRIPT_NAMES[0]
    # "The witness (David Cohen) signed", "A note [Sarah Levi] was handed over"
    c.drawString(72, 720, shown("\u05D4\u05E2\u05D3 (" + name + ") \u05D7\u05EA\u05DD"))
    c.drawString(72, 690, shown("\u05D4\u05E2\u05E8\u05D4 [\u05E9\u05E8\u05D4 \u05DC\u05D5\u05D9]"
                                " \u05E0\u05DE\u05E1\u05E8\u05D4"))
    # "Case (2023) closed": the number inside keeps its own order.
    c.drawString(72, 660, shown(") \u05E0\u05E1\u05D2\u05E8") + "2023" +
                 shown("\u05EA\u05D9\u05E7 ("))
    # "Phone: (312) 555-0199": the phone's pattern reads it only with its brackets mirrored.
    c.drawString(72, 630, "555-0199" + shown(") ") + "312" + shown("\u05D8\u05DC\u05E4\u05D5\u05DF: ("))
    c.drawString(72, 600, "Reviewed (twice) by the desk")
    c.drawString(72, 570, "Values kept on this page")
    c.showPage()
    c.save()


def main():
    tj_spacing()
    drawn_order()
    table_cells()
    dashes()
    scripts()
    bidi_brackets()


if __name__ == "__main__":
    main()
