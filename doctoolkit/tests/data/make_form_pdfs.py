#!/usr/bin/python3
"""Writes forms.pdf, the fixture of the toolkit's form tests (PyMuPDF widgets, then pikepdf).

Page 1 (text "Form page" at the top) holds the widgets PyMuPDF makes:
  name       text, value "Jane", tooltip "Your name"
  code       text, MaxLen 5, with keystroke (K) and validate (V) actions
  locked     text, read-only, value "fixed"
  note       text, value "   " (blanks only)
  agree      check box, off
and, added with pikepdf:
  address    a field without widget whose kid "city" is a widget that inherits the field
             type (Tx) from it, value "Paris", with its own appearance
  a");app.alert("x    a text field with that very name, empty
  turned     a push button whose appearance has /BBox [0 0 100 20] and a /Matrix turning it
             by 90 degrees, drawn into the rectangle [300 500 320 600]: a blue bar
Page 2 has no /Resources anywhere (nor has the page tree) and one push button "bare" whose
appearance, without /Resources, fills its rectangle [100 100 200 150] red.

catalog.pdf (pikepdf), one empty page, the source of the catalog copies: information Title
"Source title", an empty Author and Creator "Maker"; catalog Lang "de-DE", PageMode
/UseOutlines, ViewerPreferences << /HideToolbar true >>, AA << /WC JavaScript >>, an
indirect Metadata stream and Perms << /UR3 << /Type /Sig /Name (usage) >> >>.

    /usr/bin/python3 doctoolkit/tests/data/make_form_pdfs.py
"""
import os

import fitz
import pikepdf
from pikepdf import Array, Dictionary, Name, String

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "forms.pdf")


def text_widget(page, name, rect, value="", **extra):
    w = fitz.Widget()
    w.field_type = fitz.PDF_WIDGET_TYPE_TEXT
    w.field_name = name
    w.rect = fitz.Rect(*rect)
    w.field_value = value
    w.text_font = "Helv"
    w.text_fontsize = 11
    for key, item in extra.items():
        setattr(w, key, item)
    page.add_widget(w)


def build_with_pymupdf(path):
    doc = fitz.open()
    page = doc.new_page(width=612, height=792)
    page.insert_text((72, 60), "Form page", fontsize=14)
    text_widget(page, "name", (72, 100, 272, 124), "Jane", field_label="Your name")
    text_widget(page, "code", (72, 140, 272, 164), "", text_maxlen=5,
                script_stroke="AFNumber_Keystroke(0, 0, 0, 0, '', true);",
                script_change="app.alert('validate');")
    text_widget(page, "locked", (72, 180, 272, 204), "fixed", field_flags=1)
    text_widget(page, "note", (72, 220, 272, 244), "   ")
    box = fitz.Widget()
    box.field_type = fitz.PDF_WIDGET_TYPE_CHECKBOX
    box.field_name = "agree"
    box.rect = fitz.Rect(72, 260, 90, 278)
    box.field_value = False
    page.add_widget(box)
    doc.new_page(width=612, height=792)
    doc.save(path)


def stream(pdf, data, **entries):
    s = pikepdf.Stream(pdf, data)
    s["/Type"] = Name.XObject
    s["/Subtype"] = Name.Form
    for key, item in entries.items():
        s["/" + key] = item
    return pdf.make_indirect(s)


def finish_with_pikepdf(path):
    pdf = pikepdf.open(path, allow_overwriting_input=True)
    form = pdf.Root.AcroForm
    page1, page2 = pdf.pages[0], pdf.pages[1]
    page1_h = 792
    helv = page1.obj.Annots[0].AP.N.Resources.Font.Helv  # the font of "name"

    def pdf_rect(x0, top, x1, bottom):
        return Array([x0, page1_h - bottom, x1, page1_h - top])

    # A parent field holding the type, its kid the widget.
    city_ap = stream(pdf, b"/Tx BMC q BT /Helv 11 Tf 0 g 2 6 Td (Paris) Tj ET Q EMC",
                     BBox=Array([0, 0, 200, 24]),
                     Resources=Dictionary(Font=Dictionary(Helv=helv)))
    parent = pdf.make_indirect(Dictionary(T=String("address"), FT=Name.Tx, Kids=Array()))
    city = pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Widget, T=String("city"), Parent=parent,
        Rect=pdf_rect(72, 300, 272, 324), V=String("Paris"), DA=String("/Helv 11 Tf 0 g"),
        F=4, P=page1.obj, AP=Dictionary(N=city_ap)))
    parent.Kids.append(city)
    form.Fields.append(parent)
    page1.obj.Annots.append(city)

    hostile_ap = stream(pdf, b"/Tx BMC EMC", BBox=Array([0, 0, 200, 24]))
    hostile = pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Widget, FT=Name.Tx, T=String('a");app.alert("x'),
        Rect=pdf_rect(72, 340, 272, 364), DA=String("/Helv 11 Tf 0 g"), F=4, P=page1.obj,
        AP=Dictionary(N=hostile_ap)))
    form.Fields.append(hostile)
    page1.obj.Annots.append(hostile)

    turned_ap = stream(pdf, b"0 0 1 rg 0 0 100 20 re f", BBox=Array([0, 0, 100, 20]),
                       Matrix=Array([0, 1, -1, 0, 20, 0]))
    turned = pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Widget, FT=Name.Btn, Ff=0x10000, T=String("turned"),
        Rect=Array([300, 500, 320, 600]), F=4, P=page1.obj, AP=Dictionary(N=turned_ap)))
    form.Fields.append(turned)
    page1.obj.Annots.append(turned)

    bare_ap = stream(pdf, b"1 0 0 rg 0 0 100 50 re f", BBox=Array([0, 0, 100, 50]))
    bare = pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Widget, FT=Name.Btn, Ff=0x10000, T=String("bare"),
        Rect=Array([100, 100, 200, 150]), F=4, P=page2.obj, AP=Dictionary(N=bare_ap)))
    form.Fields.append(bare)
    page2.obj.Annots = Array([bare])
    if "/Resources" in page2.obj:
        del page2.obj["/Resources"]
    if "/Resources" in pdf.Root.Pages:
        del pdf.Root.Pages["/Resources"]
    if "/NeedAppearances" in form:
        del form["/NeedAppearances"]
    pdf.save(path, static_id=True)


def catalog_pdf(path):
    pdf = pikepdf.new()
    pdf.add_blank_page(page_size=(200, 200))
    pdf.docinfo["/Title"] = "Source title"
    pdf.docinfo["/Author"] = ""
    pdf.docinfo["/Creator"] = "Maker"
    pdf.Root.Lang = String("de-DE")
    pdf.Root.PageMode = Name.UseOutlines
    pdf.Root.ViewerPreferences = Dictionary(HideToolbar=True)
    pdf.Root.AA = Dictionary(WC=Dictionary(S=Name.JavaScript, JS=String("app.beep(0);")))
    metadata = pikepdf.Stream(pdf, b"<x:xmpmeta xmlns:x='adobe:ns:meta/'/>")
    metadata["/Type"] = Name.Metadata
    metadata["/Subtype"] = Name.XML
    pdf.Root.Metadata = pdf.make_indirect(metadata)
    pdf.Root.Perms = Dictionary(UR3=pdf.make_indirect(
        Dictionary(Type=Name.Sig, Name=String("usage"))))
    pdf.save(path, static_id=True)


if __name__ == "__main__":
    build_with_pymupdf(OUT)
    finish_with_pikepdf(OUT)
    catalog_pdf(os.path.join(HERE, "catalog.pdf"))
