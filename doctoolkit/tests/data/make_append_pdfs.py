#!/usr/bin/python3
"""Writes the fixtures of the append tests into the folder given (Debian's python3 with
pikepdf): /usr/bin/python3 make_append_pdfs.py FOLDER. Pages are zero-based below.

main.pdf: three pages "Main 1" .. "Main 3"; Title "Main Title", Author "Main Author".
  Name tree /Dests: (intro) -> 1.
  Outline: Start -> 0; Doc -> GoToR (doc.pdf) page 0.
  Links on page 0, in order: GoTo (intro); GoToR (Doc.PDF) page 1; Launch (main.pdf), the
  file itself; GoToR (missing.pdf) page 0; Launch (notes.docx); GoToR (empty.pdf) page 0.
Doc.PDF: three pages "Doc 1" .. "Doc 3"; Title "Doc Title", Author "Doc Author".
  Name tree /Dests: (intro) -> 2, (part) -> 1. Links on page 0: GoTo (intro); GoTo (part).
empty.pdf: a PDF file without pages.
notes.docx: a few bytes of text (no PDF file)."""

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


def add_links(pdf, page, actions):
    obj = pdf.pages[page].obj
    obj.Annots = Array()
    for i, action in enumerate(actions):
        rect = [72, 650 - 30 * i, 300, 670 - 30 * i]
        obj.Annots.append(pdf.make_indirect(Dictionary(
            Type=Name.Annot, Subtype=Name.Link, Rect=Array(rect), Border=Array([0, 0, 0]),
            A=action)))


def goto_named(name):
    return Dictionary(S=Name.GoTo, D=String(name))


def goto_remote(file, page):
    return Dictionary(S=Name.GoToR, F=String(file), D=Array([page, Name.Fit]))


def fit(pdf, page):
    return Array([pdf.pages[page].obj, Name.Fit])


def main_pdf(folder):
    pdf = pikepdf.new()
    make_pages(pdf, 3, "Main")
    pdf.docinfo["/Title"] = "Main Title"
    pdf.docinfo["/Author"] = "Main Author"
    pdf.Root.Names = Dictionary(Dests=Dictionary(Names=Array([String("intro"), fit(pdf, 1)])))
    root = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    start = pdf.make_indirect(Dictionary(Title=String("Start"), Parent=root,
                                         A=Dictionary(S=Name.GoTo, D=fit(pdf, 0))))
    doc = pdf.make_indirect(Dictionary(Title=String("Doc"), Parent=root,
                                       A=goto_remote("doc.pdf", 0)))
    start.Next = doc
    doc.Prev = start
    root.First = start
    root.Last = doc
    root.Count = 2
    pdf.Root.Outlines = root
    add_links(pdf, 0, [goto_named("intro"), goto_remote("Doc.PDF", 1),
                       Dictionary(S=Name.Launch, F=String("main.pdf")),
                       goto_remote("missing.pdf", 0),
                       Dictionary(S=Name.Launch, F=String("notes.docx")),
                       goto_remote("empty.pdf", 0)])
    pdf.save(os.path.join(folder, "main.pdf"), static_id=True)


def doc_pdf(folder):
    pdf = pikepdf.new()
    make_pages(pdf, 3, "Doc")
    pdf.docinfo["/Title"] = "Doc Title"
    pdf.docinfo["/Author"] = "Doc Author"
    pdf.Root.Names = Dictionary(Dests=Dictionary(Names=Array([
        String("intro"), fit(pdf, 2), String("part"), fit(pdf, 1)])))
    add_links(pdf, 0, [goto_named("intro"), goto_named("part")])
    pdf.save(os.path.join(folder, "Doc.PDF"), static_id=True)


folder = sys.argv[1]
main_pdf(folder)
doc_pdf(folder)
pikepdf.new().save(os.path.join(folder, "empty.pdf"), static_id=True)
with open(os.path.join(folder, "notes.docx"), "w") as notes:
    notes.write("Some notes, no PDF file.\n")
