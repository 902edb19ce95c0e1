#!/usr/bin/python3
"""Makes the fixtures of what a redaction reports beside what it removes (run from anywhere).

  copies.pdf            page 1 draws a heading "Statement of L. Sauvage" (a name of
                        report-dictionary.cfs), an SSN, an e-mail address and a phone number;
                        page 2 draws words that stay. The document's other texts repeat them,
                        written as people write them there (other letter case, other blanks,
                        PDFDocEncoding, UTF-16BE and UTF-8 strings):
                          outline titles (one a near miss that holds no removed value),
                          a page label's prefix, a name of /Dests and one of the /Names /Dests
                          tree, an article thread's /I, document JavaScript (the /Names
                          /JavaScript tree and /OpenAction), a text annotation's /Contents and
                          /T and a free text annotation's /Contents on page 2, a form field's
                          /V and /TU (its widget on page 2), the Info dictionary and the XMP
                          metadata. Annotations and the widget are hidden with empty
                          appearances, so no page shows their texts.
  copies-encrypted.pdf  copies.pdf encrypted (AES-256, empty user password, all permissions).
  emphasis.pdf          a page whose reviewer framed "filed late" with a square annotation and
                        highlighted "on 3 May" for emphasis (marks the file brings with it),
                        beside an SSN the patterns find and words that stay.
  report-dictionary.cfs the dictionary "Report names" (L. Sauvage).
  structure-alt.pdf     LibreOffice Writer's tagged PDF export of structure-alt.fodt: page 1
                        draws the heading "Statement of L. Sauvage" and an SSN; page 2 an
                        image whose description (its figure's /Alt) names a near miss
                        ("L. Sauvageot"); page 3 two images whose descriptions repeat the name
                        and the SSN (with blanks for its dashes). Needs soffice
                        (libreoffice-writer-nogui).
  structure-alt-encrypted.pdf  structure-alt.pdf encrypted by qpdf (AES-256, empty user
                        password).

Run with names (copies, emphasis, dictionary, structure-alt) to make only those.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pikepdf
from pikepdf import Array, Dictionary, Name, String
from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def utf16(text):
    return String(b"\xfe\xff" + text.encode("utf-16-be"))


def utf8(text):
    return String(b"\xef\xbb\xbf" + text.encode("utf-8"))


def draw(name, pages):
    c = canvas.Canvas(path(name), pagesize=letter, invariant=1)
    for lines in pages:
        y = 720
        for size, text in lines:
            c.setFont("Helvetica", size)
            c.drawString(72, y, text)
            y -= 30
        c.showPage()
    c.save()


def empty_appearance(pdf, width, height):
    form = pikepdf.Stream(pdf, b"")
    form.Type = Name.XObject
    form.Subtype = Name.Form
    form.BBox = Array([0, 0, width, height])
    return Dictionary(N=pdf.make_indirect(form))


def hidden_annotation(pdf, page, subtype, rect, **entries):
    annot = Dictionary(Type=Name.Annot, Subtype=subtype, Rect=Array(rect), F=2,
                       P=page.obj, **entries)
    annot.AP = empty_appearance(pdf, rect[2] - rect[0], rect[3] - rect[1])
    annot = pdf.make_indirect(annot)
    if "/Annots" not in page.obj:
        page.obj.Annots = Array()
    page.obj.Annots.append(annot)
    return annot


def js_action(pdf, script):
    return pdf.make_indirect(Dictionary(S=Name.JavaScript, JS=String(script)))


def copies():
    draw("copies.pdf", [
        [(16, "Statement of L. Sauvage"), (11, "SSN 219-09-9999 on file"),
         (11, "Mail lena.vasquez@example.org today"), (11, "Phone (415) 555-0142 evenings"),
         (11, "Values kept on this page")],
        [(11, "Appendix of the claim"), (11, "Nothing else on this page")],
    ])
    pdf = pikepdf.open(path("copies.pdf"), allow_overwriting_input=True)
    root = pdf.Root
    page1, page2 = pdf.pages[0], pdf.pages[1]

    # Outline: the heading as a PDFDocEncoding string, an e-mail address in capitals as
    # UTF-16BE, and a near miss (a longer surname) that must not be reported.
    def item(title, page, parent):
        return pdf.make_indirect(Dictionary(Title=title, Parent=parent,
                                            Dest=Array([page.obj, Name.Fit])))
    outlines = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    items = [item(String("Statement of L. Sauvage"), page1, outlines),
             item(utf16("Contact LENA.VASQUEZ@EXAMPLE.ORG"), page1, outlines),
             item(String("Statement of L. Sauvageot"), page2, outlines)]
    for before, after in zip(items, items[1:]):
        before.Next, after.Prev = after, before
    outlines.First, outlines.Last, outlines.Count = items[0], items[-1], len(items)
    root.Outlines = outlines

    # A page label whose prefix holds the name without its blank, in capitals.
    root.PageLabels = Dictionary(Nums=Array([
        0, Dictionary(S=Name.D, P=String("L.SAUVAGE-")),
        1, Dictionary(S=Name.r)]))

    # Named destinations, old style (a name) and in the name tree (a string).
    root.Dests = pdf.make_indirect(Dictionary({"/Statement_of_L._Sauvage":
                                               Array([page1.obj, Name.Fit])}))
    root.Names = Dictionary(
        Dests=Dictionary(Names=Array([String("ssn-219-09-9999"), Array([page1.obj, Name.Fit]),
                                      String("appendix"), Array([page2.obj, Name.Fit])])),
        JavaScript=Dictionary(Names=Array([
            String("Contact"),
            js_action(pdf, "app.alert('Write to lena.vasquez@example.org');")])))
    root.OpenAction = js_action(pdf, "var ssn = \"219-09-9999\";")

    # An article thread with one bead on page 1; its /I names the phone number.
    thread = pdf.make_indirect(Dictionary(Type=Name.Thread,
                                          I=Dictionary(Title=String("Call (415) 555 0142"))))
    bead = pdf.make_indirect(Dictionary(Type=Name.Bead, T=thread, P=page1.obj,
                                        R=Array([72, 600, 540, 740])))
    bead.N = bead.V = bead
    thread.F = bead
    page1.obj.B = Array([bead])
    root.Threads = Array([thread])

    # Page 2's annotations, not under any mark: a note whose contents hold the name with two
    # blanks and whose author is the name, and a free text in UTF-8 (PDF 2.0's text string).
    hidden_annotation(pdf, page2, Name.Text, [300, 600, 320, 620],
                      Contents=String("Call L.  Sauvage at (415) 555-0142"),
                      T=String("L. Sauvage"))
    hidden_annotation(pdf, page2, Name.FreeText, [72, 500, 300, 530],
                      Contents=utf8("Reviewed with L. Sauvage\u2019s counsel"),
                      DA=String("/Helv 10 Tf 0 g"))

    # A form field whose value holds the SSN with blanks for its dashes and whose tooltip
    # holds the name; its widget on page 2.
    widget = hidden_annotation(pdf, page2, Name.Widget, [72, 400, 300, 420],
                               FT=Name.Tx, T=String("claimant"),
                               TU=String("Claimant L. Sauvage"), V=String("219 09 9999"),
                               DA=String("/Helv 10 Tf 0 g"))
    root.AcroForm = Dictionary(Fields=Array([widget]),
                               DA=String("/Helv 10 Tf 0 g"))

    with pdf.open_metadata(set_pikepdf_as_editor=False) as meta:
        meta["dc:creator"] = ["L. Sauvage"]
        meta["dc:title"] = "Witness statement"
    pdf.docinfo[Name.Author] = String("L. Sauvage")
    pdf.docinfo[Name.Title] = String("Witness statement")
    pdf.save(path("copies.pdf"), static_id=True)
    pdf.save(path("copies-encrypted.pdf"), static_id=True,
             encryption=pikepdf.Encryption(owner="owner", user="", R=6))


def emphasis():
    draw("emphasis.pdf", [[(11, "Our finding: the claim was filed late by the agent."),
                           (11, "The hearing took place on 3 May in the annex."),
                           (11, "SSN 219-09-9999 on file"),
                           (11, "Values kept on this page")]])
    pdf = pikepdf.open(path("emphasis.pdf"), allow_overwriting_input=True)
    page = pdf.pages[0]
    # "filed late" on the first line (y 720) and "on 3 May" on the second (y 690), measured
    # in Helvetica 11.
    from reportlab.pdfbase.pdfmetrics import stringWidth

    def span(line, phrase, y):
        left = 72 + stringWidth(line[:line.index(phrase)], "Helvetica", 11)
        right = left + stringWidth(phrase, "Helvetica", 11)
        return [left - 1, y - 3, right + 1, y + 10]
    first = "Our finding: the claim was filed late by the agent."
    second = "The hearing took place on 3 May in the annex."
    square = span(first, "filed late", 720)
    lit = span(second, "on 3 May", 690)
    page.obj.Annots = Array([
        pdf.make_indirect(Dictionary(Type=Name.Annot, Subtype=Name.Square, Rect=Array(square),
                                     C=Array([1, 0, 0]), F=4, T=String("Reviewer"),
                                     Contents=String("Note this"))),
        pdf.make_indirect(Dictionary(
            Type=Name.Annot, Subtype=Name.Highlight, Rect=Array(lit), C=Array([1, 1, 0]), F=4,
            QuadPoints=Array([lit[0], lit[3], lit[2], lit[3], lit[0], lit[1], lit[2], lit[1]]))),
    ])
    pdf.save(path("emphasis.pdf"), static_id=True)


def dictionary():
    with open(path("report-dictionary.cfs"), "w", encoding="utf-8") as out:
        out.write('QSCAB 1\n'
                  '# The name planted in copies.pdf (made by make_report_fixtures.py).\n'
                  '"NumGroups" = int 1\n'
                  '"Dict0" = cab {\n'
                  '  "Name" = text "Report names"\n'
                  '  "Desc" = text "The names of the report fixtures"\n'
                  '  "IsEncrypted" = bool false\n'
                  '  "Entries" = cab {\n'
                  '    "0" = cab {\n'
                  '      "word2" = text "L. Sauvage"\n'
                  '      "code2" = text "(b)(6)"\n'
                  '    }\n'
                  '  }\n'
                  '  "ExcludeWords" = cab {\n'
                  '    "NumItems" = int 0\n'
                  '  }\n'
                  '}\n'
                  'END\n')


def structure_alt():
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(
            ["soffice", "--headless", "-env:UserInstallation=file://" + out + "/profile",
             "--convert-to",
             'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}}',
             "--outdir", out, path("structure-alt.fodt")],
            check=True, capture_output=True)
        shutil.copyfile(os.path.join(out, "structure-alt.pdf"), path("structure-alt.pdf"))
    subprocess.run(["qpdf", "--static-id", "--static-aes-iv", "--encrypt", "", "owner", "256",
                    "--", path("structure-alt.pdf"), path("structure-alt-encrypted.pdf")],
                   check=True)


MAKERS = {"copies": copies, "emphasis": emphasis, "dictionary": dictionary,
          "structure-alt": structure_alt}
for name in sys.argv[1:] or MAKERS:
    MAKERS[name]()
