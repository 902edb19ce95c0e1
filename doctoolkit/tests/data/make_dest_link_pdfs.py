#!/usr/bin/python3
"""Writes dest-links.pdf, the fixture of the split tests for links that name their target
with /Dest instead of a "GoTo" action (Debian's python3 with reportlab and pikepdf; run it
in this folder). Pages are one-based below.

reportlab draws twelve pages ("Page 1" ... "Page 12"), bookmarks each with a destination of
its own and writes the outline and the links with explicit /Dest arrays, as it always does:
  page 1: /Dest -> page 3, /Dest -> page 6, /Dest -> page 11
  page 5: /Dest -> page 2, /Dest -> page 12
  page 10: /Dest -> page 4
  outline: "Three" -> 3, "Seven" -> 7, "Ten" -> 10, "Twelve" -> 12
pikepdf then adds named destinations to the name tree ("Two" -> 2, "Nine" -> 9, "Twelve" -> 12)
and links whose /Dest is such a name:
  page 2: /Dest (Nine); page 9: /Dest (Two); page 11: /Dest (Twelve)"""

import io

import pikepdf
from pikepdf import Array, Dictionary, Name, String
from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

PAGES = 12
EXPLICIT = {1: [3, 6, 11], 5: [2, 12], 10: [4]}
OUTLINE = [("Three", 3), ("Seven", 7), ("Ten", 10), ("Twelve", 12)]
NAMED = {"Two": 2, "Nine": 9, "Twelve": 12}
NAMED_LINKS = {2: String("Nine"), 9: String("Two"), 11: String("Twelve")}


def rect(k):
    return (72, 600 - 40 * k, 300, 630 - 40 * k)


def draw():
    out = io.BytesIO()
    c = canvas.Canvas(out, pagesize=letter, invariant=1)
    for page in range(1, PAGES + 1):
        c.bookmarkPage(f"p{page}", fit="Fit")
        c.setFont("Helvetica", 24)
        c.drawString(72, 700, f"Page {page}")
        c.setFont("Helvetica", 12)
        for k, target in enumerate(EXPLICIT.get(page, [])):
            c.drawString(76, rect(k)[1] + 8, f"to page {target}")
            c.linkRect("", f"p{target}", rect(k), relative=0)
        c.showPage()
    for title, page in OUTLINE:
        c.addOutlineEntry(title, f"p{page}", level=0)
    c.save()
    return out.getvalue()


def main():
    pdf = pikepdf.open(io.BytesIO(draw()))
    names = []
    for name in sorted(NAMED):
        names += [String(name), Array([pdf.pages[NAMED[name] - 1].obj, Name.Fit])]
    pdf.Root.Names = Dictionary(Dests=Dictionary(Names=Array(names)))
    for page, dest in NAMED_LINKS.items():
        target = pdf.pages[page - 1]
        link = pdf.make_indirect(Dictionary(Type=Name.Annot, Subtype=Name.Link,
                                            Rect=Array(list(rect(3))), Border=Array([0, 0, 0]),
                                            Dest=dest))
        if Name.Annots not in target.obj:
            target.obj.Annots = Array()
        target.obj.Annots.append(link)
    pdf.save("dest-links.pdf", static_id=True)


if __name__ == "__main__":
    main()
