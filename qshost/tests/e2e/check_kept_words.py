#!/usr/bin/python3
"""Checks that a redaction left the words it did not cover as they were:

  check_kept_words.py INPUT.pdf MARKED.pdf OUTPUT.pdf

The words of every page of INPUT and OUTPUT are read by `pdftotext -bbox` and by MuPDF
(PyMuPDF's words). A word of the input that no redaction mark of MARKED.pdf (the input as
marked up: highlights, squares, strike-outs, underlines, redaction annotations) lies over is a
kept word: each reader must read it on the output too, the same text in the same box (to
0.05 pt). Prints, for each reader, how many words were kept and each kept word that reads
otherwise or is gone ("CHANGED: pdftotext page 1: 'confirmed' at (120.1, 64.3) reads 'con
rmed'"); exits 1 when there is one. Pages are compared in each reader's own coordinates, so
the marks (in the page's default space) are placed on unrotated pages only: a rotated page
is a failure.
"""
import re
import subprocess
import sys

import fitz

TOLERANCE = 0.05
MARK_KINDS = {"Highlight", "Square", "StrikeOut", "Underline", "Redact"}
WORD = re.compile(r'<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" '
                  r'yMax="([-0-9.]+)">([^<]*)</word>')


def poppler_words(pdf):
    """Each page's words, (text, (x0, y0, x1, y1)), y growing downwards from the page top."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, check=False)
    pages = []
    for page in out.stdout.decode("utf-8", "replace").split("<page ")[1:]:
        pages.append([(m.group(5), tuple(float(m.group(i)) for i in range(1, 5)))
                      for m in WORD.finditer(page)])
    return pages


def mupdf_words(pdf):
    doc = fitz.open(pdf)
    return [[(w[4], tuple(w[:4])) for w in page.get_text("words")] for page in doc]


def mark_rects(marked):
    """Each page's mark rectangles, in the coordinates of an unrotated page's top-left."""
    doc = fitz.open(marked)
    pages = []
    for page in doc:
        if page.rotation:
            sys.exit(f"FAIL: page {page.number + 1} is rotated; compare it otherwise")
        rects = []
        for xref, _, _ in page.annot_xrefs():
            if xref <= 0 or doc.xref_get_key(xref, "Subtype")[1].lstrip("/") not in MARK_KINDS:
                continue
            kind, value = doc.xref_get_key(xref, "Rect")
            if kind != "array":
                continue
            x0, y0, x1, y1 = (float(v) for v in value.strip("[]").split())
            rect = fitz.Rect(min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1))
            rects.append(rect * page.transformation_matrix)
        pages.append(rects)
    return pages


def covered(box, rects):
    """Whether a mark lies over the word: across some of its width and over most of its
    height (the boxes of neighbouring lines may overlap a little where the leading is tight)."""
    x0, y0, x1, y1 = box
    return any(min(x1, r.x1) - max(x0, r.x0) > 0.01 and
               min(y1, r.y1) - max(y0, r.y0) > 0.5 * min(y1 - y0, r.y1 - r.y0) for r in rects)


def same_box(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def main():
    inp, marked, out = sys.argv[1:4]
    marks = mark_rects(marked)
    failures = []
    for reader, read in (("pdftotext", poppler_words), ("mupdf", mupdf_words)):
        before, after = read(inp), read(out)
        if len(before) != len(after):
            failures.append(f"FAIL: {reader} reads {len(before)} pages before, {len(after)} after")
            continue
        kept = 0
        for number, (was, now) in enumerate(zip(before, after)):
            rects = marks[number] if number < len(marks) else []
            for text, box in was:
                if covered(box, rects):
                    continue
                kept += 1
                if any(t == text and same_box(b, box) for t, b in now):
                    continue
                near = [t for t, b in now if covered(box, [fitz.Rect(b)])]
                failures.append(f"CHANGED: {reader} page {number + 1}: {text!r} at "
                                f"({box[0]:.1f}, {box[1]:.1f}) reads {' '.join(near)!r}")
        print(f"{reader}: {kept} kept words")
    for line in failures:
        print(line)
    sys.exit(1 if failures else 0)


main()
