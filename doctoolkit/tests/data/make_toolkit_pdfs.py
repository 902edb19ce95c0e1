#!/usr/bin/python3
"""Writes the fixtures of the toolkit's attachment, portfolio and page-comparison tests.

compare.pdf (ReportLab), seven pages: 1 a paragraph; 2 another paragraph; 3 the paragraph of
page 1; 4 blank; 5 the paragraph of page 1; 6 blank; 7 the paragraph of page 1 with "Monday"
for "Tuesday" (one character shorter).

attachments.pdf (pikepdf), one page, a portfolio whose schema maps fld1 to "Company"
(visible, order 1) and fld2 to "When" (neither "V" nor "O"); its "EmbeddedFiles" tree holds
  a.txt      12 bytes whose Params say Size 10, described "Plain text", with the item fields
             fld1 (Acme), fld2 (a PDF date) and fld3 (a sub-item: P "Rev " and D 7);
  inner.pdf  a one-page PDF that itself carries deep.txt;
  .pdf       a file whose name is only an extension;
  a:b.txt    a name with a colon;
and page 1 has a FileAttachment annotation of note.txt described by its Contents.

attachment-tree.pdf (pikepdf), a document whose ten attached files ("copy0.pdf" ...
"copy9.pdf") are one embedded object: the document of the level below, built the same way,
three levels down to a document that carries "leaf.txt". Written out blindly it gives 2,110
files; once per object, four (three copies and the leaf).

long-names.pdf (pikepdf), one page carrying "報告書" 100 times + ".txt" (903 bytes of UTF-8,
far past a file name's 255) holding "long\n".

    /usr/bin/python3 doctoolkit/tests/data/make_toolkit_pdfs.py
"""
import io
import os

import pikepdf
from pikepdf import Array, Dictionary, Name, String
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))

PARAGRAPH = [
    "The committee met on Tuesday to review the annual budget.",
    "Members agreed that travel costs must fall by ten percent.",
    "The next meeting will be held in the library at noon.",
]
OTHER = [
    "Shipping schedules for the northern warehouse were revised.",
    "Two forklifts need repair before the winter season starts.",
]


def text_page(c, lines, size=(612, 792)):
    c.setPageSize(size)
    c.setFont("Helvetica", 12)
    y = size[1] - 72
    for line in lines:
        c.drawString(72, y, line)
        y -= 16
    c.showPage()


def compare_pdf():
    c = canvas.Canvas(os.path.join(HERE, "compare.pdf"), invariant=1)
    text_page(c, PARAGRAPH)
    text_page(c, OTHER)
    text_page(c, PARAGRAPH)
    text_page(c, [])
    text_page(c, PARAGRAPH)
    text_page(c, [])
    text_page(c, [PARAGRAPH[0].replace("Tuesday", "Monday")] + PARAGRAPH[1:])
    c.save()


def embedded(pdf, data, params=None):
    stream = pikepdf.Stream(pdf, data)
    stream.Type = Name.EmbeddedFile
    stream.Params = Dictionary(params or {"/Size": len(data)})
    return pdf.make_indirect(stream)


def filespec(pdf, name, stream, extra=None):
    spec = Dictionary(Type=Name.Filespec, F=String(name), UF=String(name),
                      EF=Dictionary(F=stream))
    for key, value in (extra or {}).items():
        spec[key] = value
    return pdf.make_indirect(spec)


def one_page(pdf):
    pdf.add_blank_page(page_size=(200, 200))


def inner_pdf():
    inner = pikepdf.new()
    one_page(inner)
    deep = filespec(inner, "deep.txt", embedded(inner, b"deep inside\n"))
    inner.Root.Names = Dictionary(EmbeddedFiles=Dictionary(Names=Array([String("deep.txt"), deep])))
    out = io.BytesIO()
    inner.save(out, static_id=True)
    return out.getvalue()


def attachments_pdf():
    pdf = pikepdf.new()
    one_page(pdf)
    a = filespec(pdf, "a.txt", embedded(pdf, b"twelve bytes", {"/Size": 10,
                 "/ModDate": String("D:20240102030405Z")}), {
        "/Desc": String("Plain text"),
        "/CI": Dictionary(fld1=String("Acme"), fld2=String("D:20230704120000Z"),
                          fld3=Dictionary(P=String("Rev "), D=7)),
    })
    inner = filespec(pdf, "inner.pdf", embedded(pdf, inner_pdf()))
    dot = filespec(pdf, ".pdf", embedded(pdf, b"only an extension\n"))
    colon = filespec(pdf, "a:b.txt", embedded(pdf, b"colon\n"))
    names = [String(".pdf"), dot, String("a.txt"), a, String("a:b.txt"), colon,
             String("inner.pdf"), inner]
    pdf.Root.Names = Dictionary(EmbeddedFiles=Dictionary(Names=Array(names)))
    pdf.Root.Collection = Dictionary(
        Type=Name.Collection, View=Name.D,
        Schema=Dictionary(fld1=Dictionary(Subtype=Name.S, N=String("Company"), V=True, O=1),
                          fld2=Dictionary(Subtype=Name.D, N=String("When"))))
    note = Dictionary(F=String("note.txt"), EF=Dictionary(F=embedded(pdf, b"annotation file\n")))
    annot = pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.FileAttachment, Rect=Array([20, 20, 40, 40]),
        Contents=String("Annotation description"), FS=note))
    pdf.pages[0].Annots = Array([annot])
    pdf.save(os.path.join(HERE, "attachments.pdf"), static_id=True,
             object_stream_mode=pikepdf.ObjectStreamMode.disable)


def attachment_tree_pdf():
    data = None
    for level in range(4):
        pdf = pikepdf.new()
        one_page(pdf)
        if data is None:
            names = [String("leaf.txt"), filespec(pdf, "leaf.txt", embedded(pdf, b"leaf\n"))]
        else:
            shared = embedded(pdf, data)
            names = []
            for i in range(10):
                names += [String(f"copy{i}.pdf"), filespec(pdf, f"copy{i}.pdf", shared)]
        pdf.Root.Names = Dictionary(EmbeddedFiles=Dictionary(Names=Array(names)))
        out = io.BytesIO()
        pdf.save(out, static_id=True)
        data = out.getvalue()
    with open(os.path.join(HERE, "attachment-tree.pdf"), "wb") as f:
        f.write(data)


def long_names_pdf():
    pdf = pikepdf.new()
    one_page(pdf)
    name = "\u5831\u544a\u66f8" * 100 + ".txt"
    pdf.Root.Names = Dictionary(EmbeddedFiles=Dictionary(Names=Array([
        String(name), filespec(pdf, name, embedded(pdf, b"long\n"))])))
    pdf.save(os.path.join(HERE, "long-names.pdf"), static_id=True)


if __name__ == "__main__":
    compare_pdf()
    attachments_pdf()
    attachment_tree_pdf()
    long_names_pdf()
