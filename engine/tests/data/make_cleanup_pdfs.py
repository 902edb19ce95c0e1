#!/usr/bin/env python3
"""Writes the fixtures of the clean-up passes, each a small hand-made file that qpdf rewrites
so its cross-reference table is exact.

cleanup-annots.pdf: page 1 holds one annotation of every kind the removal tells apart -
highlight, strike-out, underline and square (each with a pop-up), free text, a widget of the
text field "who", movie, sound, screen - and kinds that always go: a note with its pop-up, a
link, ink, a stamp, a file attachment. Page 2: a highlight with its pop-up and a link.
Page 3: no annotations.
attachments.pdf: embedded files reached every way: two entries of the EmbeddedFiles name
tree (one in a kid node), the catalog's /AF, the page's /AF, the /AF of a square that
stays, and a file-attachment annotation with a pop-up on page 2. Every file's data holds
"EMBEDDED-PAYLOAD-<n>".
form.pdf: a text field "name" filled with "Jane Fielding" and no appearance, and a text
field "city" filled with "Ostrava" with an appearance.
words.pdf: two pages of Helvetica text: "Alpha Beta" over "Gamma" on page 1, "Delta Epsilon
Zeta" on page 2.
pages-2.pdf and pages-7.pdf: blank pages, to save and apply templates."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
FONT = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data.encode('latin-1'))} >>\nstream\n{data}\nendstream"


def write(name, objects):
    size = max(objects) + 1
    body = "%PDF-1.7\n"
    for number in range(1, size):
        body += f"{number} 0 obj\n{objects.get(number, 'null')}\nendobj\n"
    body += f"trailer\n<< /Size {size} /Root 1 0 R >>\n%%EOF\n"
    with tempfile.NamedTemporaryFile("wb", suffix=".pdf", delete=False) as raw:
        raw.write(body.encode("latin-1"))
    try:
        result = subprocess.run(["qpdf", "--object-streams=disable", raw.name,
                                 os.path.join(here, name)], capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


def page(number, annots, contents=None, extra=""):
    refs = " ".join(f"{n} 0 R" for n in annots)
    text = f" /Contents {contents} 0 R" if contents else ""
    return (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]{text}"
            f" /Resources << /Font << /F1 4 0 R >> >> /Annots [{refs}]{extra} >>")


def annot(subtype, rect, extra=""):
    return f"<< /Type /Annot /Subtype /{subtype} /Rect [{rect}]{extra} >>"


# ---- cleanup-annots.pdf ----
o = {1: "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
     2: "<< /Type /Pages /Kids [10 0 R 40 0 R 50 0 R] /Count 3 >>",
     3: "<< /Fields [20 0 R] /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 4 0 R >> >> >>",
     4: FONT,
     5: stream("/Type /EmbeddedFile", "EMBEDDED-PAYLOAD-A"),
     6: "<< /Type /Filespec /F (a.txt) /EF << /F 5 0 R >> >>"}
quad = " /QuadPoints [100 700 200 700 100 680 200 680]"
kinds = [  # number, subtype, pop-up number
    (11, "Highlight", 12), (13, "StrikeOut", 14), (15, "Underline", 16), (17, "Square", 18),
    (19, "FreeText", None), (20, "Widget", None), (21, "Movie", None), (22, "Sound", None),
    (23, "Screen", None), (24, "Text", 25), (26, "Link", None), (27, "Ink", None),
    (28, "Stamp", None), (29, "FileAttachment", None)]
page1 = []
for number, subtype, popup in kinds:
    extra = quad if subtype in ("Highlight", "StrikeOut", "Underline") else ""
    if popup:
        extra += f" /Popup {popup} 0 R"
        o[popup] = annot("Popup", "300 600 400 650", f" /Parent {number} 0 R")
    if subtype == "Widget":
        extra += " /FT /Tx /T (who) /V (x)"
    if subtype == "FileAttachment":
        extra += " /FS 6 0 R"
    if subtype == "Ink":
        extra += " /InkList [[10 10 20 20]]"
    if subtype == "Link":
        extra += " /A << /S /URI /URI (https://example.com/) >>"
    o[number] = annot(subtype, "100 680 200 700", extra)
    page1 += [number] + ([popup] if popup else [])
o[10] = page(1, page1)
o[41] = annot("Highlight", "100 680 200 700", quad + " /Popup 42 0 R")
o[42] = annot("Popup", "300 600 400 650", " /Parent 41 0 R")
o[43] = annot("Link", "100 600 200 620", " /A << /S /URI /URI (https://example.com/) >>")
o[40] = page(2, [41, 42, 43])
o[50] = page(3, [])
write("cleanup-annots.pdf", o)

# ---- attachments.pdf ----
o = {1: ("<< /Type /Catalog /Pages 2 0 R /AF [22 0 R]"
         " /Names << /EmbeddedFiles 30 0 R >> >>"),
     2: "<< /Type /Pages /Kids [10 0 R 40 0 R] /Count 2 >>",
     4: FONT}
for n in range(1, 7):
    o[10 + n] = stream("/Type /EmbeddedFile", f"EMBEDDED-PAYLOAD-{n}")
    o[20 + n] = (f"<< /Type /Filespec /F (file{n}.txt) /UF (file{n}.txt)"
                 f" /AFRelationship /Data /EF << /F {10 + n} 0 R >> >>")
o[30] = "<< /Kids [31 0 R] >>"
o[31] = "<< /Limits [(file1.txt) (file2.txt)] /Names [(file1.txt) 21 0 R (file2.txt) 25 0 R] >>"
o[10] = page(1, [50], extra=" /AF [23 0 R]")
o[50] = annot("Square", "100 100 200 200", " /C [1 0 0] /AF [24 0 R]")
o[40] = page(2, [51, 52])
o[51] = annot("FileAttachment", "100 600 120 620", " /FS 26 0 R /Popup 52 0 R")
o[52] = annot("Popup", "300 600 400 650", " /Parent 51 0 R")
write("attachments.pdf", o)

# ---- form.pdf ----
o = {1: "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
     2: "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
     3: "<< /Fields [20 0 R 21 0 R] /DA (/Helv 12 Tf 0 g) /DR << /Font << /Helv 4 0 R >> >> >>",
     4: FONT,
     5: stream("/Type /XObject /Subtype /Form /BBox [0 0 200 20] /Resources << /Font << /Helv 4 0 R >> >>",
               "/Tx BMC BT /Helv 12 Tf 2 5 Td (Ostrava) Tj ET EMC"),
     6: stream("", "BT /F1 12 Tf 72 720 Td (Applicant form) Tj ET"),
     10: page(1, [20, 21], contents=6),
     20: annot("Widget", "72 600 300 620", " /FT /Tx /T (name) /V (Jane Fielding) /DA (/Helv 12 Tf 0 g) /P 10 0 R /F 4"),
     21: annot("Widget", "72 500 272 520", " /FT /Tx /T (city) /V (Ostrava) /AP << /N 5 0 R >> /P 10 0 R /F 4")}
write("form.pdf", o)

# ---- words.pdf ----
o = {1: "<< /Type /Catalog /Pages 2 0 R >>",
     2: "<< /Type /Pages /Kids [10 0 R 40 0 R] /Count 2 >>",
     4: FONT,
     5: stream("", "BT /F1 12 Tf 72 720 Td (Alpha Beta) Tj 0 -20 Td (Gamma) Tj ET"),
     6: stream("", "BT /F1 12 Tf 72 720 Td (Delta Epsilon Zeta) Tj ET"),
     10: page(1, [], contents=5),
     40: page(2, [], contents=6)}
write("words.pdf", o)

# ---- pages-2.pdf, pages-7.pdf ----
for count in (2, 7):
    o = {1: "<< /Type /Catalog /Pages 2 0 R >>",
         2: "<< /Type /Pages /Kids [" + " ".join(f"{10 + i} 0 R" for i in range(count)) +
            f"] /Count {count} >>",
         4: FONT}
    for i in range(count):
        o[10 + i] = page(i + 1, [])
    write(f"pages-{count}.pdf", o)
