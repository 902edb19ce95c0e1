#!/usr/bin/python3
"""Makes the main job's fixtures of text drawn in fonts that readers cannot read, or that the
page does not have (run from this folder).

  unreadable-letter.pdf  unreadable-letter.fodt written by LibreOffice Writer (Liberation
                         Serif, its heading in bold), printed to PostScript by pdftops and
                         back to PDF by Ghostscript's ps2pdf, as a letter "printed to PDF"
                         through PostScript is: each font a symbolic TrueType subset whose
                         glyphs are numbered from 1, with no ToUnicode and no glyph names.
                         Neither pdftotext nor MuPDF reads a character of it.
  missing-fonts.pdf      hand-written: a value and the words around it drawn in a font the
                         page names but does not have: no such entry in the page's fonts
                         (page 1), a reference to an object that is not in the file (page 2),
                         a name where the font's dictionary should be (page 3), and no such
                         entry in the fonts of a form the page draws (page 4). Poppler draws
                         and reads nothing of such text; MuPDF draws and reads it in
                         Times-Roman with the standard encoding.
  unreadable-fonts.pdf   hand-written: text in fonts that say nothing of what their glyphs
                         show, each beside a line in Helvetica: a Type 0 font over a CID font of
                         the Adobe-Identity ordering with no ToUnicode (C0); a simple font whose
                         ToUnicode maps its codes to private-use characters (P1); and, in the
                         form Fm0, a Type 3 font whose glyphs have names of no known character
                         (T1). Codes 0x80 and 0x81 of the font missing from page 1 of
                         missing-fonts.pdf have no character in the standard encoding: that
                         file has those two on its page 5.

The letter needs libreoffice-writer, poppler-utils and ghostscript; the rest needs nothing
beyond Python.
"""
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def stream(data, extra=""):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream"


def write_pdf(name, objects):
    """Writes the numbered objects with a cross-reference table of 1 to the highest number:
    a reference past it names no object of the file."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        body = objects[number]
        if isinstance(body, str):
            body = body.encode("latin-1")
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


HELVETICA = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def lines(rows):
    """Content that draws each (font, text) row 30 points below the one before."""
    out, y = [], 720
    for font, text in rows:
        out.append("BT /%s 12 Tf 72 %d Td (%s) Tj ET" % (font, y, text))
        y -= 30
    return "\n".join(out)


# The rows of each page of missing-fonts.pdf: the value and the words around it in F1.
MISSING_ROWS = [
    ("H", "Claimant record"),
    ("F1", "SSN 529-38-1047 on file"),
    ("F1", "Phone \\(718\\) 555-0153 evenings"),
    ("H", "Values kept on this page"),
]


def missing_fonts():
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>"}
    pages = [
        ("<< /H 20 0 R >>", lines(MISSING_ROWS), None),
        ("<< /H 20 0 R /F1 99 0 R >>", lines(MISSING_ROWS), None),
        ("<< /H 20 0 R /F1 /Helvetica >>", lines(MISSING_ROWS), None),
        # The form draws the rows; neither its fonts nor the page's have F1.
        ("<< /H 20 0 R >>", "q /Fm0 Do Q",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources "
         "<< /Font << /H 20 0 R >> >> /Length %d >>"),
        # Codes the standard encoding leaves undefined, between two words that stay.
        ("<< /H 20 0 R >>", lines([("H", "Claimant record"), ("F1", "Ward \x80\x81 Seven"),
                                   ("F1", "SSN 529-38-1047 on file")]), None),
    ]
    kids = []
    number = 3
    for fonts, content, form in pages:
        page, contents = number, number + 1
        kids.append("%d 0 R" % page)
        xobjects = ""
        if form is not None:
            data = lines(MISSING_ROWS).encode()
            objects[number + 2] = (form % len(data)).encode() + b"\nstream\n" + data + \
                b"\nendstream"
            xobjects = " /XObject << /Fm0 %d 0 R >>" % (number + 2)
        objects[page] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                         "/Resources << /Font %s%s >> >>" % (contents, fonts, xobjects))
        objects[contents] = stream(content)
        number += 3
    objects[2] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(kids))
    objects[20] = HELVETICA
    # Fill the numbers left free so that the table lists every object up to 20.
    for free in range(1, 21):
        objects.setdefault(free, "null")
    write_pdf("missing-fonts.pdf", objects)


def unreadable_fonts():
    # P1: Helvetica whose ToUnicode maps A to Z (0x41 to 0x5A) to U+E041 to U+E05A.
    to_unicode = "\n".join([
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap",
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
        "/CMapName /Private-UCS def /CMapType 2 def",
        "1 begincodespacerange <00> <FF> endcodespacerange",
        "1 beginbfrange <41> <5A> <E041> endbfrange",
        "endcmap CMapName currentdict /CMap defineresource pop end end"])
    # T1: a Type 3 font of three glyphs (bars of three widths) named g1 to g3.
    procs = {1: "500 0 0 0 400 700 d1 0 0 400 700 re f",
             2: "600 0 0 0 500 700 d1 0 0 500 700 re f",
             3: "700 0 0 0 600 700 d1 0 0 600 700 re f"}
    form = lines([("H", "Form heading"), ("T1", "\x01\x02\x03\x01\x02")])
    page = lines([("H", "Identity line"), ("C0", "\x00\x21\x00\x22\x00\x23\x00\x24"),
                  ("H", "Private line"), ("P1", "ABCDEF")]) + "\nq 1 0 0 1 0 -200 cm /Fm0 Do Q"
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources "
           "<< /Font << /H 5 0 R /C0 6 0 R /P1 8 0 R >> /XObject << /Fm0 10 0 R >> >> >>",
        4: stream(page),
        5: HELVETICA,
        6: "<< /Type /Font /Subtype /Type0 /BaseFont /Unnamed /Encoding /Identity-H "
           "/DescendantFonts [7 0 R] >>",
        7: "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Unnamed /CIDSystemInfo "
           "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 600 >>",
        8: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
           "/ToUnicode 9 0 R >>",
        9: stream(to_unicode),
        10: stream(form, " /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources "
                         "<< /Font << /H 5 0 R /T1 11 0 R >> >>"),
        11: "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 700 700] /FontMatrix "
            "[0.001 0 0 0.001 0 0] /CharProcs << /g1 12 0 R /g2 13 0 R /g3 14 0 R >> "
            "/Encoding << /Type /Encoding /Differences [1 /g1 /g2 /g3] >> /FirstChar 1 "
            "/LastChar 3 /Widths [500 600 700] >>",
        12: stream(procs[1]),
        13: stream(procs[2]),
        14: stream(procs[3]),
    }
    write_pdf("unreadable-fonts.pdf", objects)


def unreadable_letter():
    """LibreOffice writes the letter, pdftops prints it and ps2pdf makes it a PDF again."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "letter.fodt")
        shutil.copy(os.path.join(HERE, "unreadable-letter.fodt"), source)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "pdf", "--outdir", work, source], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["pdftops", os.path.join(work, "letter.pdf"),
                        os.path.join(work, "letter.ps")], check=True)
        subprocess.run(["ps2pdf", os.path.join(work, "letter.ps"),
                        os.path.join(HERE, "unreadable-letter.pdf")], check=True)


if __name__ == "__main__":
    missing_fonts()
    unreadable_fonts()
    unreadable_letter()
