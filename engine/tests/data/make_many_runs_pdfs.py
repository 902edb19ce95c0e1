#!/usr/bin/python3
"""Writes the pages of many short text runs (run from this folder; needs reportlab for the
Helvetica widths and qpdf):

many-runs.pdf         one page, one text object: 6,000 runs of two letters in Helvetica 2 pt,
                      each placed by its own text matrix, 200 to a row and 30 rows (as a table
                      or a per-character layout writes them, and as bench/'s runs-80000.pdf
                      does at a larger size), then "219-09-9999 Tessa Marlowe" in 12 pt, one
                      run for each of its characters, each placed where it would stand in one
                      string.
alternating-runs.pdf  one page, one text object: 6,000 runs of two letters in Helvetica 6 pt
                      whose places alternate between the left and the right half of the page
                      (run 0 left, run 1 right, ...), so that an area over one half covers
                      every other run.

The files are hand-written and rewritten by qpdf, which compresses the content and makes the
cross-reference table exact.
"""
import os
import subprocess
import sys
import tempfile

from reportlab.pdfbase.pdfmetrics import stringWidth

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
PLANTED = "219-09-9999 Tessa Marlowe"


def pair(n):
    return LETTERS[n % 62] + LETTERS[(n * 7) % 62]


def many_runs():
    ops = ["BT /F1 2 Tf"]
    n = 0
    for row in range(30):
        for col in range(200):
            ops.append(f"1 0 0 1 {6 + col * 3} {780 - row * 1.9:.1f} Tm ({pair(n)}) Tj")
            n += 1
    ops.append("/F1 12 Tf")
    x = 72.0
    for ch in PLANTED:
        ops.append(f"1 0 0 1 {x:.3f} 600 Tm ({ch}) Tj")
        x += stringWidth(ch, "Helvetica", 12)
    ops.append("ET")
    return "\n".join(ops) + "\n"


def alternating_runs():
    ops = ["BT /F1 6 Tf"]
    n = 0
    for row in range(60):
        for col in range(50):
            for half in (0, 1):
                ops.append(f"1 0 0 1 {10 + half * 300 + col * 5.5:.1f} {760 - row * 12} Tm "
                           f"({pair(n)}) Tj")
                n += 1
    ops.append("ET")
    return "\n".join(ops) + "\n"


def write(name, content):
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R >> >> >>"),
        4: f"<< /Length {len(content)} >>\nstream\n{content}\nendstream",
        5: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    }
    body = "%PDF-1.7\n"
    for number in sorted(objects):
        body += f"{number} 0 obj\n{objects[number]}\nendobj\n"
    body += f"trailer\n<< /Size {max(objects) + 1} /Root 1 0 R >>\n%%EOF\n"
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.NamedTemporaryFile("w", suffix=".pdf", delete=False) as raw:
        raw.write(body)
    try:
        result = subprocess.run(["qpdf", "--compress-streams=y", "--deterministic-id", raw.name,
                                 os.path.join(here, name)], capture_output=True, text=True)
        if result.returncode not in (0, 3):
            sys.exit(result.stderr)
    finally:
        os.unlink(raw.name)


write("many-runs.pdf", many_runs())
write("alternating-runs.pdf", alternating_runs())
