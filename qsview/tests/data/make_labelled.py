#!/usr/bin/env python3
"""Writes labelled.pdf: a 240-page book whose pages carry page labels.

As a printed book is numbered: the front matter i to xii (pages 1 to 12), the body 1 to 218
(pages 13 to 230), and an appendix A-1 to A-10 (pages 231 to 240). Each page prints its label
large, and its place in the file below it, so that a screenshot shows which page is on screen.
The label "100" is page 112, and 230 is a page number that no label has.

Run with /usr/bin/python3 from this folder; the file is written beside this script.
"""
import os

import pikepdf
from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

FRONT = 12
BODY = 218
APPENDIX = 10


def roman(value):
    digits = [(1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"),
              (50, "l"), (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")]
    out = ""
    for amount, text in digits:
        while value >= amount:
            out += text
            value -= amount
    return out


def labels():
    return ([roman(n) for n in range(1, FRONT + 1)] +
            [str(n) for n in range(1, BODY + 1)] +
            ["A-%d" % n for n in range(1, APPENDIX + 1)])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "labelled.pdf")
    names = labels()
    c = canvas.Canvas(path, pagesize=letter, invariant=1)
    for index, label in enumerate(names):
        c.setFont("Helvetica-Bold", 96)
        c.drawCentredString(306, 560, label)
        c.setFont("Helvetica", 18)
        c.drawCentredString(306, 480, "page %d of %d in the file" % (index + 1, len(names)))
        c.showPage()
    c.save()

    with pikepdf.open(path, allow_overwriting_input=True) as pdf:
        pdf.Root.PageLabels = pikepdf.Dictionary(Nums=[
            0, pikepdf.Dictionary(S=pikepdf.Name.r),
            FRONT, pikepdf.Dictionary(S=pikepdf.Name.D),
            FRONT + BODY, pikepdf.Dictionary(S=pikepdf.Name.D, P=pikepdf.String("A-")),
        ])
        pdf.save(path, static_id=True, compress_streams=True)


if __name__ == "__main__":
    main()
