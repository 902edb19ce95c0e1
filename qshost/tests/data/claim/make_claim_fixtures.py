#!/usr/bin/python3
"""Makes the fixtures of what a redacted file and its log keep of the document (run from
this folder):

  claim.pdf            two pages naming a claimant (Jordan Whitcombe), a reviewer (Amelia
                       Hartsfield) and two numbers (219-09-9999, 47-1234567); its document
                       information holds the six named entries, the dates, /Trapped and the
                       document's own keys: /Claimant (text), /ClaimantName (a name) and
                       /Aliases (an array of texts); its XMP packet repeats them, with
                       pdfx:Claimant (as other software mirrors own keys) and a property of a
                       namespace of its own (claim:CaseOwner)
  claim-encrypted.pdf  the same, encrypted: user password "user-secret", owner password
                       "owner-secret"
  show_metadata.py     (beside this script) prints a file's document information and XMP
"""
import os

import pikepdf
from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))

XMP = """<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:pdf="http://ns.adobe.com/pdf/1.3/" xmlns:xmp="http://ns.adobe.com/xap/1.0/"
 xmlns:pdfx="http://ns.adobe.com/pdfx/1.3/" xmlns:claim="http://example.org/ns/claim/1.0/">
<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Claim of Jordan Whitcombe</rdf:li></rdf:Alt></dc:title>
<dc:creator><rdf:Seq><rdf:li>Amelia Hartsfield</rdf:li></rdf:Seq></dc:creator>
<dc:description><rdf:Alt><rdf:li xml:lang="x-default">Review of 219-09-9999</rdf:li></rdf:Alt></dc:description>
<pdf:Keywords>Whitcombe, claim</pdf:Keywords>
<pdf:Producer>Claims office</pdf:Producer>
<xmp:CreatorTool>Claims office</xmp:CreatorTool>
<xmp:CreateDate>2020-01-02T03:04:05Z</xmp:CreateDate>
<pdfx:Claimant>Jordan Whitcombe 219-09-9999</pdfx:Claimant>
<claim:CaseOwner>Amelia Hartsfield</claim:CaseOwner>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>"""


def pages(path):
    c = canvas.Canvas(path, pagesize=letter, invariant=1)
    for lines in (["Claimant Jordan Whitcombe", "SSN 219-09-9999 on file"],
                  ["Employer EIN 47-1234567", "Reviewer Amelia Hartsfield"]):
        y = 720
        for line in lines:
            c.setFont("Helvetica", 12)
            c.drawString(72, y, line)
            y -= 30
        c.showPage()
    c.save()


def main():
    plain = os.path.join(HERE, "claim.pdf")
    pages(plain)
    with pikepdf.open(plain, allow_overwriting_input=True) as pdf:
        info = pdf.trailer.Info = pdf.make_indirect(pikepdf.Dictionary())
        info.Title = "Claim of Jordan Whitcombe"
        info.Subject = "Review of 219-09-9999"
        info.Author = "Amelia Hartsfield"
        info.Keywords = "Whitcombe, claim"
        info.Creator = "Claims office"
        info.Producer = "Claims office"
        info.CreationDate = "D:20200102030405Z"
        info.ModDate = "D:20200102030405Z"
        info.Trapped = pikepdf.Name("/False")
        info.Claimant = "Jordan Whitcombe 219-09-9999"
        info.ClaimantName = pikepdf.Name("/Jordan Whitcombe")
        info.Aliases = pikepdf.Array(["J. Whitcombe"])
        pdf.Root.Metadata = pdf.make_stream(XMP.encode("utf-8"), Type=pikepdf.Name.Metadata,
                                            Subtype=pikepdf.Name.XML)
        pdf.save(plain, static_id=True, fix_metadata_version=False)
        pdf.save(os.path.join(HERE, "claim-encrypted.pdf"), fix_metadata_version=False,
                 encryption=pikepdf.Encryption(owner="owner-secret", user="user-secret"))


if __name__ == "__main__":
    main()
