#!/usr/bin/python3
"""Makes the fixtures of values a redaction used to leave or show (run from this folder).

The files are written object by object with pikepdf (over qpdf), since each needs a structure
that word processors do not make. The names are those of the sample dictionary
(resources/sample/sample-dictionary.cfs).

  cr-bytes.pdf      a font whose codes were given by first use, so that 't' is code 13 and
                    'm' code 10: the strings hold raw CR and LF bytes, which viewers draw as
                    the codes they are
  hidden-note.pdf   a reviewer's note in a form XObject on a layer that is off (/OC), the
                    form with a name, a structure key and a date of its own; the page's text
                    and the note both hold names
  annotations.pdf   a social security number under a Text note with its pop-up, a Link, a
                    Stamp, a FreeText and a text field's widget (its value repeats it), and
                    a second field elsewhere on the page
  shared-resources.pdf  two pages with one /Resources dictionary: the first draws a form
                    with a name and a phone number and a scanned image under an invisible
                    OCR text layer, the second only a harmless form
  shared-pattern.pdf  two pages with one /Resources dictionary that names a form with a
                    name and a phone number and a tiling pattern whose cell draws that form:
                    the first page draws the form, the second only a harmless line and a
                    band painted in plain grey; neither paints with the pattern
  alt-text.pdf      marked-content spans whose expansion (/E) and alternate description
                    (/Alt) hold a name and a number while their glyphs show initials and a
                    word; the structure element of the first repeats its /E
  figure-alt.pdf    figures that draw no glyphs, described by /Alt: an ID photo whose
                    description (inline) holds a number, a chart drawn with paths whose
                    description (a /Properties resource) holds a name, a logo whose
                    description holds neither, and a signature image in a form XObject
                    (moved by the form's matrix and the page's) whose description holds a
                    name; the structure elements repeat the descriptions, and a badge number
                    is printed over the photo
  cheque.pdf        a cheque's microprint band: a rectangle filled with a tiling pattern
                    whose cell draws a payee's name and number in 4 pt text
  damaged-cell.pdf  the same band whose cell's data claims to be Flate and is not: what the
                    cell shows cannot be read
  cell-form.pdf     the same band whose cell draws the payee's line through a form XObject
"""
import os

import pikepdf
from pikepdf import Array, Dictionary, Name

HERE = os.path.dirname(os.path.abspath(__file__))


def helvetica(codes):
    """Helvetica whose codes from `codes` (a dict char -> code) name the chars' glyphs."""
    names = {" ": "space", "-": "hyphen", ".": "period", ",": "comma", "0": "zero", "1": "one",
             "2": "two", "3": "three", "4": "four", "5": "five", "6": "six", "7": "seven",
             "8": "eight", "9": "nine", "$": "dollar", ":": "colon", "(": "parenleft",
             ")": "parenright", "@": "at"}
    differences = Array()
    for char, code in sorted(codes.items(), key=lambda item: item[1]):
        differences.append(code)
        differences.append(Name("/" + names.get(char, char)))
    return Dictionary(Type=Name.Font, Subtype=Name.Type1, BaseFont=Name.Helvetica,
                      Encoding=Dictionary(Type=Name.Encoding, Differences=differences))


def literal(data):
    """A literal string of raw bytes: only the parentheses and the backslash escaped."""
    out = bytearray(b"(")
    for b in data:
        if b in b"()\\":
            out += b"\\"
        out.append(b)
    return bytes(out + b")")


def cr_bytes():
    lines = ["Payment will follow once the report of Jordan Whitcombe is in.",
             "The claimant Priya Raman met the team on time.",
             "Nothing else remains to be settled this month."]
    codes = {}
    for line in lines:
        for char in line:
            codes.setdefault(char, 7 + len(codes))
    assert codes["t"] == 13 and codes["m"] == 10
    pdf = pikepdf.new()
    page = pdf.add_blank_page(page_size=(612, 792))
    page.Resources = Dictionary(Font=Dictionary(F1=helvetica(codes)))
    content = b"BT /F1 14 Tf 72 700 Td 20 TL\n"
    for line in lines:
        content += literal(bytes(codes[c] for c in line)) + b" '\n"
    page.Contents = pdf.make_stream(content + b"ET\n")
    pdf.save(os.path.join(HERE, "cr-bytes.pdf"), static_id=True)


def text_stream(pdf, lines, x=72, y=700, size=12, font=b"/F1"):
    content = b"BT " + font + b" %d Tf %d %d Td %d TL\n" % (size, x, y, size + 8)
    for line in lines:
        content += literal(line.encode("latin-1")) + b" '\n"
    return content + b"ET\n"


def standard_font():
    return Dictionary(Type=Name.Font, Subtype=Name.Type1, BaseFont=Name.Helvetica,
                      Encoding=Name.WinAnsiEncoding)


def hidden_note():
    pdf = pikepdf.new()
    page = pdf.add_blank_page(page_size=(612, 792))
    font = pdf.make_indirect(standard_font())
    layer = pdf.make_indirect(Dictionary(Type=Name.OCG, Name="Reviewer notes"))
    pdf.Root.OCProperties = Dictionary(OCGs=[layer], D=Dictionary(ON=[], OFF=[layer],
                                                                  Order=[layer]))
    note = pdf.make_stream(text_stream(pdf, ["Note: Priya Raman will settle for $50,000."],
                                       x=0, y=20))
    note.Type = Name.XObject
    note.Subtype = Name.Form
    note.BBox = [0, 0, 400, 40]
    note.Resources = Dictionary(Font=Dictionary(F1=font))
    note.OC = layer
    note.Name = Name.Fm1
    note.StructParents = 7
    note.LastModified = "D:20240301120000Z"
    page.Resources = Dictionary(Font=Dictionary(F1=font), XObject=Dictionary(Fm1=note))
    page.Contents = pdf.make_stream(
        text_stream(pdf, ["Claim review for Jordan Whitcombe", "Reviewed on time."])
        + b"q 1 0 0 1 72 600 cm /Fm1 Do Q\n")
    pdf.save(os.path.join(HERE, "hidden-note.pdf"), static_id=True)


def annotations():
    pdf = pikepdf.new()
    page = pdf.add_blank_page(page_size=(612, 792))
    font = pdf.make_indirect(standard_font())
    page.Resources = Dictionary(Font=Dictionary(F1=font))
    page.Contents = pdf.make_stream(text_stream(pdf, [
        "SSN 219-09-9999 on file for the claimant.", "Other lines stay as they are."]))
    over = [95, 676, 172, 694]  # the number's box

    def annot(subtype, rect, **entries):
        return pdf.make_indirect(Dictionary(Type=Name.Annot, Subtype=subtype, Rect=rect, P=page.obj,
                                            **entries))

    note = annot(Name.Text, over, Contents="Call about 219-09-9999", Name=Name.Comment)
    popup = annot(Name.Popup, [300, 600, 500, 700], Parent=note)
    note.Popup = popup
    link = annot(Name.Link, over, Border=[0, 0, 0],
                 A=Dictionary(S=Name.URI, URI="https://example.org/lookup?ssn=219-09-9999"))
    stamp = annot(Name.Stamp, over, Name=Name.Confidential, Contents="Stamped 219-09-9999")
    free = annot(Name.FreeText, over, Contents="219-09-9999", DA="/Helv 9 Tf 0 g")
    field = annot(Name.Widget, over, FT=Name.Tx, T="ssn", V="219-09-9999", DA="/Helv 9 Tf 0 g",
                  F=4)
    other = annot(Name.Widget, [72, 300, 272, 320], FT=Name.Tx, T="remark",
                  V="Reviewed by the desk", DA="/Helv 9 Tf 0 g", F=4)
    page.Annots = pdf.make_indirect([note, popup, link, stamp, free, field, other])
    pdf.Root.AcroForm = Dictionary(
        Fields=[field, other], DA="/Helv 0 Tf 0 g",
        DR=Dictionary(Font=Dictionary(Helv=pdf.make_indirect(standard_font()))))
    pdf.save(os.path.join(HERE, "annotations.pdf"), static_id=True)


def form(pdf, content, resources, bbox):
    stream = pdf.make_stream(content)
    stream.Type = Name.XObject
    stream.Subtype = Name.Form
    stream.BBox = bbox
    stream.Resources = resources
    return stream


def shared_resources():
    pdf = pikepdf.new()
    font = pdf.make_indirect(standard_font())
    # The scan: dark bars where its words are, on white.
    width, height = 240, 40
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            ink = 10 <= y < 30 and (x // 6) % 5 != 4
            rows.append(40 if ink else 255)
    scan = pdf.make_stream(bytes(rows))
    scan.Type = Name.XObject
    scan.Subtype = Name.Image
    scan.Width, scan.Height = width, height
    scan.ColorSpace = Name.DeviceGray
    scan.BitsPerComponent = 8
    card = form(pdf, text_stream(pdf, ["Contact Jordan Whitcombe at (415) 555-0142."], x=0, y=40),
                Dictionary(Font=Dictionary(F1=font)), [0, 0, 400, 40])
    plain = form(pdf, text_stream(pdf, ["Nothing to see on this page."], x=0, y=40),
                 Dictionary(Font=Dictionary(F1=font)), [0, 0, 400, 40])
    shared = pdf.make_indirect(Dictionary(Font=Dictionary(F1=font),
                                          XObject=Dictionary(FmA=card, Im1=scan, FmB=plain)))
    first = pdf.add_blank_page(page_size=(612, 792))
    first.Resources = shared
    first.Contents = pdf.make_stream(
        text_stream(pdf, ["Intake record, first page."], y=740)
        + b"q 1 0 0 1 72 650 cm /FmA Do Q\n"
        + b"q 240 0 0 40 72 500 cm /Im1 Do Q\n"
        # The OCR layer over the scan: invisible text.
        + b"BT 3 Tr /F1 14 Tf 76 512 Td (Priya Raman 219-09-9999) Tj ET\n")
    second = pdf.add_blank_page(page_size=(612, 792))
    second.Resources = shared
    second.Contents = pdf.make_stream(text_stream(pdf, ["Second page."], y=740)
                                      + b"q 1 0 0 1 72 650 cm /FmB Do Q\n")
    pdf.save(os.path.join(HERE, "shared-resources.pdf"), static_id=True)


def shared_pattern():
    pdf = pikepdf.new()
    font = pdf.make_indirect(standard_font())
    card = form(pdf, text_stream(pdf, ["Contact Jordan Whitcombe at (415) 555-0142."], x=0, y=40),
                Dictionary(Font=Dictionary(F1=font)), [0, 0, 400, 40])
    cell = pdf.make_stream(b"0.5 0 0 0.5 0 0 cm /FmA Do\n")
    cell.Type = Name.Pattern
    cell.PatternType = 1
    cell.PaintType = 1
    cell.TilingType = 1
    cell.BBox = [0, 0, 200, 20]
    cell.XStep = 200
    cell.YStep = 20
    cell.Resources = Dictionary(XObject=Dictionary(FmA=card))
    shared = pdf.make_indirect(Dictionary(Font=Dictionary(F1=font), XObject=Dictionary(FmA=card),
                                          Pattern=Dictionary(P1=cell)))
    first = pdf.add_blank_page(page_size=(612, 792))
    first.Resources = shared
    first.Contents = pdf.make_stream(text_stream(pdf, ["Intake record, first page."], y=740)
                                     + b"q 1 0 0 1 72 650 cm /FmA Do Q\n")
    second = pdf.add_blank_page(page_size=(612, 792))
    second.Resources = shared
    second.Contents = pdf.make_stream(text_stream(pdf, ["Second page."], y=740)
                                      + b"q 0.5 g 72 600 300 20 re f Q\n")
    pdf.save(os.path.join(HERE, "shared-pattern.pdf"), static_id=True)


def alt_text():
    pdf = pikepdf.new()
    page = pdf.add_blank_page(page_size=(612, 792))
    page.Resources = Dictionary(Font=Dictionary(F1=pdf.make_indirect(standard_font())))
    page.Contents = pdf.make_stream(
        b"BT /F1 12 Tf 72 700 Td (Signed by ) Tj "
        b"/Span <</MCID 0 /E (Lena Vasquez)>> BDC (L. V.) Tj EMC"
        b" ( on the form.) Tj ET\n"
        b"BT /F1 12 Tf 72 670 Td (Witness: ) Tj "
        b"/Span <</Alt (Signature of Tobias Kettering, SSN 219-09-9999)>> BDC ([signature]) Tj "
        b"EMC ( dated in March.) Tj ET\n"
        b"BT /F1 12 Tf 72 640 Td (Nothing else is described here.) Tj ET\n")
    page.StructParents = 0
    root = pdf.make_indirect(Dictionary(Type=Name.StructTreeRoot))
    span = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.Span, P=root, Pg=page.obj,
                                        K=0, E="Lena Vasquez"))
    document = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.Document, P=root,
                                            K=[span]))
    span.P = document
    root.K = document
    root.ParentTree = pdf.make_indirect(Dictionary(Nums=[0, [span]]))
    root.ParentTreeNextKey = 1
    pdf.Root.StructTreeRoot = root
    pdf.Root.MarkInfo = Dictionary(Marked=True)
    pdf.save(os.path.join(HERE, "alt-text.pdf"), static_id=True)


def figure_alt():
    pdf = pikepdf.new()
    page = pdf.add_blank_page(page_size=(612, 792))
    # An 8 x 8 grey photo: a gradient, so that any sample blacked out shows.
    photo = pdf.make_stream(bytes((16 * x + 8 * y) % 256 for y in range(8) for x in range(8)))
    photo.Type = Name.XObject
    photo.Subtype = Name.Image
    photo.Width = 8
    photo.Height = 8
    photo.ColorSpace = Name.DeviceGray
    photo.BitsPerComponent = 8
    chart = Dictionary(Alt="Bar chart prepared by Priya Raman")
    signature = form(pdf, b"/Figure <</Alt (Signature of Tobias Kettering)>> BDC "
                          b"q 80 0 0 30 10 10 cm /Im1 Do Q EMC\n",
                     Dictionary(XObject=Dictionary(Im1=photo)), [0, 0, 100, 50])
    signature.Matrix = [1, 0, 0, 1, 5, 5]
    page.Resources = Dictionary(Font=Dictionary(F1=pdf.make_indirect(standard_font())),
                                XObject=Dictionary(Im1=photo, Fm1=signature),
                                Properties=Dictionary(Chart=pdf.make_indirect(chart)))
    photo_alt = "ID photo of Marisol Vandermeer, SSN 231-54-8796"
    page.Contents = pdf.make_stream(
        text_stream(pdf, ["Applicant photo on file."], y=700)
        + b"/Figure <</MCID 0 /Alt (" + photo_alt.encode() + b")>> BDC "
        b"q 120 0 0 150 72 520 cm /Im1 Do Q EMC\n"
        + text_stream(pdf, ["Badge 219-09-9999"], x=80, y=600, size=10)
        + text_stream(pdf, ["Quarterly figures below."], y=480)
        + b"/Figure /Chart BDC q 0.3 g 300 300 40 120 re f 360 300 40 80 re f "
        b"420 300 40 150 re f Q EMC\n"
        + text_stream(pdf, ["Reviewed by the desk."], y=260)
        + b"/Figure <</MCID 2 /Alt (Company logo)>> BDC q 60 0 0 60 72 150 cm /Im1 Do Q EMC\n"
        + text_stream(pdf, ["Logo shown for reference.", "Values kept on this page"], y=120)
        + b"q 1 0 0 1 300 100 cm /Fm1 Do Q\n")
    page.StructParents = 0
    root = pdf.make_indirect(Dictionary(Type=Name.StructTreeRoot))
    document = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.Document, P=root))
    figures = [pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.Figure, P=document,
                                            Pg=page.obj, K=mcid, Alt=alt))
               for mcid, alt in ((0, photo_alt), (2, "Company logo"))]
    document.K = figures
    root.K = document
    root.ParentTree = pdf.make_indirect(Dictionary(Nums=[0, [figures[0], None, figures[1]]]))
    root.ParentTreeNextKey = 1
    pdf.Root.StructTreeRoot = root
    pdf.Root.MarkInfo = Dictionary(Marked=True)
    pdf.save(os.path.join(HERE, "figure-alt.pdf"), static_id=True)


def cheque(name="cheque.pdf", damaged=False, through_form=False):
    pdf = pikepdf.new()
    page = pdf.add_blank_page(page_size=(612, 792))
    font = pdf.make_indirect(standard_font())
    line = b"BT /F1 4 Tf 1 2 Td (PAYEE Jordan Whitcombe 231-54-8796) Tj ET\n"
    cell = pdf.make_stream(b"/Fm1 Do\n" if through_form else line)
    if damaged:
        cell.write(b"not zlib data", filter=Name.FlateDecode)
    cell.Type = Name.Pattern
    cell.PatternType = 1
    cell.PaintType = 1
    cell.TilingType = 1
    cell.BBox = [0, 0, 100, 8]
    cell.XStep = 100
    cell.YStep = 8
    cell.Matrix = [1, 0, 0, 1, 72, 600]
    cell.Resources = Dictionary(Font=Dictionary(F1=font))
    if through_form:
        cell.Resources = Dictionary(XObject=Dictionary(
            Fm1=form(pdf, line, Dictionary(Font=Dictionary(F1=font)), [0, 0, 100, 8])))
    page.Resources = Dictionary(Font=Dictionary(F1=font), Pattern=Dictionary(P1=cell))
    page.Contents = pdf.make_stream(
        text_stream(pdf, ["Pay to the order of the bearer", "Amount: one thousand two hundred"])
        + b"q /Pattern cs /P1 scn 72 600 300 8 re f Q\n"
        + b"0 G 72 596 300 16 re S\n")
    pdf.save(os.path.join(HERE, name), static_id=True)


def main():
    cheque()
    cheque("damaged-cell.pdf", damaged=True)
    cheque("cell-form.pdf", through_form=True)
    alt_text()
    figure_alt()
    cr_bytes()
    hidden_note()
    annotations()
    shared_resources()
    shared_pattern()


main()
