#!/usr/bin/python3
"""Writes the fixtures of the document text, search rule, fingerprint and page condition tests
(ReportLab for the pages, pikepdf for annotations and outlines):

    /usr/bin/python3 doctoolkit/tests/data/make_text_pdfs.py

text-search.pdf, four US Letter pages (Helvetica 14):
  1 "Invoice INV-1042 dated 2024-03-15" at 72 700, "Total due 1250.00 EUR" at 72 680,
    "abc Abc aXc" at 300 400;
  2 no text;
  3 "Invoice INV-2077 dated 2024-04-01" at 72 700, "Reference ABC-9" at 72 200;
  4 "Closing words" at 72 700, and a Text annotation whose Contents is "Reviewer note".
  Bookmarks "Opening Chapter" (page 1) and "Closing Chapter" (page 4).

conditions.pdf, eight pages (Helvetica 14 at 72 700 unless said):
  1 "Cover sheet"; 2 nothing; 3 "Account: ACME-1"; 4 "details one"; 5 nothing;
  6 "Account: BETA-2"; 7 "details two" on an A4 landscape page; 8 "Account: acme-1".
  Page 4 has a Stamp annotation with Contents "Approved".

fingerprint.pdf, fingerprint-near.pdf, fingerprint-other.pdf: two pages of prose each; the
near copy changes one sentence of the first; the other is unrelated prose.
"""
import io
import os

import pikepdf
from pikepdf import Array, Dictionary, Name, String
from reportlab.lib.pagesizes import A4, landscape, letter
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def pages_pdf(pages):
    """pages: list of (size, [(x, y, text), ...])."""
    buf = io.BytesIO()
    c = canvas.Canvas(buf, pagesize=letter, invariant=1)
    for size, lines in pages:
        c.setPageSize(size)
        c.setFont("Helvetica", 14)
        for x, y, text in lines:
            c.drawString(x, y, text)
        c.showPage()
    c.save()
    buf.seek(0)
    return pikepdf.open(buf)


def add_annot(pdf, page_index, subtype, rect, contents):
    page = pdf.pages[page_index]
    annot = pdf.make_indirect(Dictionary(Type=Name.Annot, Subtype=Name(subtype),
                                         Rect=Array(rect), Contents=String(contents),
                                         P=page.obj))
    if "/Annots" not in page.obj:
        page.obj.Annots = Array()
    page.obj.Annots.append(annot)


def save(pdf, name):
    pdf.save(os.path.join(HERE, name), static_id=True)


# text-search.pdf
pdf = pages_pdf([
    (letter, [(72, 700, "Invoice INV-1042 dated 2024-03-15"), (72, 680, "Total due 1250.00 EUR"),
              (300, 400, "abc Abc aXc")]),
    (letter, []),
    (letter, [(72, 700, "Invoice INV-2077 dated 2024-04-01"), (72, 200, "Reference ABC-9")]),
    (letter, [(72, 700, "Closing words")]),
])
add_annot(pdf, 3, "/Text", [400, 600, 420, 620], "Reviewer note")
with pdf.open_outline() as outline:
    outline.root.append(pikepdf.OutlineItem("Opening Chapter", 0))
    outline.root.append(pikepdf.OutlineItem("Closing Chapter", 3))
save(pdf, "text-search.pdf")

# conditions.pdf
texts = ["Cover sheet", None, "Account: ACME-1", "details one", None, "Account: BETA-2",
         "details two", "Account: acme-1"]
pdf = pages_pdf([(landscape(A4) if i == 6 else letter, [] if t is None else [(72, 500, t)])
                 for i, t in enumerate(texts)])
add_annot(pdf, 3, "/Stamp", [300, 300, 400, 350], "Approved")
save(pdf, "conditions.pdf")

# fingerprints
PROSE_A = [
    "The river rose slowly through the night and reached the old mill before dawn.",
    "Farmers moved their cattle to the higher fields above the village church.",
    "By noon the water covered the market square and the bakery closed its doors.",
    "Volunteers filled sandbags while the mayor spoke with engineers from the city.",
    "The bridge held, although the railway line to the coast was cut for a week.",
    "Children watched the boats pass along streets where buses had driven before.",
]
PROSE_B = [
    "A new library opened in the northern district with a large reading room.",
    "Its shelves hold maps, newspapers and recordings of regional folk music.",
    "Students meet there every evening to study mathematics and chemistry together.",
    "The architect chose pale stone and tall windows facing the quiet garden.",
    "Visitors may borrow laptops and reserve small rooms for group discussions.",
    "On Sundays the cafe serves soup and fresh bread to readers and neighbours.",
]


def prose_pdf(lines):
    half = len(lines) // 2
    return pages_pdf([(letter, [(72, 700 - 20 * k, t) for k, t in enumerate(lines[:half])]),
                      (letter, [(72, 700 - 20 * k, t) for k, t in enumerate(lines[half:])])])


save(prose_pdf(PROSE_A), "fingerprint.pdf")
near = list(PROSE_A)
near[1] = "Farmers drove their sheep to the upper meadows beyond the chapel."
save(prose_pdf(near), "fingerprint-near.pdf")
save(prose_pdf(PROSE_B), "fingerprint-other.pdf")
