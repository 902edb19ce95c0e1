#!/usr/bin/python3
"""Checks that the marks right after redacted values stay, with PyMuPDF:

  check_marks.py INPUT.pdf OUTPUT.pdf VALUE MARK [VALUE MARK]...

For each pair, the input's characters (each page's, in the order MuPDF reads them, line by
line) must hold VALUE followed at once by MARK (a footnote mark: a raised or lowered digit, or
a superscript or subscript character); that mark's box is taken from the input. On the
output, a character MARK must still be drawn there (its centre inside the input's box grown
by 0.5 pt), while no line holds VALUE any more. Prints "kept: VALUE MARK" for each pair that
passes and "FAIL: ..." for each that does not; exits 1 on a failure, 0 otherwise.
"""
import sys

import fitz


def lines(page):
    """Each line's characters: (text, box) pairs, in MuPDF's order."""
    out = []
    for block in page.get_text("rawdict")["blocks"]:
        for line in block.get("lines", []):
            out.append([(c["c"], fitz.Rect(c["bbox"])) for s in line["spans"] for c in s["chars"]])
    return out


def mark_boxes(doc, value, mark):
    """The boxes of MARK where it follows VALUE, with their page numbers."""
    found = []
    for number, page in enumerate(doc):
        for chars in lines(page):
            text = "".join(c for c, _ in chars)
            at = text.find(value + mark)
            while at >= 0:
                found.append((number, chars[at + len(value)][1]))
                at = text.find(value + mark, at + 1)
    return found


def main():
    inp, out = sys.argv[1:3]
    pairs = sys.argv[3:]
    if not pairs or len(pairs) % 2:
        sys.exit("usage: check_marks.py INPUT OUTPUT VALUE MARK [VALUE MARK]...")
    before, after = fitz.open(inp), fitz.open(out)
    failures = []
    for value, mark in zip(pairs[0::2], pairs[1::2]):
        boxes = mark_boxes(before, value, mark)
        if not boxes:
            failures.append(f"FAIL: the input holds no {value!r} followed by {mark!r}")
            continue
        ok = True
        for number, box in boxes:
            grown = fitz.Rect(box.x0 - 0.5, box.y0 - 0.5, box.x1 + 0.5, box.y1 + 0.5)
            page_lines = lines(after[number])
            if not any(c == mark and grown.contains((r.tl + r.br) / 2)
                       for chars in page_lines for c, r in chars):
                failures.append(f"FAIL: the mark {mark!r} after {value!r} on page "
                                f"{number + 1} is gone")
                ok = False
            if any(value in "".join(c for c, _ in chars) for chars in page_lines):
                failures.append(f"FAIL: {value!r} is still on page {number + 1}")
                ok = False
        if ok:
            print(f"kept: {value} {mark}")
    for line in failures:
        print(line)
    sys.exit(1 if failures else 0)


main()
