#!/usr/bin/env python3
"""Writes rtl-comments.pdf: one page with four notes in right-to-left scripts: a Hebrew
comment with digits, an Arabic comment longer than a summary line, a subject that puts
two Hebrew words inside English, and a Hebrew comment whose second line starts with an
English word. No word has a lam-alef, which Arabic fonts draw as one
glyph: each letter of the fixture is a glyph of its own."""
import os

import pikepdf

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "rtl-comments.pdf")

NOTES = [
    ("דוד", None, "מחיר 250 שקל"),
    ("Reviewer", None,
     "يحتوي هذا العقد على معلومات سرية عن الزبائن وعناوينهم وأرقام هواتفهم ويجب حذف كل هذه "
     "المعلومات نهائيا قبل إرسال الوثيقة إلى أي طرف ثالث ثم مراجعة الوثيقة مرة أخرى"),
    ("Reviewer", "Invoice of דוד כהן", "Checked"),
    # Wrapped after its eighteenth word onto a line that starts with an English word.
    ("דוד", None, "שלום " * 18 + "Report 2024 שנתי"),
]

pdf = pikepdf.new()
page = pdf.add_blank_page(page_size=(612, 792))
annots = pikepdf.Array()
for i, (author, subject, text) in enumerate(NOTES):
    note = pikepdf.Dictionary(
        Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Text,
        Rect=[50, 700 - 40 * i, 70, 720 - 40 * i],
        Contents=pikepdf.String(text), T=pikepdf.String(author))
    if subject is not None:
        note.Subj = pikepdf.String(subject)
    annots.append(pdf.make_indirect(note))
page.Annots = annots
pdf.save(out, static_id=True)
