#!/usr/bin/python3
"""Writes the fixtures of page and document redaction. Each page shows one line of words, one
of which (the secret, a word found nowhere else in the file) lies under a redaction mark (a
highlight whose quadrilateral encloses the word):

redact-text.pdf (reportlab), one case per page:
  1 Helvetica (a standard simple font), secret "Wolfram"
  2 a TrueType subset (DejaVu Sans, codes of reportlab's own), secret "Quixote"
  3 text in a form drawn inside another form, both moved and scaled, secret "Nebula"
  4 marked content whose /ActualText repeats the text, secret "Zephyr"
  5 text in render mode 3 (invisible), secret "Phantom"
  6 a crop box that leaves the word "Outlier" outside it; the mark is over "Marker"
  7 a page rotated by 90 degrees, secret "Vortex"
redact-cid.pdf (PyMuPDF): an Identity-H CID subset of DejaVu Sans, secret "Jubilee"
redact-tagged.pdf (by hand): a Type 3 font in a tagged document whose structure element
  around the secret "Krypton" carries /ActualText, /Alt and /E naming it; Info and an XMP
  metadata stream name the author "Gorgonzola".
"""
import os
import subprocess
import sys
import tempfile

import fitz
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

here = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZE = 12


def mark(c, x0, x1, y, code="b(6)"):
    """A highlight over a word from x0 to x1 on the baseline y (page space), the exemption code
    its contents."""
    left, right, bottom, top = x0 - 0.5, x1 + 0.5, y - 3, y + SIZE - 2
    c.highlightAnnotation(code, (left, bottom, right, top),
                          QuadPoints=[left, top, right, top, left, bottom, right, bottom])


def line(c, font, words, secret, x=72, y=700, mark_it=True):
    """Draws the words from (x, y); marks the secret. Returns the secret's x extent."""
    c.setFont(font, SIZE)
    text = " ".join(words)
    c.drawString(x, y, text)
    start = x + pdfmetrics.stringWidth(text[: text.index(secret)], font, SIZE)
    end = start + pdfmetrics.stringWidth(secret, font, SIZE)
    if mark_it:
        mark(c, start, end, y)
    return start, end


def text_pdf():
    pdfmetrics.registerFont(TTFont("DejaVu", DEJAVU))
    c = canvas.Canvas(os.path.join(here, "redact-text.pdf"), pagesize=(612, 792))
    c.setTitle("Fixture")

    line(c, "Helvetica", ["Public", "words", "stay", "but", "Wolfram", "goes", "away"], "Wolfram")
    c.showPage()

    line(c, "DejaVu", ["Subset", "glyphs", "keep", "Quixote", "out", "of", "sight"], "Quixote")
    c.showPage()

    # Inner form: its text at (0, 0); outer form draws it at (10, 20) scaled by 1.5; the
    # page draws the outer form at (60, 600).
    c.beginForm("inner")
    c.setFont("Helvetica", SIZE)
    c.drawString(0, 0, "Stars and Nebula glow")
    c.endForm()
    c.beginForm("outer")
    c.saveState()
    c.translate(10, 20)
    c.scale(1.5, 1.5)
    c.doForm("inner")
    c.restoreState()
    c.endForm()
    c.saveState()
    c.translate(60, 600)
    c.doForm("outer")
    c.restoreState()
    start = pdfmetrics.stringWidth("Stars and ", "Helvetica", SIZE)
    end = start + pdfmetrics.stringWidth("Nebula", "Helvetica", SIZE)
    left, right = 60 + 10 + 1.5 * start, 60 + 10 + 1.5 * end
    bottom, top = 600 + 20 - 4, 600 + 20 + 1.5 * SIZE - 2
    c.highlightAnnotation("b(6)", (left - 0.5, bottom, right + 0.5, top),
                          QuadPoints=[left - 0.5, top, right + 0.5, top, left - 0.5, bottom,
                                      right + 0.5, bottom])
    c.showPage()

    # The words drawn in two marked-content sequences; the second's /ActualText repeats its
    # text, so a reader that prefers it would still find the word.
    c.setFont("Helvetica", SIZE)
    c.drawString(0, 0, "")  # makes the font a resource of the page as /F1
    c.addLiteral("/Span <</ActualText (Breeze and Zephyr)>> BDC BT /F1 12 Tf 72 700 Td "
                 "(Breeze and Zephyr) Tj ET EMC")
    c.addLiteral("/Span <</ActualText (calm days)>> BDC BT /F1 12 Tf 72 680 Td (calm days) Tj ET EMC")
    start = 72 + pdfmetrics.stringWidth("Breeze and ", "Helvetica", SIZE)
    mark(c, start, start + pdfmetrics.stringWidth("Zephyr", "Helvetica", SIZE), 700)
    c.showPage()

    c.setFont("Helvetica", SIZE)
    t = c.beginText(72, 700)
    t.textOut("Seen words ")
    t.setTextRenderMode(3)
    t.textOut("Phantom")
    t.setTextRenderMode(0)
    t.textOut(" again")
    c.drawText(t)
    start = 72 + pdfmetrics.stringWidth("Seen words ", "Helvetica", SIZE)
    mark(c, start, start + pdfmetrics.stringWidth("Phantom", "Helvetica", SIZE), 700)
    c.showPage()

    # Crop box 50..400 wide: "Outlier" at x 450 lies wholly outside it.
    c.setCropBox((50, 50, 400, 750))
    line(c, "Helvetica", ["Visible", "Marker", "text"], "Marker")
    c.setFont("Helvetica", SIZE)
    c.drawString(450, 500, "Outlier")
    c.showPage()

    # reportlab writes a rotated page's media box turned (792 x 612).
    c.setCropBox((0, 0, 792, 612))
    c.setPageRotation(90)
    line(c, "Helvetica", ["Turned", "page", "with", "Vortex", "inside"], "Vortex", y=400)
    c.showPage()
    c.save()


def cid_pdf():
    doc = fitz.open()
    page = doc.new_page(width=612, height=792)
    page.insert_font(fontname="dv", fontfile=DEJAVU)
    words = "Wide glyphs Jubilee remain"
    page.insert_text((72, 92), words, fontname="dv", fontsize=SIZE)
    doc.subset_fonts()
    font = fitz.Font(fontfile=DEJAVU)
    start = 72 + font.text_length("Wide glyphs ", fontsize=SIZE)
    end = start + font.text_length("Jubilee", fontsize=SIZE)
    # PyMuPDF's coordinates run downwards from the top.
    annot = page.add_highlight_annot(fitz.Rect(start - 0.5, 92 - SIZE + 2, end + 0.5, 95))
    annot.set_info(content="b(6)")
    annot.update()
    doc.save(os.path.join(here, "redact-cid.pdf"), garbage=3, deflate=True)


def tagged_pdf():
    # Type 3 glyphs: every letter is a filled square of its own width, so the boxes are
    # exact; the codes are the letters' ASCII codes.
    letters = sorted(set("Noble gas Krypton shines"))
    letters = [ch for ch in letters if ch != " "]
    procs = " ".join(f"/g{ord(ch)} {i + 30} 0 R" for i, ch in enumerate(letters))
    diffs = " ".join(f"{ord(ch)} /g{ord(ch)}" for ch in letters)
    widths = " ".join("600" if chr(code) in letters else ("300" if code == 32 else "0")
                      for code in range(32, 123))
    glyph_streams = ["600 0 0 0 500 700 d1 50 0 500 700 re f" for _ in letters]
    space = 300 * SIZE / 1000
    cell = 600 * SIZE / 1000
    before = "Noble gas "
    x0 = 72 + sum(space if ch == " " else cell for ch in before)
    x1 = x0 + 7 * cell
    content = (
        "/P <</MCID 0>> BDC BT /T3 12 Tf 72 700 Td (Noble gas ) Tj ET EMC "
        f"/Span <</MCID 1>> BDC BT /T3 12 Tf {x0:.3f} 700 Td (Krypton) Tj ET EMC "
        f"/P <</MCID 2>> BDC BT /T3 12 Tf {x1 + space:.3f} 700 Td (shines) Tj ET EMC")
    xmp = ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>'
           '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
           '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" '
           'xmlns:pdf="http://ns.adobe.com/pdf/1.3/" xmlns:xmp="http://ns.adobe.com/xap/1.0/">'
           '<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Gorgonzola report</rdf:li></rdf:Alt></dc:title>'
           '<dc:creator><rdf:Seq><rdf:li>Gorgonzola</rdf:li></rdf:Seq></dc:creator>'
           '<pdf:Producer>Gorgonzola press</pdf:Producer><xmp:CreatorTool>Gorgonzola tool</xmp:CreatorTool>'
           '<xmp:CreateDate>2020-01-01T00:00:00Z</xmp:CreateDate>'
           '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>')
    left, right, bottom, top = x0 - 0.5, x1 + 0.5, 697, 710
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 10 0 R /MarkInfo << /Marked true >>"
           " /Metadata 20 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
           " /Resources << /Font << /T3 5 0 R >> >> /StructParents 0 /Annots [6 0 R] >>",
        4: f"<< /Length {len(content)} >>\nstream\n{content}\nendstream",
        5: f"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 700] /FontMatrix [0.001 0 0 0.001 0 0]"
           f" /CharProcs << {procs} >> /Encoding << /Type /Encoding /Differences [{diffs}] >>"
           f" /FirstChar 32 /LastChar 122 /Widths [{widths}] /Resources << >> >>",
        6: f"<< /Type /Annot /Subtype /Highlight /Rect [{left} {bottom} {right} {top}]"
           f" /QuadPoints [{left} {top} {right} {top} {left} {bottom} {right} {bottom}]"
           " /Contents (b\\(6\\)) >>",
        7: "<< /Title (Gorgonzola report) /Author (Gorgonzola) /Subject (cheese)"
           " /Keywords (Gorgonzola) /Creator (Gorgonzola tool) /Producer (Gorgonzola press) >>",
        10: "<< /Type /StructTreeRoot /K 11 0 R /ParentTree 15 0 R /ParentTreeNextKey 1 >>",
        11: "<< /Type /StructElem /S /Document /P 10 0 R /K [12 0 R 13 0 R 14 0 R] >>",
        12: "<< /Type /StructElem /S /P /P 11 0 R /Pg 3 0 R /K 0 /ActualText (Noble gas) >>",
        13: "<< /Type /StructElem /S /Span /P 11 0 R /Pg 3 0 R /K 1 /ActualText (Krypton)"
            " /Alt (the word Krypton) /E (Krypton) >>",
        14: "<< /Type /StructElem /S /P /P 11 0 R /Pg 3 0 R /K 2 /Alt (shines) >>",
        15: "<< /Nums [0 [12 0 R 13 0 R 14 0 R]] >>",
        20: f"<< /Type /Metadata /Subtype /XML /Length {len(xmp)} >>\nstream\n{xmp}\nendstream",
    }
    for i, ch in enumerate(letters):
        s = glyph_streams[i]
        objects[30 + i] = f"<< /Length {len(s)} >>\nstream\n{s}\nendstream"
    body = "%PDF-1.7\n"
    for number in sorted(objects):
        body += f"{number} 0 obj\n{objects[number]}\nendobj\n"
    body += f"trailer\n<< /Size {max(objects) + 1} /Root 1 0 R /Info 7 0 R >>\n%%EOF\n"
    with tempfile.NamedTemporaryFile("w", suffix=".pdf", delete=False) as raw:
        raw.write(body)
    try:
        result = subprocess.run(["qpdf", raw.name, os.path.join(here, "redact-tagged.pdf")],
                                capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


text_pdf()
cid_pdf()
tagged_pdf()
