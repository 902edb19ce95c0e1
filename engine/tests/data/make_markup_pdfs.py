#!/usr/bin/python3
"""Makes the fixtures of the markup passes (run from this folder; needs reportlab):

markup-words.pdf   page 1: dictionary words; "Tessa Marlowe" twice on one line each, its words
                   12 pt apart on the first line and 9 pt apart on the second; "Quillfeather"
                   on two lines. Page 2: an image at page level and an image and the word
                   "Formwords" inside a form placed at (300, 400) and scaled by 2.
text-runs.pdf      one page of text elements whose runs the all-text pass joins into blocks:
                   element A, three runs on one line 15 pt and 25 pt apart (two blocks);
                   element B, a run and a run 8 pt below it (one block); element C, a run and a
                   run 12 pt below it (two blocks); element D, a run 5 pt after element A's
                   last run (its own block: elements never join). Page 2 holds a form with
                   one run placed at (300, 400).
patterns.pdf       ten pages; every page but the 4th and 9th carries a social security number,
                   an e-mail address, a date and a street address, each on its own line.
"""
import io

from PIL import Image
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase.pdfmetrics import stringWidth
from reportlab.pdfgen import canvas

FONT, SIZE = "Helvetica", 12


def words_line(c, y, first, second, gap):
    c.setFont(FONT, SIZE)
    c.drawString(72, y, first)
    c.drawString(72 + stringWidth(first, FONT, SIZE) + gap, y, second)


def small_image():
    img = Image.new("RGB", (8, 8), (200, 30, 30))
    data = io.BytesIO()
    img.save(data, "PNG")
    data.seek(0)
    return ImageReader(data)


def markup_words():
    c = canvas.Canvas("markup-words.pdf", pagesize=(612, 792), invariant=1)
    words_line(c, 700, "Tessa", "Marlowe", 12)
    words_line(c, 660, "Tessa", "Marlowe", 9)
    c.setFont(FONT, SIZE)
    c.drawString(72, 620, "Quillfeather wrote this")
    c.drawString(72, 580, "and Quillfeather signed")
    c.showPage()
    image = small_image()
    c.drawImage(image, 72, 600, width=50, height=40)
    c.beginForm("Box")
    c.drawImage(image, 0, 0, width=20, height=10)
    c.setFont(FONT, SIZE)
    c.drawString(0, 20, "Formwords")
    c.endForm()
    c.saveState()
    c.translate(300, 400)
    c.scale(2, 2)
    c.doForm("Box")
    c.restoreState()
    c.showPage()
    c.save()


def text_runs():
    c = canvas.Canvas("text-runs.pdf", pagesize=(612, 792), invariant=1)
    c.setFont(FONT, SIZE)
    # Element A: "Alpha", 15 pt, "Beta", 25 pt, "Gamma".
    t = c.beginText(72, 700)
    t.setFont(FONT, SIZE)
    x = 72
    for text, gap in (("Alpha", 0), ("Beta", 15), ("Gamma", 25)):
        x += gap
        t.setTextOrigin(x, 700)
        t.textOut(text)
        x += stringWidth(text, FONT, SIZE)
    c.drawText(t)
    # Element D: 5 pt after "Gamma", a text element of its own.
    c.drawString(x + 5, 700, "Delta")
    # Elements B and C: a second run whose box is 8 (12) pt below the first run's box; a run's
    # box reaches from the font's descent to its ascent (Helvetica: -0.218 to 0.729 em, as the
    # host measures it), so the baselines are that height plus the gap apart.
    height = SIZE * (0.729 + 0.218)
    for y, gap in ((600, 8), (500, 12)):
        t = c.beginText(72, y)
        t.setFont(FONT, SIZE)
        t.textOut("Upper")
        t.setTextOrigin(72, y - height - gap)
        t.textOut("Lower")
        c.drawText(t)
    c.showPage()
    c.beginForm("Runs")
    c.setFont(FONT, SIZE)
    c.drawString(0, 0, "Inside")
    c.endForm()
    c.saveState()
    c.translate(300, 400)
    c.doForm("Runs")
    c.restoreState()
    c.showPage()
    c.save()


def patterns():
    c = canvas.Canvas("patterns.pdf", pagesize=(612, 792), invariant=1)
    for page in range(10):
        c.setFont(FONT, SIZE)
        c.drawString(72, 740, "Page %d of the planted numbers" % (page + 1))
        if page not in (3, 8):
            c.drawString(72, 700, "Number 507-12-345%d on file" % page)
            c.drawString(72, 660, "Write to clerk%d@example.com today" % page)
            c.drawString(72, 620, "Signed 2006-11-1%d by the clerk" % page)
            c.drawString(72, 580, "Lives at 12%d Main Street now" % page)
        c.showPage()
    c.save()


if __name__ == "__main__":
    markup_words()
    text_runs()
    patterns()
