#!/usr/bin/python3
"""Writes the fixtures of the named-destination copy tests into the folder given (Debian's
python3 with pikepdf): /usr/bin/python3 make_named_dest_pdfs.py FOLDER. Pages are zero-based
below; every page prints its label ("Src 1", "Tgt 1", ...).

source.pdf: four pages "Src 1" .. "Src 4".
  Name tree /Dests: (intro) -> 1 [XYZ 72 700 0], (shared) -> 2, (far) -> 3.
  /Dests dictionary: /dictname -> 2.
  Links on page 0, in order: /Dest (intro); /A GoTo /D (shared); /A GoTo /D /dictname;
  /Dest (far); /Dest (missing). On page 1: /A GoTo /D (intro), the action shared with page
  2's link.
tree.pdf, dict.pdf, none.pdf: two pages "Tgt 1", "Tgt 2" with a link on page 0 whose /Dest
  (intro) leads to page 1 through the name tree (tree.pdf) or the /Dests dictionary
  (dict.pdf, as the name /intro); none.pdf has no names and no link."""

import os
import sys

import pikepdf
from pikepdf import Array, Dictionary, Name, String


def make_pages(pdf, count, label):
    font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1,
                                        BaseFont=Name.Helvetica))
    for i in range(count):
        content = pdf.make_stream(f"BT /F1 24 Tf 72 700 Td ({label} {i + 1}) Tj ET".encode())
        page = Dictionary(Type=Name.Page, MediaBox=Array([0, 0, 612, 792]),
                          Resources=Dictionary(Font=Dictionary(F1=font)), Contents=content)
        pdf.pages.append(pikepdf.Page(page))


def add_link(pdf, page, index, **entries):
    rect = [72, 650 - 30 * index, 300, 670 - 30 * index]
    annot = pdf.make_indirect(Dictionary(Type=Name.Annot, Subtype=Name.Link, Rect=Array(rect),
                                         Border=Array([0, 0, 0]), **entries))
    obj = pdf.pages[page].obj
    if "/Annots" not in obj:
        obj.Annots = Array()
    obj.Annots.append(annot)


def fit(pdf, page):
    return Array([pdf.pages[page].obj, Name.Fit])


def source(folder):
    pdf = pikepdf.new()
    make_pages(pdf, 4, "Src")
    pdf.Root.Names = Dictionary(Dests=Dictionary(Names=Array([
        String("far"), fit(pdf, 3),
        String("intro"), Array([pdf.pages[1].obj, Name.XYZ, 72, 700, 0]),
        String("shared"), fit(pdf, 2)])))
    pdf.Root.Dests = pdf.make_indirect(Dictionary(dictname=fit(pdf, 2)))
    add_link(pdf, 0, 0, Dest=String("intro"))
    add_link(pdf, 0, 1, A=Dictionary(S=Name.GoTo, D=String("shared")))
    add_link(pdf, 0, 2, A=Dictionary(S=Name.GoTo, D=Name("/dictname")))
    add_link(pdf, 0, 3, Dest=String("far"))
    add_link(pdf, 0, 4, Dest=String("missing"))
    shared = pdf.make_indirect(Dictionary(S=Name.GoTo, D=String("intro")))
    add_link(pdf, 1, 0, A=shared)
    add_link(pdf, 2, 0, A=shared)
    pdf.save(os.path.join(folder, "source.pdf"), static_id=True)


def target(folder, name, place):
    pdf = pikepdf.new()
    make_pages(pdf, 2, "Tgt")
    if place == "tree":
        pdf.Root.Names = Dictionary(Dests=Dictionary(Names=Array([String("intro"), fit(pdf, 1)])))
        add_link(pdf, 0, 0, Dest=String("intro"))
    elif place == "dict":
        pdf.Root.Dests = pdf.make_indirect(Dictionary(intro=fit(pdf, 1)))
        add_link(pdf, 0, 0, Dest=Name("/intro"))
    pdf.save(os.path.join(folder, name), static_id=True)


folder = sys.argv[1]
source(folder)
target(folder, "tree.pdf", "tree")
target(folder, "dict.pdf", "dict")
target(folder, "none.pdf", None)
