#!/usr/bin/python3
"""Makes sample.pdf, the document `scripts/run.sh` redacts (run from this folder; needs
reportlab, Pillow and fonts-dejavu-core):

page 1  a letter in Helvetica with a photograph: names, a social security number, phone
        numbers, e-mail addresses, a date and a street address with its city line;
page 2  a table of clients in Times: names, phone numbers, e-mail addresses, numeric dates,
        an employer number and account numbers;
page 3  running text in DejaVu Sans (an embedded TrueType subset): names, a post-office box,
        a suite, a bracketed remark, a company name, written dates.

sample-dictionary.cfs is a redacting dictionary "Sample names" holding the planted names, for
the dictionary markup (copied into a per-user folder by scripts/run.sh and the tests).
"""
import io

from PIL import Image, ImageDraw
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

NAMES = ["Jordan Whitcombe", "Amelia Hartsfield", "Marcus Okonkwo", "Lena Vasquez",
         "Priya Raman", "Tobias Kettering"]


def photo():
    img = Image.new("RGB", (96, 120), (214, 226, 240))
    d = ImageDraw.Draw(img)
    d.ellipse((28, 14, 68, 58), fill=(150, 110, 90))
    d.rectangle((18, 64, 78, 120), fill=(40, 70, 120))
    data = io.BytesIO()
    img.save(data, "PNG")
    data.seek(0)
    return ImageReader(data)


def lines(c, font, size, x, y, texts, leading):
    c.setFont(font, size)
    for text in texts:
        c.drawString(x, y, text)
        y -= leading
    return y


def letter(c):
    c.setFont("Helvetica-Bold", 16)
    c.drawString(72, 720, "Claim review: Northgate Mutual")
    c.drawImage(photo(), 460, 640, width=80, height=100)
    y = lines(c, "Helvetica", 11, 72, 690, [
        "Claimant: Jordan Whitcombe",
        "Social security number: 219-09-9999",
        "Home phone: (415) 555-0142    Mobile: 415.555.0199",
        "E-mail: jordan.whitcombe@example.org",
        "Date of loss: March 14, 2023",
        "Address: 1420 Larkspur Avenue",
        "Springfield, IL 62704",
    ], 18)
    y = lines(c, "Helvetica", 11, 72, y - 12, [
        "Dear reviewer,",
        "the claimant reported water damage to the kitchen and the hall. The adjuster",
        "Amelia Hartsfield visited the house and took photographs of every room. Please",
        "call her at 312-555-0187 or write to amelia.hartsfield@northgate.example.com",
        "before the claim goes to the committee.",
    ], 15)
    lines(c, "Helvetica-Oblique", 10, 72, y - 20, ["Reference NGM-2023-0412 (internal use)"], 12)


def table(c):
    c.setFont("Times-Bold", 14)
    c.drawString(72, 720, "Client list")
    rows = [
        ("Name", "Phone", "E-mail", "Since"),
        ("Marcus Okonkwo", "(646) 555-0110", "m.okonkwo@example.net", "04/22/2019"),
        ("Lena Vasquez", "+44 20 7946 0958", "lena.v@example.co.uk", "2021-11-03"),
        ("Priya Raman", "202-555-0173", "priya.raman@example.com", "12/01/2020"),
    ]
    y = 690
    for row in rows:
        c.setFont("Times-Bold" if row[0] == "Name" else "Times-Roman", 11)
        for x, text in zip((72, 200, 320, 480), row):
            c.drawString(x, y, text)
        c.setLineWidth(0.5)
        c.line(72, y - 5, 540, y - 5)
        y -= 22
    lines(c, "Times-Roman", 11, 72, y - 20, [
        "Employer identification number: 47-1234567",
        "Settlement account: 4821 7730 1956",
        "Escrow account: 5310-2277-8864",
        "The totals below are rounded to whole dollars.",
    ], 16)
    c.setFillColorRGB(0.85, 0.85, 0.85)
    c.rect(72, 420, 200, 60, fill=1, stroke=0)
    c.setFillColorRGB(0, 0, 0)
    c.setFont("Times-Roman", 11)
    c.drawString(80, 445, "Total paid: 18,240")


def notes(c):
    pdfmetrics.registerFont(TTFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    lines(c, "DejaVuSans", 10.5, 72, 720, [
        "Notes of the meeting held on Tuesday, June 6, 2023.",
        "Tobias Kettering of Harbor & Finch Holdings LLC joined by phone.",
        "Send the signed forms to PO Box 7731, Suite 400 of the same building.",
        "The settlement [terms agreed with the claimant] stays sealed until 15 September 2024.",
        "Copies go to Priya Raman and to the archive; nothing else is kept.",
    ], 16)


def main():
    c = canvas.Canvas("sample.pdf", pagesize=(612, 792), invariant=1)
    c.setTitle("Claim review sample")
    c.setAuthor("Quillshade")
    for page in (letter, table, notes):
        page(c)
        c.showPage()
    c.save()
    entries = "".join(f'    "{i}" = cab {{\n      "word2" = text "{name}"\n'
                      f'      "code2" = text "(b)(6)"\n    }}\n' for i, name in enumerate(NAMES))
    with open("sample-dictionary.cfs", "w", encoding="utf-8") as f:
        f.write('QSCAB 1\n# The names planted in sample.pdf (made by make_sample.py).\n'
                '"NumGroups" = int 1\n"Dict0" = cab {\n  "Name" = text "Sample names"\n'
                '  "Desc" = text "The names of the sample document"\n'
                '  "IsEncrypted" = bool false\n  "Entries" = cab {\n' + entries +
                '  }\n  "ExcludeWords" = cab {\n    "NumItems" = int 0\n  }\n}\nEND\n')


main()
