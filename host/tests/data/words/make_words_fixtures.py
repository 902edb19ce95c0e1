#!/usr/bin/python3
"""Makes the word finder's fixtures with reportlab (run from this folder).

words.pdf, one case per page:
  1 two columns of text, each column drawn after the other
  2 a page with /Rotate 90 whose text reads upright on screen
  3 text at 90 and at 45 degrees beside horizontal text
  4 TeX-style accents (a letter, then an accent glyph moved back over it) and ligature
    glyphs (fi, fl) in an embedded Type 1 font (Latin Modern) without ToUnicode
  5 a word of 300 letters
  6 invisible text (render mode 3) beside visible text
  7 text in a form drawn inside a scaled form
  8 nothing but a path; 9 nothing at all (no words)
"""
import os

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))
LM_AFM = "/usr/share/fonts/X11/Type1/lmr10.afm"
LM_PFB = "/usr/share/fonts/X11/Type1/lmr10.pfb"

WORDS = ("the quick brown fox jumps over the lazy dog while seven wizards quietly "
         "judge boxing matches and everybody else reads").split()


def two_columns(c):
    c.setFont("Helvetica", 11)
    for column, x in enumerate((72, 320)):
        for line in range(12):
            y = 760 - line * 15
            words = WORDS[(line * 3 + column * 5) % len(WORDS):][:5]
            c.drawString(x, y, " ".join(words))
    c.showPage()


def rotated_page(c):
    # The page turns 90 degrees clockwise when shown; text drawn at 90 degrees reads
    # upright on screen.
    c.setPageRotation(90)
    c.saveState()
    c.translate(300, 100)
    c.rotate(90)
    c.setFont("Times-Roman", 14)
    c.drawString(0, 0, "turned page reads upright")
    c.drawString(0, -20, "second line here")
    c.restoreState()
    c.showPage()
    c.setPageRotation(0)


def rotated_text(c):
    c.setFont("Helvetica", 12)
    c.drawString(72, 760, "plain line first")
    c.saveState()
    c.translate(100, 300)
    c.rotate(90)
    c.drawString(0, 0, "going up ninety")
    c.restoreState()
    c.saveState()
    c.translate(250, 300)
    c.rotate(45)
    c.drawString(0, 0, "slanted at fortyfive")
    c.restoreState()
    c.showPage()


def afm_widths(path):
    widths = {}
    for line in open(path, encoding="latin-1"):
        if line.startswith("C "):
            fields = dict(f.strip().split(" ", 1) for f in line.split(";") if f.strip())
            widths[fields["N"]] = float(fields["WX"])
    return widths


def tex_accents_and_ligatures(c):
    encoding = pdfmetrics.Encoding("QsTeXLike", "WinAnsiEncoding")
    # No ToUnicode: the text comes from the glyph names alone.
    encoding[0x80] = "fi"
    encoding[0x81] = "fl"
    encoding[0x82] = "acute"
    encoding[0x83] = "dieresis"
    pdfmetrics.registerEncoding(encoding)
    face = pdfmetrics.EmbeddedType1Face(LM_AFM, LM_PFB)
    pdfmetrics.registerTypeFace(face)
    pdfmetrics.registerFont(pdfmetrics.Font("LMRoman10", face.name, "QsTeXLike"))
    w = afm_widths(LM_AFM)
    t = c.beginText(72, 700)
    t.setFont("LMRoman10", 12)
    # "cafe" then the acute moved back over the e, as TeX sets it: the accent is centred
    # on the letter, and the pen returns to the letter's end.
    back = (w["e"] + w["acute"]) / 2
    t._code.append("(cafe) Tj [%.0f (\\202) %.0f] TJ" % (back, w["acute"] - back + w["e"] - w["e"]))
    t._code.append("[%.0f ( na) ] TJ" % (0,))
    # "naive" whose dieresis is drawn before the i it belongs to.
    t._code.append("[(\\203) %.0f (ive)] TJ" % ((w["dieresis"] + w["dotlessi"]) / 2))
    t._code.append("0 -20 Td (\\200nd the \\201ower of\\200ce) Tj")
    c.drawText(t)
    c.showPage()


def long_word(c):
    c.setFont("Courier", 6)
    letters = "".join(chr(ord("a") + i % 26) for i in range(300))
    c.drawString(20, 700, letters[:120])
    c.drawString(20, 680, "short " + letters[120:150] + " end")
    c.setFont("Courier", 2)
    c.drawString(20, 600, letters)
    c.showPage()


def invisible(c):
    c.setFont("Helvetica", 12)
    c.drawString(72, 700, "seen text")
    t = c.beginText(72, 680)
    t.setTextRenderMode(3)
    t.setFont("Helvetica", 12)
    t.textLine("hidden layer words")
    c.drawText(t)
    c.showPage()


def nested_form(c):
    c.beginForm("inner")
    c.setFont("Helvetica", 10)
    c.drawString(0, 0, "inner form text")
    c.endForm()
    c.beginForm("outer")
    c.setFont("Helvetica", 10)
    c.drawString(0, 20, "outer form text")
    c.saveState()
    c.translate(0, -20)
    c.scale(0.5, 0.5)
    c.doForm("inner")
    c.restoreState()
    c.endForm()
    c.drawString(72, 760, "page text above")
    c.saveState()
    c.translate(100, 500)
    c.scale(2, 2)
    c.doForm("outer")
    c.restoreState()
    c.showPage()


def path_only(c):
    c.rect(100, 100, 200, 200, fill=1)
    c.showPage()


def main():
    c = canvas.Canvas(os.path.join(HERE, "words.pdf"), pagesize=A4, invariant=1)
    two_columns(c)
    rotated_page(c)
    rotated_text(c)
    tex_accents_and_ligatures(c)
    long_word(c)
    invisible(c)
    nested_form(c)
    path_only(c)
    c.showPage()  # an empty page
    c.save()


if __name__ == "__main__":
    main()
