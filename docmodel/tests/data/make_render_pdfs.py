#!/usr/bin/python3
"""Writes render.pdf, the pages of the rendering tests (ReportLab):
 1 a white Letter page; 2 a black Letter page; 3 a Letter page painted yellow (no blue);
 4 a 200 x 100 page: a 50 % grey rectangle over [0 0 100 100] and a red one over
   [100 0 200 100]; 5 a 160 x 160 page whose left half [0 0 80 160] is black.

    /usr/bin/python3 docmodel/tests/data/make_render_pdfs.py
"""
import os

from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    c = canvas.Canvas(os.path.join(HERE, "render.pdf"), pagesize=(612, 792), invariant=1)
    c.showPage()
    for colour in ((0, 0, 0), (1, 1, 0)):
        c.setPageSize((612, 792))
        c.setFillColorRGB(*colour)
        c.rect(0, 0, 612, 792, stroke=0, fill=1)
        c.showPage()
    c.setPageSize((200, 100))
    c.setFillGray(0.5)
    c.rect(0, 0, 100, 100, stroke=0, fill=1)
    c.setFillColorRGB(1, 0, 0)
    c.rect(100, 0, 100, 100, stroke=0, fill=1)
    c.showPage()
    c.setPageSize((160, 160))
    c.setFillGray(0)
    c.rect(0, 0, 80, 160, stroke=0, fill=1)
    c.showPage()
    c.save()


if __name__ == "__main__":
    main()
