#!/usr/bin/python3
"""Writes the named-destination fixtures of the host and toolkit tests into this folder.

destinations.pdf: four pages (612 x 792, crop box 10 20 600 780) turned 0, 90, 180 and
270 degrees, and a "Dests" name tree of three levels whose keys take the three forms a
name can have: PDFDocEncoding ("Caf\\xE9"), UTF-8 bytes ("Caf\\xC3\\xA9") and UTF-16BE with
its byte-order mark (<FEFF 0043 0061 0066 00E9>), all reading as the text "Cafe" with an
acute e. Each names a different page, so a look-up that mixes them up shows.

old-dests.pdf: two pages and only the older "Dests" dictionary of the catalog.

Made with pikepdf (Debian's python3):  /usr/bin/python3 host/tests/data/make_name_trees.py
"""
import os

import pikepdf
from pikepdf import Array, Dictionary, Name, String

HERE = os.path.dirname(os.path.abspath(__file__))

PDFDOC = b"Caf\xe9"
UTF8 = b"Caf\xc3\xa9"
UTF16 = b"\xfe\xff" + "Caf\u00e9".encode("utf-16-be")


def new_pdf(pages, rotations=None):
    pdf = pikepdf.new()
    for i in range(pages):
        page = pdf.add_blank_page(page_size=(612, 792))
        page.obj.CropBox = Array([10, 20, 600, 780])
        if rotations:
            page.obj.Rotate = rotations[i]
        # Some text, so that a page shows which page it is.
        font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1,
                                            BaseFont=Name.Helvetica))
        page.obj.Resources = Dictionary(Font=Dictionary(F1=font))
        page.obj.Contents = pdf.make_stream(b"BT /F1 24 Tf 100 600 Td (Page %d) Tj ET" % (i + 1))
    return pdf


def leaf(pdf, entries):
    names = Array()
    for key, value in entries:
        names.append(String(key))
        names.append(value)
    keys = [key for key, _ in entries]
    return pdf.make_indirect(Dictionary(Names=names, Limits=Array([String(min(keys)),
                                                                    String(max(keys))])))


def make_destinations():
    pdf = new_pdf(4, [0, 90, 180, 270])
    p = [page.obj for page in pdf.pages]
    leaf_a = leaf(pdf, [(b"Alpha", Array([p[0], Name.Fit])),
                        (b"Beta", Array([p[1], Name.Fit]))])
    leaf_b = leaf(pdf, [(UTF8, Array([p[1], Name.XYZ, 50, 700, 0])),
                        (PDFDOC, Array([p[2], Name.FitH, 500]))])
    leaf_c = leaf(pdf, [(b"Zulu", Dictionary(D=Array([p[2], Name.Fit]))),
                        (UTF16, Array([p[3], Name.FitR, 30, 40, 300, 400]))])
    mid = pdf.make_indirect(Dictionary(Kids=Array([leaf_a, leaf_b]),
                                       Limits=Array([String(b"Alpha"), String(PDFDOC)])))
    tree = pdf.make_indirect(Dictionary(Kids=Array([mid, leaf_c])))
    pdf.Root.Names = Dictionary(Dests=tree)
    pdf.save(os.path.join(HERE, "destinations.pdf"), static_id=True)


def make_old_dests():
    pdf = new_pdf(2)
    p = [page.obj for page in pdf.pages]
    pdf.Root.Dests = pdf.make_indirect(Dictionary(
        Intro=Array([p[0], Name.Fit]),
        Back=Dictionary(D=Array([p[1], Name.XYZ, 72, 720, 0]))))
    pdf.save(os.path.join(HERE, "old-dests.pdf"), static_id=True)


if __name__ == "__main__":
    make_destinations()
    make_old_dests()
