#!/usr/bin/env python3
"""Writes reachable.pdf: what a redaction replaces or removes, reachable from elsewhere.

Both pages inherit their resources from the page tree: the image "Im1" (samples
KeepImageSampleA) and the form "Fx" (the word Formword) are drawn on both pages, the image
"Im2" (samples SecretImageBytes) only on page 1. On page 1 the square mark "b(6)" covers
the two images, the form, the widget of the field "secretfield" (value FieldSecretValue,
in /AcroForm /Fields and /CO and in the structure tree through /OBJR) and a file
attachment (its file AttachedSecretText is named by the page's and the catalog's /AF and
the annotation by the structure tree). Page 1 also has a thumbnail (ThumbnailSecret) and
application data (AppDataSecret). Page 2 has no mark: it keeps everything it draws.
reachable-unread.pdf is the same but for page 2's content stream, which has a filter no
reader knows.
qpdf rewrites the hand-made file so its cross-reference table is exact."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "reachable.pdf")


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data.encode('latin-1'))} >>\nstream\n{data}\nendstream"


def image(samples):
    return stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray"
                  " /BitsPerComponent 8", samples)


objects = {
    1: ("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R /StructTreeRoot 60 0 R"
        " /MarkInfo << /Marked true >> /AF [72 0 R] >>"),
    2: ("<< /Type /Pages /Kids [10 0 R 20 0 R] /Count 2 /Resources << /Font << /F1 4 0 R >>"
        " /XObject << /Im1 5 0 R /Im2 6 0 R /Fx 7 0 R >> >> >>"),
    3: "<< /Fields [12 0 R] /CO [12 0 R] /DA (/Helv 10 Tf 0 g) >>",
    4: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    5: image("KeepImageSampleA"),
    6: image("SecretImageBytes"),
    7: stream("/Type /XObject /Subtype /Form /BBox [0 0 200 20]"
              " /Resources << /Font << /F1 4 0 R >> >>",
              "BT /F1 12 Tf 2 5 Td (Formword) Tj ET"),
    8: stream("", "q 40 0 0 40 72 700 cm /Im1 Do Q q 40 0 0 40 150 700 cm /Im2 Do Q\n"
                  "q 1 0 0 1 72 600 cm /Fx Do Q\n"
                  "BT /F1 12 Tf 72 500 Td (Visible words here) Tj ET"),
    9: stream("", "q 40 0 0 40 72 700 cm /Im1 Do Q q 1 0 0 1 72 600 cm /Fx Do Q\n"
                  "BT /F1 12 Tf 72 500 Td (Second page words) Tj ET"),
    10: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R"
         " /Annots [12 0 R 13 0 R 14 0 R] /Thumb 11 0 R /StructParents 0 /AF [72 0 R]"
         " /PieceInfo << /Quill << /LastModified (D:20200101000000) /Private (AppDataSecret) >> >> >>"),
    11: stream("/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8",
               "ThumbnailSecret!"),
    12: ("<< /Type /Annot /Subtype /Widget /FT /Tx /T (secretfield) /V (FieldSecretValue)"
         " /Rect [200 620 290 640] /P 10 0 R /StructParent 1 >>"),
    13: ("<< /Type /Annot /Subtype /FileAttachment /Rect [250 700 270 720] /FS 72 0 R"
         " /Contents (attachment) /P 10 0 R /StructParent 2 >>"),
    14: "<< /Type /Annot /Subtype /Square /Rect [60 590 300 760] /C [1 0 0] /Contents (b\\(6\\)) >>",
    20: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R >>"),
    60: ("<< /Type /StructTreeRoot /K [61 0 R 62 0 R]"
         " /ParentTree << /Nums [1 61 0 R 2 62 0 R] >> /ParentTreeNextKey 3 >>"),
    61: "<< /Type /StructElem /S /Form /P 60 0 R /K << /Type /OBJR /Obj 12 0 R /Pg 10 0 R >> >>",
    62: ("<< /Type /StructElem /S /Annot /P 60 0 R /Pg 10 0 R /AF [72 0 R]"
         " /K [<< /Type /OBJR /Obj 13 0 R >>] >>"),
    72: ("<< /Type /Filespec /F (a.txt) /UF (a.txt) /AFRelationship /Supplement"
         " /EF << /F 73 0 R >> >>"),
    73: stream("/Type /EmbeddedFile", "AttachedSecretText"),
}



def write(objects, out):
    size = max(objects) + 1
    body = "%PDF-1.7\n"
    for number in range(1, size):
        text = objects.get(number, "null")
        body += f"{number} 0 obj\n{text}\nendobj\n"
    body += f"trailer\n<< /Size {size} /Root 1 0 R >>\n%%EOF\n"
    with tempfile.NamedTemporaryFile("wb", suffix=".pdf", delete=False) as raw:
        raw.write(body.encode("latin-1"))
    try:
        result = subprocess.run(["qpdf", "--object-streams=disable", raw.name, out],
                                capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


write(objects, out)
unread = dict(objects)
unread[9] = stream("/Filter /UnknownDecode", "q 40 0 0 40 72 700 cm /Im1 Do Q")
write(unread, os.path.join(here, "reachable-unread.pdf"))
