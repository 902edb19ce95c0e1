#!/usr/bin/python3
"""Writes the fixtures of the toolkit's document-properties tests.

properties.pdf (ReportLab, then pikepdf), two pages printing "Properties page 1" and
"Properties page 2"; page 1 has a crop box of 500 x 700 points inside its 612 x 792 media
box and /Rotate 90. Its information dictionary holds a UTF-16 Title "Résumé ☃ 2024", Author,
Subject, Creator, Producer, Keywords and both dates (D:20240102030405Z and
D:20240607080910+02'00'). The catalog has /Perms with a UR3 entry, an XMP packet (dc:title
as an alternative with an x-default and a German item, dc:creator as a sequence of two names,
dc:format as an attribute), an AcroForm with one text field "name" and an XFA entry, and an
"EmbeddedFiles" tree with one file, hello.txt.

restricted.pdf: properties.pdf without an open password, encrypted (AES-256) with the owner
password "owner-pw" and no permission to modify, assemble or print in high resolution.

    /usr/bin/python3 doctoolkit/tests/data/make_properties_pdfs.py
"""
import io
import os

import pikepdf
from pikepdf import Array, Dictionary, Name, String
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))

XMP = """<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" dc:format="application/pdf">
   <dc:title><rdf:Alt>
    <rdf:li xml:lang="de">Lebenslauf</rdf:li>
    <rdf:li xml:lang="x-default">R\u00e9sum\u00e9 XMP</rdf:li>
   </rdf:Alt></dc:title>
   <dc:creator><rdf:Seq><rdf:li>Ann Author</rdf:li><rdf:li>Bob Second</rdf:li></rdf:Seq></dc:creator>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>"""


def base_pdf():
    data = io.BytesIO()
    c = canvas.Canvas(data, pagesize=(612, 792))
    for n in (1, 2):
        c.drawString(72, 700, "Properties page %d" % n)
        c.showPage()
    c.save()
    return pikepdf.open(io.BytesIO(data.getvalue()))


def main():
    pdf = base_pdf()
    page = pdf.pages[0]
    page.obj.CropBox = Array([50, 40, 550, 740])
    page.obj.Rotate = 90
    for key in list(pdf.docinfo.keys()):
        del pdf.docinfo[key]
    pdf.docinfo[Name.Title] = String("R\u00e9sum\u00e9 \u2603 2024")
    pdf.docinfo[Name.Author] = String("Ann Author")
    pdf.docinfo[Name.Subject] = String("Fixture subject")
    pdf.docinfo[Name.Creator] = String("make_properties_pdfs.py")
    pdf.docinfo[Name.Producer] = String("pikepdf")
    pdf.docinfo[Name.Keywords] = String("alpha, beta")
    pdf.docinfo[Name.CreationDate] = String("D:20240102030405Z")
    pdf.docinfo[Name.ModDate] = String("D:20240607080910+02'00'")

    pdf.Root.Perms = Dictionary(UR3=Dictionary(Type=Name.Sig))
    metadata = pdf.make_stream(XMP.encode("utf-8"))
    metadata.Type = Name.Metadata
    metadata.Subtype = Name.XML
    pdf.Root.Metadata = metadata

    widget = pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Widget, FT=Name.Tx, T=String("name"),
        Rect=Array([72, 600, 272, 620]), V=String("value"), P=page.obj))
    page.obj.Annots = Array([widget])
    xfa = pdf.make_stream(b"<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template/></xdp:xdp>")
    pdf.Root.AcroForm = Dictionary(Fields=Array([widget]), XFA=xfa)

    content = b"hello, properties\n"
    embedded = pdf.make_stream(content)
    embedded.Type = Name.EmbeddedFile
    embedded.Params = Dictionary(Size=len(content))
    spec = pdf.make_indirect(Dictionary(
        Type=Name.Filespec, F=String("hello.txt"), UF=String("hello.txt"),
        EF=Dictionary(F=embedded)))
    pdf.Root.Names = Dictionary(EmbeddedFiles=Dictionary(Names=Array([String("hello.txt"), spec])))

    pdf.save(os.path.join(HERE, "properties.pdf"), static_id=True)
    permissions = pikepdf.Permissions(modify_other=False, modify_assembly=False,
                                      print_highres=False)
    pdf.save(os.path.join(HERE, "restricted.pdf"), static_id=True,
             encryption=pikepdf.Encryption(owner="owner-pw", user="", R=6, allow=permissions))


if __name__ == "__main__":
    main()
