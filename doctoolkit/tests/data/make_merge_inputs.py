#!/usr/bin/env python3
"""Writes the input files of the merge tests into the folder given, with PyMuPDF:

alpha.pdf: four US Letter pages printing "Alpha 1" .. "Alpha 4"; the outline "A one" (page 1)
  and "A three" (page 3) with the child "A four" (page 4); a link on page 1 to page 3, and
  links to the named destination "alpha4" (page 4): on page 2 by the link's own /Dest, on
  page 3 by a "GoTo" action.
beta.pdf: two US Letter pages "Beta 1", "Beta 2"; the outline "B two" (page 2).
gamma.pdf: three pages of 400 x 500 points "Gamma 1" .. "Gamma 3"; no outline.
locked.pdf: beta.pdf encrypted with an owner password only, without the right to copy or
  extract its content.

    /usr/bin/python3 make_merge_inputs.py FOLDER
"""
import os
import sys

import fitz


def pages(doc, prefix, count, size=(612, 792)):
    for k in range(count):
        page = doc.new_page(width=size[0], height=size[1])
        page.insert_text((72, 100), f"{prefix} {k + 1}", fontsize=24)


def alpha(path):
    doc = fitz.open()
    pages(doc, "Alpha", 4)
    doc.set_toc([[1, "A one", 1], [1, "A three", 3], [2, "A four", 4]])
    doc[0].insert_link({"kind": fitz.LINK_GOTO, "from": fitz.Rect(72, 200, 300, 230), "page": 2,
                        "to": fitz.Point(0, 0)})
    # Links that name their destination, and the name tree that holds it.
    for index in (1, 2):
        doc[index].insert_link({"kind": fitz.LINK_GOTO, "from": fitz.Rect(72, 200, 300, 230),
                                "page": 3, "to": fitz.Point(0, 0)})
    link = doc[1].annot_xrefs()[0][0]
    doc.xref_set_key(link, "A", "null")
    doc.xref_set_key(link, "Dest", "(alpha4)")
    doc.xref_set_key(doc[2].annot_xrefs()[0][0], "A", "<< /S /GoTo /D (alpha4) >>")
    names = doc.get_new_xref()
    doc.update_object(names, f"<< /Names [(alpha4) [{doc[3].xref} 0 R /XYZ 0 792 0]] >>")
    doc.xref_set_key(doc.pdf_catalog(), "Names", f"<< /Dests {names} 0 R >>")
    doc.save(path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    alpha(os.path.join(folder, "alpha.pdf"))

    doc = fitz.open()
    pages(doc, "Beta", 2)
    doc.set_toc([[1, "B two", 2]])
    doc.save(os.path.join(folder, "beta.pdf"))
    doc.save(os.path.join(folder, "locked.pdf"), encryption=fitz.PDF_ENCRYPT_AES_256,
             owner_pw="owner", user_pw="",
             permissions=fitz.PDF_PERM_PRINT | fitz.PDF_PERM_MODIFY | fitz.PDF_PERM_ANNOTATE)

    doc = fitz.open()
    pages(doc, "Gamma", 3, (400, 500))
    doc.save(os.path.join(folder, "gamma.pdf"))


if __name__ == "__main__":
    main()
