#!/usr/bin/python3
"""Makes words.pdf (run from this folder) with reportlab: the fixture of the highlight, word
link and caption button tests. Helvetica 12 throughout, US Letter.
  page 1: "Acme supplies tools for Acme" (72 700); "ending with split" (72 680) and
          "phrase goes on" (72 665): the phrase "split phrase" runs over two lines;
          "left" and "right" on one line 12 points apart (72 640); "near" and "pair" 9.5
          points apart (72 620)
  page 2: "Acme again" (72 700)
  page 3: "Nothing here" (72 700)
"""
import os

from reportlab.pdfbase.pdfmetrics import stringWidth
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def pair(c, y, first, second, gap):
    c.drawString(72, y, first)
    c.drawString(72 + stringWidth(first, "Helvetica", 12) + gap, y, second)


def main():
    c = canvas.Canvas(os.path.join(HERE, "words.pdf"), pagesize=(612, 792), invariant=1)
    c.setFont("Helvetica", 12)
    c.drawString(72, 700, "Acme supplies tools for Acme")
    c.drawString(72, 680, "ending with split")
    c.drawString(72, 665, "phrase goes on")
    pair(c, 640, "left", "right", 12)
    pair(c, 620, "near", "pair", 9.5)
    c.showPage()
    c.setFont("Helvetica", 12)
    c.drawString(72, 700, "Acme again")
    c.showPage()
    c.setFont("Helvetica", 12)
    c.drawString(72, 700, "Nothing here")
    c.showPage()
    c.save()


if __name__ == "__main__":
    main()
