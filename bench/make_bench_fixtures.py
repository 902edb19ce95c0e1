#!/usr/bin/python3
"""Writes the documents that bench/compare_rewrite.py measures, with reportlab.

    /usr/bin/python3 bench/make_bench_fixtures.py OUT_DIR

text-200.pdf      200 pages of running text: a text object a page, 64 lines of Helvetica and
                  Times with word spacing, character spacing and kerned TJ arrays, compressed
                  page streams, as a word processor writes a long report.
runs-80000.pdf    one page of 80,000 short text runs (two characters each, placed one by one
                  with their own text matrix inside one text object), as a table-heavy or
                  per-character layout writes them.
text-200-type1-encoded.pdf
                  text-200.pdf's text set in embedded Type 1 programs (Latin Modern, from
                  Debian's lmodern), each font with /Encoding /WinAnsiEncoding: the
                  dictionaries settle every glyph, the programs need not be read.
text-200-type1-builtin.pdf
                  the same file without the fonts' /Encoding: their glyphs follow the
                  programs' built-in encodings, which the host reads from the programs
                  (bench/compare_fonts.py measures what that costs).

The system Python (/usr/bin/python3) has the Debian package python3-reportlab.
"""
import os
import random
import re
import subprocess
import sys
import tempfile

from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

WORDS = (
    "the quick brown fox jumps over lazy dog redaction review document content page "
    "stream font glyph matrix state clip path image form marked sequence text object "
    "operator resource dictionary array number string name width kerning spacing"
).split()


def text_200(path, faces=("Helvetica-Bold", "Times-Roman", "Helvetica")):
    heading, serif, sans = faces
    rng = random.Random(200)
    c = canvas.Canvas(path, pagesize=letter, pageCompression=1)
    for page in range(200):
        c.setFont(heading, 14)
        c.drawString(56, 740, "Section %d: findings and remarks" % (page + 1))
        t = c.beginText(56, 716)
        t.setLeading(10.8)
        for line in range(64):
            face = serif if (line // 8) % 2 else sans
            t.setFont(face, 9)
            t.setWordSpace(0.4 if line % 3 == 0 else 0)
            t.setCharSpace(0.1 if line % 5 == 0 else 0)
            words = [rng.choice(WORDS) for _ in range(14)]
            t.textLine(" ".join(words))
        c.drawText(t)
        c.drawString(300, 30, str(page + 1))
        c.showPage()
    c.save()


def runs_grid(path, rows=400):
    """One page of `rows` rows of 200 runs (runs-80000.pdf: 400 rows)."""
    c = canvas.Canvas(path, pagesize=letter, pageCompression=1)
    t = c.beginText()
    t.setFont("Helvetica", 2)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    step = min(1.9, 760.0 / rows)  # more rows than 400 lie closer, on the page all the same
    n = 0
    for row in range(rows):
        for col in range(200):
            t.setTextOrigin(6 + col * 3, 780 - row * step)
            t.textOut(letters[n % 62] + letters[(n * 7) % 62])
            n += 1
    c.drawText(t)
    c.showPage()
    c.save()


LM = "/usr/share/texmf/fonts"


def text_200_type1(encoded, builtin):
    from reportlab.pdfbase import pdfmetrics
    names = ("lmbx10", "lmr10", "lmss10")
    for name in names:
        face = pdfmetrics.EmbeddedType1Face("%s/afm/public/lm/%s.afm" % (LM, name),
                                            "%s/type1/public/lm/%s.pfb" % (LM, name))
        pdfmetrics.registerTypeFace(face)
        pdfmetrics.registerFont(pdfmetrics.Font(name, face.name, "WinAnsiEncoding"))
    # Both files from the same objects through qpdf, the second without /Encoding (qpdf's
    # QDF form edited as text, fix-qdf mending the offsets).
    with tempfile.TemporaryDirectory() as work:
        made = os.path.join(work, "made.pdf")
        text_200(made, names)
        qdf = os.path.join(work, "in.qdf")
        subprocess.run(["qpdf", "--qdf", "--object-streams=disable", made, qdf], check=True)
        subprocess.run(["qpdf", "--compress-streams=y", qdf, encoded], check=True)
        with open(qdf, "rb") as f:
            data = re.sub(rb"\n  /Encoding /WinAnsiEncoding", b"", f.read())
        fixed = subprocess.run(["fix-qdf"], input=data, capture_output=True, check=True).stdout
        with open(qdf, "wb") as f:
            f.write(fixed)
        subprocess.run(["qpdf", "--compress-streams=y", qdf, builtin], check=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    text_200(os.path.join(out, "text-200.pdf"))
    runs_grid(os.path.join(out, "runs-80000.pdf"))
    text_200_type1(os.path.join(out, "text-200-type1-encoded.pdf"),
                   os.path.join(out, "text-200-type1-builtin.pdf"))


if __name__ == "__main__":
    main()
