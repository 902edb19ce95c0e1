#!/usr/bin/python3
"""Makes structure-tree.pdf (run from anywhere): a tagged document of three pages whose
structure tree is written the ways files write it, hostile ones included, each element's
alternate text (/Alt, /ActualText or /E) repeating the SSN that page 1 draws under a
highlight (a redaction mark the file brings):

  page 2  an element with /Pg; one without /Pg whose marked-content reference (written
          without its /Type) has one; one
          whose alternate text holds no removed value (a near miss among them)
  page 3  an element below a section with /Pg; a table without /Pg whose cell's reference
          has one; the last of a chain of 1,000 elements below one with /Pg; an element only
          the /ParentTree names
  none    a figure with no page and no content, and one whose /Pg is not a page
  page 1  the document element above them all, an element in a loop (it is its own
          grandchild, and an indirect array holds itself), the last of a chain of 1,000
          elements, and an element only the /ParentTree names: all over the redacted page

The objects are written by hand and qpdf writes the file (object streams keep it small).
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHAIN = 1000


def text_page(lines):
    """Content drawing each (x, text) on its own line, each a marked-content sequence."""
    ops, y = [], 700
    for mcid, (x, text) in enumerate(lines):
        ops.append(f"/P <</MCID {mcid}>> BDC BT /F1 12 Tf {x} {y} Td ({text}) Tj ET EMC")
        y -= 20
    return "\n".join(ops)


def build():
    objects = {}
    # Page 1: "SSN " then the value, drawn apart so that the highlight covers the value only
    # (on the second line, Helvetica 12: nine digits of 6.672 and two hyphens of 3.996, from x 120 to 188.04).
    page1 = text_page([(72, "SSN"), (120, "219-09-9999"), (72, "Values kept on this page"),
                       (72, "Kept line four"), (72, "Kept line five")])
    page2 = text_page([(72, "Appendix of the claim"), (72, "Badge and card"),
                       (72, "Floor plan")])
    page3 = text_page([(72, "Cards"), (72, "Table cell"), (72, "Orphan span"),
                       (72, "Deep span")])
    objects[1] = ("<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 10 0 R"
                  " /MarkInfo << /Marked true >> >>")
    objects[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"
    for number, content, key, annots in ((3, 6, 0, " /Annots [9 0 R]"), (4, 7, 1, ""),
                                         (5, 8, 2, "")):
        objects[number] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]"
                           f" /Contents {content} 0 R /Resources << /Font << /F1 90 0 R >> >>"
                           f" /StructParents {key}{annots} >>")
    for number, content in ((6, page1), (7, page2), (8, page3)):
        objects[number] = f"<< /Length {len(content)} >>\nstream\n{content}\nendstream"
    objects[9] = ("<< /Type /Annot /Subtype /Highlight /Rect [119 677 189 690]"
                  " /QuadPoints [119 690 189 690 119 677 189 677] >>")
    objects[90] = ("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                   " /Encoding /WinAnsiEncoding >>")

    top = []  # the document element's kids

    def elem(number, entries, kids=None):
        objects[number] = (f"<< /Type /StructElem {entries}"
                           + (f" /K {kids}" if kids is not None else "") + " >>")
        return number

    # Page 2: its own /Pg; a reference's /Pg; nothing removed in the third.
    top.append(elem(20, "/S /Figure /P 11 0 R /Pg 4 0 R /Alt (Badge of 219-09-9999)", "1"))
    top.append(elem(21, "/S /Span /P 11 0 R /E (SSN 219-09-9999)",
                    "[<< /Pg 4 0 R /MCID 0 >>]"))  # a reference without its /Type
    top.append(elem(22, "/S /Figure /P 11 0 R /Pg 4 0 R /Alt (Floor plan of the hearing room)"
                    " /ActualText (219-09-99990)", "2"))
    # Page 3: a section's /Pg; a table whose cell refers to page 3; a chain below /Pg.
    elem(24, "/S /Span /P 23 0 R /ActualText (Card 219 09 9999)", "0")
    top.append(elem(23, "/S /Sect /P 11 0 R /Pg 5 0 R", "[24 0 R]"))
    elem(26, "/S /TD /P 25 0 R", "<< /Type /MCR /Pg 5 0 R /MCID 1 >>")
    top.append(elem(25, "/S /Table /P 11 0 R /Alt (Table of 219-09-9999)", "[26 0 R]"))
    # No page: no content at all; a /Pg that is not a page.
    top.append(elem(27, "/S /Figure /P 11 0 R /Alt (Loose figure 219-09-9999)"))
    objects[28] = "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>"
    top.append(elem(29, "/S /Figure /P 11 0 R /Pg 28 0 R /Alt (Stale 219-09-9999)"))
    # Page 1: a loop (31's kids hold 30, its parent, and 32, an array that holds itself).
    elem(31, "/S /P /P 30 0 R /Alt (Loop 219-09-9999)", "[30 0 R 32 0 R 3]")
    objects[32] = "[32 0 R 31 0 R]"
    top.append(elem(30, "/S /Div /P 11 0 R /Pg 3 0 R", "[31 0 R]"))

    # Two chains of elements, one below the other, the last with content and an alternate
    # text: from page 1 and from page 3.
    def chain(first, page, alt, mcid):
        for i in range(CHAIN):
            number = first + i
            pg = f" /Pg {page} 0 R" if i == 0 else ""
            if i == CHAIN - 1:
                elem(number, f"/S /Span /P {number - 1} 0 R /Alt ({alt})", str(mcid))
            else:
                parent = "11" if i == 0 else str(number - 1)
                elem(number, f"/S /Div /P {parent} 0 R{pg}", f"[{number + 1} 0 R]")
        top.append(first)
    chain(1000, 3, "Deep on page one 219-09-9999", 2)
    chain(3000, 5, "Deep on page three 219-09-9999", 3)

    # Elements only the parent tree names.
    elem(40, "/S /Span /Pg 5 0 R /Alt (Orphan 219-09-9999)", "2")
    elem(41, "/S /Span /Pg 3 0 R /Alt (Orphan on page one 219-09-9999)", "4")

    elem(11, "/S /Document /P 10 0 R /Alt (Document of 219-09-9999)",
         "[" + " ".join(f"{n} 0 R" for n in top) + "]")
    objects[10] = ("<< /Type /StructTreeRoot /K 11 0 R /ParentTree 12 0 R"
                   " /ParentTreeNextKey 3 >>")
    objects[12] = ("<< /Nums [0 [null null 1999 0 R 31 0 R 41 0 R]"
                   " 1 [21 0 R 20 0 R 22 0 R] 2 [24 0 R 26 0 R 40 0 R 3999 0 R]] >>")

    body = "%PDF-1.7\n"
    for number in sorted(objects):
        body += f"{number} 0 obj\n{objects[number]}\nendobj\n"
    body += f"trailer\n<< /Size {max(objects) + 1} /Root 1 0 R >>\n%%EOF\n"
    with tempfile.NamedTemporaryFile("w", suffix=".pdf", delete=False) as raw:
        raw.write(body)
    try:
        result = subprocess.run(
            ["qpdf", "--object-streams=generate", "--compress-streams=y", "--static-id",
             raw.name, os.path.join(HERE, "structure-tree.pdf")],
            capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


build()
