#!/usr/bin/env python3
"""Writes links.pdf: a two-page document of links, a note and one highlight.

Each page has a few lines of text, every line a link (to a web address or to the other page),
as a manual's table of contents has; page 1 also has a sticky note, and page 2 a highlight
over its last line. Of its annotations only the highlight is a mark: qsview's marks panel
must list it and leave out the links and the note.

Run with /usr/bin/python3 from this folder; the file is written beside this script.
"""
import os

import pikepdf
from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

LINES = 6


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "links.pdf")
    c = canvas.Canvas(path, pagesize=letter, invariant=1)
    for page in range(2):
        c.bookmarkPage("page%d" % page)
        c.setFont("Helvetica", 14)
        for i in range(LINES):
            y = 700 - 30 * i
            text = "Chapter %d.%d: see the section" % (page + 1, i + 1)
            c.drawString(72, y, text)
            box = (72, y - 4, 72 + c.stringWidth(text, "Helvetica", 14), y + 14)
            if i % 2 == 0:
                c.linkURL("https://example.com/%d/%d" % (page, i), box, relative=0)
            else:
                c.linkAbsolute(text, "page%d" % (1 - page), box)
        c.showPage()
    c.save()

    with pikepdf.open(path, allow_overwriting_input=True) as pdf:
        first, second = pdf.pages[0], pdf.pages[1]
        note = pdf.make_indirect(pikepdf.Dictionary(
            Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Text,
            Rect=[400, 700, 420, 720], Contents=pikepdf.String("A reader's note")))
        first.obj.Annots.append(note)
        y = 700 - 30 * (LINES - 1)
        highlight = pdf.make_indirect(pikepdf.Dictionary(
            Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Highlight,
            Rect=[72, y - 4, 300, y + 14], C=[1, 1, 0],
            QuadPoints=[72, y + 14, 300, y + 14, 72, y - 4, 300, y - 4],
            Contents=pikepdf.String("(b)(6)")))
        second.obj.Annots.append(highlight)
        pdf.save(path, static_id=True)


if __name__ == "__main__":
    main()
