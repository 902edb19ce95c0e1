#!/usr/bin/python3
"""Makes page-text-annots.pdf (run from this folder) with PyMuPDF, pages of 612 x 792:
  1 "words here" (Helvetica 10, baseline 100 from the top) under a Highlight with /Subj
    (Check) and /Contents (Marked); a Text note (Note) about 180 from the top; a FreeText
    (Typed) at 300 150 400 200 from the top left
  2 no content, a Text note (Only a note)
  3 no content, a FreeText (Only typed)
"""
import os

import fitz

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    doc = fitz.open()
    page = doc.new_page(width=612, height=792)
    page.insert_text((72, 100), "words here", fontname="helv", fontsize=10)
    page.add_text_annot((72, 180), "Note")
    page.add_freetext_annot(fitz.Rect(300, 150, 400, 200), "Typed")
    highlight = page.add_highlight_annot(fitz.Rect(72, 90, 130, 104))
    highlight.set_info(content="Marked", subject="Check")
    highlight.update()
    page = doc.new_page(width=612, height=792)
    page.add_text_annot((72, 180), "Only a note")
    page = doc.new_page(width=612, height=792)
    page.add_freetext_annot(fitz.Rect(300, 150, 400, 200), "Only typed")
    doc.save(os.path.join(HERE, "page-text-annots.pdf"), garbage=3, deflate=True)


if __name__ == "__main__":
    main()
