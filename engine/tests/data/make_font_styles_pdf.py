#!/usr/bin/python3
"""Makes font-styles.pdf (run from this folder) with reportlab: one line of text in two
embedded, subset TrueType fonts and two sizes, LiberationSans at 10 points and
LiberationSerif-Bold at 14 points (fonts-liberation2), on one baseline:

  Alpha Beta Gamma Delta Total: preFix xYzW

"Beta", "Delta" are wholly in the serif; "Total" is serif and its ":" sans; "pre" is sans
and "Fix" serif; "xYzW" alternates sans, serif, sans, serif. Characters of one word are
drawn without a gap, so each mixed run stays one word.
"""
import os

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/liberation2"

SANS = ("LiberationSans", 10)
SERIF = ("LiberationSerif-Bold", 14)

# Each word as runs of (text, style).
LINE = [
    [("Alpha", SANS)],
    [("Beta", SERIF)],
    [("Gamma", SANS)],
    [("Delta", SERIF)],
    [("Total", SERIF), (":", SANS)],
    [("pre", SANS), ("Fix", SERIF)],
    [("x", SANS), ("Y", SERIF), ("z", SANS), ("W", SERIF)],
]


def main():
    pdfmetrics.registerFont(TTFont("LiberationSans", os.path.join(FONTS, "LiberationSans-Regular.ttf")))
    pdfmetrics.registerFont(
        TTFont("LiberationSerif-Bold", os.path.join(FONTS, "LiberationSerif-Bold.ttf")))
    c = canvas.Canvas(os.path.join(HERE, "font-styles.pdf"), pagesize=(612, 200), invariant=1)
    x = 40.0
    for word in LINE:
        for text, (font, size) in word:
            c.setFont(font, size)
            c.drawString(x, 100, text)
            x += pdfmetrics.stringWidth(text, font, size)
        x += pdfmetrics.stringWidth(" ", *SANS) * 2
    c.showPage()
    c.save()


if __name__ == "__main__":
    main()
