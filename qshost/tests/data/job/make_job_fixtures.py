#!/usr/bin/python3
"""Makes the main job's fixtures of text that is easy to miss (run from this folder).

Each holds planted values beside neighbouring words that must stay:
  letter-spaced.pdf  headings and form lines drawn with character spacing (Tc 1 and 1.2 on
                     11 pt, 0.8 on 8 pt), as letter-spaced headings and forms are
  raised-marks.pdf   lines whose first word is a name and which carry a footnote mark set as a
                     superscript later on (MySQL with a raised 1), and a subscript
  oblique.pdf        text drawn with a sheared text matrix, kerned as TeX's slanted fonts are
  vertical.pdf       numbers on text at 90 and 270 degrees; page 2 has /Rotate 90 and page 3
                     /Rotate 270, their text upright on screen
  actual-text.pdf    marked-content spans whose /ActualText holds the value while their glyphs
                     show something else (a byte string and a UTF-16 one)
  size-zero.pdf      values in text of font size 0 (drawn at one point, shown nowhere, read
                     by every text extractor) between lines of ordinary text
"""
import os

from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def new(name):
    return canvas.Canvas(os.path.join(HERE, name), pagesize=letter, invariant=1)


def letter_spaced():
    c = new("letter-spaced.pdf")
    lines = [
        (11, 1.2, "CLAIMANT Jordan Whitcombe"),
        (11, 1.0, "SSN 219-09-9999 on file"),
        (11, 1.2, "Mail jordan.whitcombe@example.org today"),
        (8, 0.8, "Phone (415) 555-0142 evenings"),
        (8, 0.8, "Born March 14, 1971 in Springfield"),
    ]
    y = 720
    for size, spacing, text in lines:
        t = c.beginText(72, y)
        t.setFont("Helvetica", size)
        t.setCharSpace(spacing)
        t.textOut(text)
        c.drawText(t)
        y -= 30
    c.showPage()
    c.save()


def raised_marks():
    c = new("raised-marks.pdf")
    y = 720
    # The mark touches what follows it on the first line, and is followed by a blank on the
    # second.
    for first, rest, after in [
        ("Jordan Whitcombe", " runs the MySQL", ", databases for the claims team"),
        ("Priya Raman", " keeps 219-09-9999 in MySQL", " databases for the claims team"),
    ]:
        t = c.beginText(72, y)
        t.setFont("Helvetica", 11)
        t.textOut(first + rest)
        t.setRise(4)
        t.setFont("Helvetica", 7)
        t.textOut("1")
        t.setRise(0)
        t.setFont("Helvetica", 11)
        t.textOut(after)
        c.drawText(t)
        y -= 24
    # A subscript inside a line of its own: H2O beside an e-mail address.
    t = c.beginText(72, y)
    t.setFont("Helvetica", 11)
    t.textOut("lena.vasquez@example.org tested H")
    t.setRise(-3)
    t.setFont("Helvetica", 7)
    t.textOut("2")
    t.setRise(0)
    t.setFont("Helvetica", 11)
    t.textOut("O samples")
    c.drawText(t)
    c.showPage()
    c.save()


def oblique():
    # Helvetica slanted by its text matrix (a shear of 1/6), kerned in TJ as TeX writes it.
    c = new("oblique.pdf")
    c.setFont("Helvetica", 10)
    c.drawString(72, 740, "An upright line before the slanted text.")
    code = [
        "BT /F1 1 Tf 10.9 0 1.82 10.9 72 700 Tm",
        "[(T)72.6(e)15.6(xt)-249.4(Companion)-247.4(R)(oman)-250(Jordan)-250(Whitcombe)]TJ",
        "10.9 0 1.82 10.9 72 684 Tm",
        "[(SSN)-250(219-09-)15(9999)-250(and)-250(lena.v)20(asquez@example.org)-250(end)]TJ",
        "10.9 0 1.82 10.9 72 668 Tm",
        "[(Call)-250(\\(415\\))-250(555-0142)-250(W)80(ednesda)15(y)]TJ",
        "ET",
    ]
    c._code.extend(code)
    c.showPage()
    c.save()


def vertical():
    c = new("vertical.pdf")
    c.setFont("Helvetica", 12)
    c.drawString(72, 740, "Upright heading of the vertical page")
    for x, y, angle, text in [
        (150, 200, 90, "SSN 219-09-9999 and (415) 555-0142 up"),
        (300, 650, 270, "Mail jordan.whitcombe@example.org down"),
    ]:
        c.saveState()
        c.translate(x, y)
        c.rotate(angle)
        c.drawString(0, 0, text)
        c.restoreState()
    c.showPage()
    for rotation in (90, 270):
        # Text upright on the turned page: drawn turned the other way in user space.
        c.setPageRotation(rotation)
        c.saveState()
        if rotation == 90:
            c.translate(100, 100)
            c.rotate(90)
        else:
            # The turned pages are 792 wide and 612 high: the text runs down from y = 500.
            c.translate(500, 500)
            c.rotate(270)
        c.setFont("Helvetica", 12)
        c.drawString(0, 0, "Turned page SSN 219-09-9999 and (415) 555-0142")
        c.drawString(0, -20, "Mail jordan.whitcombe@example.org second line")
        c.restoreState()
        c.showPage()
    c.setPageRotation(0)
    c.save()


def utf16_hex(text):
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"


def actual_text():
    c = new("actual-text.pdf")
    c.setFont("Helvetica", 11)
    c.drawString(72, 740, "Values kept in replacement text")
    code = [
        "BT /F1 11 Tf 72 700 Td (SSN ) Tj",
        "/Span <</ActualText (219-09-9999)>> BDC (XXX-XX-XXXX) Tj EMC",
        "( on file) Tj ET",
        "BT /F1 11 Tf 72 680 Td (Mail ) Tj",
        "/Span <</ActualText %s>> BDC (address withheld) Tj EMC" % utf16_hex(
            "jordan.whitcombe@example.org"),
        "( today) Tj ET",
    ]
    c._code.extend(code)
    c.showPage()
    c.save()


def size_zero():
    c = new("size-zero.pdf")
    c.setFont("Helvetica", 11)
    c.drawString(72, 740, "Visible heading above")
    c._code.extend([
        "BT /F1 0 Tf 72 720 Td (SSN 219-09-9999 on file) Tj ET",
        "BT /F1 0 Tf 72 700 Td (Mail jordan.whitcombe@example.org today) Tj ET",
    ])
    c.drawString(72, 680, "Visible footer below")
    c.showPage()
    c.save()


def main():
    letter_spaced()
    raised_marks()
    oblique()
    vertical()
    actual_text()
    size_zero()


if __name__ == "__main__":
    main()
