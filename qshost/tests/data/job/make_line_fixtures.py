#!/usr/bin/python3
"""Makes the main job's fixtures of lines that are not straight, and of form boxes under
captions (run from this folder). Each page holds planted values (names of
lines-dictionary.cfs, phone numbers, SSNs) beside neighbouring words that must stay:

  curled-ocr.pdf     the invisible text layer (3 Tr) of a photographed page that curls, over
                     its scan: every word drawn with a text matrix of its own angle, 0.5 to 1
                     degree from the word before it, where the word before it ends; one line
                     with blank glyphs between the words, the others with gaps alone
  arc.pdf            lines on gentle arcs, one text matrix per glyph (as certificate
                     generators and drawing programs write them), bending up and down
  seal.pdf           a notary seal: text set around a circle, one text matrix per glyph, with
                     a line across its middle
  form-captions.pdf  boxes on one baseline under one caption 18 pt above them, set smaller
                     than the boxes' text or in its size (page 1); under a small caption over
                     each box, the captions drawn first and then the values (page 2)
  form-fields.pdf    a small caption over each box, each value drawn after its own caption

lines-dictionary.cfs is a redacting dictionary "Line names" that holds the names.
"""
import io
import math
import os

from PIL import Image, ImageDraw
from reportlab.lib.pagesizes import letter
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))
NAMES = ["Thaddeus Holloway", "Rosalind Achterberg", "Ignatius Pemberton", "Cordelia Fairweather"]


def new(name):
    c = canvas.Canvas(os.path.join(HERE, name), pagesize=letter, invariant=1)
    c.setFont("Helvetica", 10)  # makes /F1 the page's Helvetica
    return c


def esc(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def width(text, size):
    return pdfmetrics.stringWidth(text, "Helvetica", size)


def tm(angle, x, y):
    """A text matrix turned by `angle` degrees, its origin at (x, y)."""
    a = math.radians(angle)
    return "%.5f %.5f %.5f %.5f %.3f %.3f Tm" % (math.cos(a), math.sin(a), -math.sin(a),
                                                 math.cos(a), x, y)


def scan():
    """A scan's image: a page's paper, a little darker towards the spine."""
    image = Image.new("L", (306, 396), 236)
    draw = ImageDraw.Draw(image)
    for x in range(230, 306):
        draw.line([(x, 0), (x, 395)], fill=236 - (x - 230) // 2)
    data = io.BytesIO()
    image.save(data, "PNG")
    data.seek(0)
    return ImageReader(data)


def ocr_line(x, y, words, turns, size=11, blanks=False):
    """An OCR layer's line: each word drawn invisible with a text matrix of its own angle
    (the first at turns[0] degrees, each next turned by the next of `turns`), where the
    word before it ends plus a blank's width; with `blanks`, each word but the last is
    followed by a blank glyph, as some OCR layers write them."""
    out, angle = [], 0.0
    for i, word in enumerate(words):
        angle += turns[i]
        text = word + (" " if blanks and i + 1 < len(words) else "")
        out.append("BT 3 Tr /F1 %g Tf %s (%s) Tj ET" % (size, tm(angle, x, y), esc(text)))
        step = width(word + " ", size)
        x += step * math.cos(math.radians(angle))
        y += step * math.sin(math.radians(angle))
    return out


def curled_ocr():
    c = new("curled-ocr.pdf")
    c.drawImage(scan(), 0, 0, 612, 792)
    code = []
    lines = [
        ("Witness Thaddeus Holloway signed the deed in our presence today", [0.2, 0.6, 0.7, 0.9, 0.8,
                                                                            1.0, 0.6, 0.7, 0.9, 1.0]),
        ("Daytime phone (303) 555-0264 after nine in the morning", [-0.3, -0.5, -0.8, -0.6, -0.9,
                                                                   -0.7, -1.0, -0.5, -0.6]),
        ("Social security 690-15-4473 was checked by the clerk", [0.1, 0.9, -0.6, 0.8, -0.7, 1.0,
                                                                  -0.9, 0.5, 0.6]),
        ("Countersigned by Rosalind Achterberg of the county office", [0.0, 0.7, 0.7, 0.8, 0.9,
                                                                      0.5, 1.0, 0.6, 0.8]),
    ]
    y = 700
    for k, (text, turns) in enumerate(lines):
        code += ocr_line(72, y, text.split(" "), turns, blanks=k == 1)
        y -= 40
    code.append("BT 3 Tr /F1 11 Tf 72 520 Td (Values kept on this page) Tj ET")
    c._code.extend(code)
    c.showPage()
    c.save()


def arc_glyphs(text, cx, cy, radius, start, size, up=True):
    """One glyph per text matrix along a circle's arc around (cx, cy): from `start` degrees,
    clockwise along its top when `up` (the text's baseline outside), anticlockwise along
    its bottom otherwise."""
    out, at = [], math.radians(start)
    for ch in text:
        w = width(ch, size)
        # The glyph's middle stands on the circle, its baseline along the tangent there.
        mid = at - w / 2 / radius if up else at + w / 2 / radius
        turn = math.degrees(mid) - 90 if up else math.degrees(mid) + 90
        px, py = cx + radius * math.cos(mid), cy + radius * math.sin(mid)
        t = math.radians(turn)
        x, y = px - w / 2 * math.cos(t), py - w / 2 * math.sin(t)
        if ch != " ":
            out.append("%s (%s) Tj" % (tm(turn, x, y), esc(ch)))
        at = at - w / radius if up else at + w / radius
    return out


def arc():
    c = new("arc.pdf")
    code = []
    # Gentle arcs: a radius of many times the line's length.
    def line(text, cx, cy, radius, size, up):
        length = width(text, size) / radius
        start = 90 + math.degrees(length / 2) if up else -90 - math.degrees(length / 2)
        code.append("BT /F1 %g Tf %s ET" % (size, " ".join(arc_glyphs(text, cx, cy, radius,
                                                                        start, size, up))))
    line("This certificate is awarded to Ignatius Pemberton", 306, 700 - 900, 900, 16, True)
    line("for service to the county since 1998", 306, 660 - 700, 700, 12, True)
    line("Registrar phone (303) 555-0264 on weekdays", 306, 600 + 800, 800, 12, False)
    line("Record 690-15-4473 filed by Cordelia Fairweather", 306, 560 + 1200, 1200, 12, False)
    code.append("BT /F1 12 Tf 72 500 Td (Values kept on this page) Tj ET")
    c._code.extend(code)
    c.showPage()
    c.save()


def seal():
    c = new("seal.pdf")
    cx, cy = 306, 600
    c.setLineWidth(1)
    c.circle(cx, cy, 72)
    c.circle(cx, cy, 46)
    code = []
    top, size, radius = "NOTARY PUBLIC * THADDEUS HOLLOWAY", 9, 56
    length = width(top, size) / radius
    code.append("BT /F1 %g Tf %s ET" % (size, " ".join(
        arc_glyphs(top, cx, cy, radius, 90 + math.degrees(length / 2), size, True))))
    bottom, radius = "COMMISSION 690-15-4473", 64
    length = width(bottom, size) / radius
    code.append("BT /F1 %g Tf %s ET" % (size, " ".join(
        arc_glyphs(bottom, cx, cy, radius, -90 - math.degrees(length / 2), size, False))))
    code.append("BT /F1 10 Tf %.3f %.3f Td (STATE SEAL) Tj ET" % (cx - width("STATE SEAL", 10) / 2,
                                                                cy - 3))
    code.append("BT /F1 12 Tf 72 480 Td (Values kept on this page) Tj ET")
    c._code.extend(code)
    c.showPage()
    c.save()


def form_captions():
    c = new("form-captions.pdf")

    def text(x, y, size, value):
        c._code.append("BT /F1 %g Tf 1 0 0 1 %.3f %.3f Tm (%s) Tj ET" % (size, x, y, esc(value)))

    def box(x, y, w, value, size=11):
        c.rect(x, y - 4, w, 16)
        text(x + 4, y, size, value)

    c.setLineWidth(0.5)
    # One caption over the boxes, 18 pt above their baseline: smaller than the boxes' text,
    # or in its size.
    for y, size, caption, boxes in (
            (700, 8, "Daytime telephone (area code, number):",
             ((72, 40, "(404)"), (124, 70, "555-0238"))),
            (640, 11, "Evening telephone (area code, number):",
             ((72, 40, "(212)"), (124, 70, "555-0177"))),
            (580, 8, "Name of the applicant (first, last):",
             ((72, 70, "Thaddeus"), (154, 90, "Holloway"))),
            (520, 11, "Social security number:",
             ((72, 32, "690"), (116, 24, "15"), (152, 40, "4473")))):
        text(72, y + 18, size, caption)
        for x, w, value in boxes:
            box(x, y, w, value)
    text(72, 470, 11, "Values kept on this page")
    c.showPage()
    # A small caption over each box: the form's captions first, then the values filled in
    # (page 2); in form-fields.pdf, each value drawn after its own caption.
    rows = (
        (700, ((72, 40, "Area code", "(404)"), (124, 70, "Number", "555-0238"),
               (206, 40, "Extension", "12"))),
        (640, ((72, 80, "First name", "Rosalind"), (164, 90, "Last name", "Achterberg"))),
        (580, ((72, 32, "Area", "690"), (116, 24, "Group", "15"), (152, 40, "Serial", "4473"))),
    )
    for together in (False, True):
        if together:
            c.save()
            c = new("form-fields.pdf")
        c.setLineWidth(0.5)
        for y, fields in rows:
            for x, w, caption, value in fields:
                text(x, y + 14, 6, caption)
                if together:
                    box(x, y, w, value)
            if not together:
                for x, w, caption, value in fields:
                    box(x, y, w, value)
        text(72, 520, 11, "Values kept on this page")
        c.showPage()
    c.save()


def dictionary():
    entries = "".join(f'    "{i}" = cab {{\n      "word2" = text "{name}"\n'
                      f'      "code2" = text "(b)(6)"\n    }}\n' for i, name in enumerate(NAMES))
    with open(os.path.join(HERE, "lines-dictionary.cfs"), "w", encoding="utf-8") as f:
        f.write('QSCAB 1\n# The names planted by make_line_fixtures.py.\n'
                '"NumGroups" = int 1\n"Dict0" = cab {\n  "Name" = text "Line names"\n'
                '  "Desc" = text "Names on lines that are not straight"\n'
                '  "IsEncrypted" = bool false\n  "Entries" = cab {\n' + entries +
                '  }\n  "ExcludeWords" = cab {\n    "NumItems" = int 0\n  }\n}\nEND\n')


def main():
    curled_ocr()
    arc()
    seal()
    form_captions()
    dictionary()


if __name__ == "__main__":
    main()
