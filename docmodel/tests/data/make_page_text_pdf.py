#!/usr/bin/python3
"""Makes page-text.pdf (run from this folder) with reportlab, one case per page:
  1 runs on one line 2 points apart, 0.5 points apart, and a second line (Helvetica 10)
  2 one image XObject and nothing else
  3 one filled path and nothing else
  4 nothing at all
  5 a path and an image
  6 a page with /Rotate 90: three runs on two lines, drawn out of reading order
"""
import os

from PIL import Image
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase.pdfmetrics import stringWidth
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def image():
    img = Image.new("RGB", (64, 64))
    for x in range(64):
        for y in range(64):
            img.putpixel((x, y), (x * 4, y * 4, (x * y) % 256))
    return ImageReader(img)


def main():
    c = canvas.Canvas(os.path.join(HERE, "page-text.pdf"), pagesize=(612, 792), invariant=1)
    c.setFont("Helvetica", 10)
    x = 72
    c.drawString(x, 700, "ab")
    x += stringWidth("ab", "Helvetica", 10) + 2
    c.drawString(x, 700, "cd")
    x += stringWidth("cd", "Helvetica", 10) + 0.5
    c.drawString(x, 700, "ef")
    c.drawString(72, 680, "next line")
    c.showPage()
    c.drawImage(image(), 100, 100, 200, 200)
    c.showPage()
    c.rect(100, 100, 200, 200, fill=1)
    c.showPage()
    c.showPage()
    c.rect(100, 500, 50, 50, fill=1)
    c.drawImage(image(), 100, 100, 200, 200)
    c.showPage()
    c.setPageRotation(90)
    c.setFont("Helvetica", 10)
    c.saveState()
    c.translate(300, 100)
    c.rotate(90)
    c.drawString(0, -20, "second line")
    c.drawString(60, 0, "right")
    c.drawString(0, 0, "left")
    c.restoreState()
    c.showPage()
    c.save()


if __name__ == "__main__":
    main()
