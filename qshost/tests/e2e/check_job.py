#!/usr/bin/python3
"""Checks a redacted PDF file against its input with tools independent of the product:

  check_job.py PATTERNS.txt INPUT.pdf OUTPUT.pdf [--marks MARKED.pdf] [--except TEXT]...
               [--keep TEXT]... [--reported TEXT]... [WORD ...]

The texts to be gone are found on the input: every match of the built-in patterns of
PATTERNS.txt (name=expression lines, run with Python's `re` over each line of the text of
`pdftotext` and of MuPDF's `mutool draw -F txt`) and each WORD that either finds. Then, on the
output:
  - `qpdf --check` passes;
  - neither `pdftotext` nor `mutool draw -F txt` finds any of the texts (blanks compared
    loosely), and both still find every text given with --keep (the neighbours that stay);
  - no string of any object and no decoded stream of `qpdf --qdf` holds one (as Latin-1,
    UTF-16BE or UTF-8; a content stream's strings are also joined in their order);
  - every page's content renders as the input's (`pdftoppm`, gray, 50 dpi, annotations
    hidden: the job removes those under an area) outside the texts' boxes
    (PyMuPDF's search on the input, and the redaction marks -- highlights, squares,
    strike-outs, underlines -- of MARKED.pdf, the input as marked up, grown by 4 pt): at most
    0.2% of the pixels differ.
A text given with --except is a known difference between pdftotext's reading and the
product's (the caller says why); it is reported as "excepted: TEXT" and not checked.
A text given with --reported is one the job removes from the pages but only reports where the
file's other texts repeat it (outline titles, names, scripts, annotations): it is checked as
any other on the pages' text, their rendering and every stream but the XMP metadata, while
the strings of objects other than streams may still hold it.
Prints the texts found (one "found: TEXT" line each) and each failure ("LEAK: ..." or
"FAIL: ..."); exits 1 on a failure, 0 otherwise.
"""
import itertools
import os
import re
import subprocess
import sys
import tempfile

import fitz

GROW = 4.0
DPI = 50


def load_patterns(path):
    """The patterns as Python expressions: PCRE's relative back-reference \\g{-1} becomes the
    number of the capturing group before it (each pattern is compiled on its own), and its
    code points \\x{HHHH} Python's \\UHHHHHHHH."""
    out = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#") or "=" not in line:
            continue
        name, expression = line.split("=", 1)
        while r"\g{-1}" in expression:
            at = expression.index(r"\g{-1}")
            groups = len(re.findall(r"(?<!\\)\((?!\?)", expression[:at]))
            expression = expression[:at] + "\\" + str(groups) + expression[at + 6:]
        # PCRE's \x{HHHH} is Python's \UHHHHHHHH.
        expression = re.sub(r"\\x\{([0-9A-Fa-f]+)\}",
                            lambda m: "\\U%08x" % int(m.group(1), 16), expression)
        out[name] = re.compile(expression)
    return out


def run(*args):
    return subprocess.run(args, check=False, capture_output=True)


def page_texts(pdf):
    text = run("pdftotext", "-enc", "UTF-8", pdf, "-").stdout.decode("utf-8", "replace")
    return text.split("\f")


def mupdf_page_texts(pdf):
    """MuPDF's text of each page: mutool draw -F txt separates pages with a form feed."""
    text = run("mutool", "draw", "-q", "-F", "txt", "-o", "-", pdf).stdout
    text = text.decode("utf-8", "replace")
    return text.split("\f")


def squash(text):
    return re.sub(r"\s+", "", text)


def pdf_strings(data):
    """The literal and hexadecimal strings of PDF source."""
    out, i, n = [], 0, len(data)
    while i < n:
        c = data[i]
        if c == 0x25:
            while i < n and data[i] not in (10, 13):
                i += 1
        elif c == 0x28:
            depth, i, s = 1, i + 1, bytearray()
            while i < n and depth:
                b = data[i]
                if b == 0x5C and i + 1 < n:
                    i += 1
                    e = data[i]
                    table = {0x6E: 10, 0x72: 13, 0x74: 9, 0x62: 8, 0x66: 12}
                    if e in table:
                        s.append(table[e])
                    elif 0x30 <= e <= 0x37:
                        digits = bytes([e])
                        while len(digits) < 3 and i + 1 < n and 0x30 <= data[i + 1] <= 0x37:
                            i += 1
                            digits += bytes([data[i]])
                        s.append(int(digits, 8) & 0xFF)
                    elif e not in (10, 13):
                        s.append(e)
                else:
                    depth += b == 0x28
                    depth -= b == 0x29
                    if depth:
                        s.append(b)
                i += 1
            out.append(bytes(s))
            continue
        elif c == 0x3C and i + 1 < n and data[i + 1] != 0x3C:
            j = data.find(b">", i)
            if j < 0:
                break
            digits = re.sub(rb"[^0-9A-Fa-f]", b"", data[i + 1:j])
            out.append(bytes.fromhex((digits + b"0" * (len(digits) % 2)).decode()))
            i = j
        elif c == 0x3C:
            i += 1
        i += 1
    return out


def forms(text):
    out = [text.encode("utf-8"), text.encode("utf-16-be")]
    try:
        out.append(text.encode("latin-1"))
    except UnicodeEncodeError:
        pass
    return out


def file_leaks(pdf, texts, work, reported=()):
    qdf = os.path.join(work, "out.qdf")
    run("qpdf", "--qdf", "--object-streams=disable", "--decode-level=all", pdf, qdf)
    data = open(qdf, "rb").read()
    leaks = []
    for m in re.finditer(rb"\n(\d+) 0 obj\n(.*?)\nendobj", data, re.S):
        number, body = m.group(1).decode(), m.group(2)
        head, _, stream = body.partition(b"\nstream\n")
        binary = stream and re.search(
            rb"/Subtype\s*/(Image|Type1C|CIDFontType0C|OpenType)|/Length[123]\b", head)
        strings = pdf_strings(head) + ([] if binary else pdf_strings(stream))
        joined = b"".join(strings)
        drawn = pdf_strings(stream) if stream and not binary else []
        metadata = re.search(rb"/Type\s*/Metadata\b", head)
        for text in texts:
            needles = forms(text)
            if text in reported:
                # Only what the pages draw: the streams' strings and data, but the metadata.
                if metadata:
                    continue
                if any(nd in s for nd in needles for s in drawn) or \
                        needles[0] in b"".join(drawn) or \
                        (stream and any(nd in stream for nd in needles)):
                    leaks.append(f"object {number}: the stream holds {text!r}")
                continue
            if any(nd in s for nd in needles for s in strings) or needles[0] in joined:
                leaks.append(f"object {number}: a string holds {text!r}")
            elif stream and any(nd in stream for nd in needles):
                leaks.append(f"object {number}: the stream holds {text!r}")
    return leaks


def render(pdf, prefix):
    run("pdftoppm", "-r", str(DPI), "-gray", "-hide-annotations", pdf, prefix)
    folder = os.path.dirname(prefix)
    names = sorted(f for f in os.listdir(folder)
                   if f.startswith(os.path.basename(prefix) + "-") and f.endswith(".pgm"))
    return [os.path.join(folder, f) for f in names]


def read_pgm(path):
    from PIL import Image
    image = Image.open(path).convert("L")
    return image.width, image.height, image.tobytes()


def render_failures(inp, out, boxes, work):
    failures = []
    before, after = render(inp, os.path.join(work, "in")), render(out, os.path.join(work, "out"))
    if len(before) != len(after):
        return [f"{len(before)} pages before, {len(after)} after"]
    doc = fitz.open(inp)
    for number, (a, b) in enumerate(zip(before, after)):
        page = doc[number]
        wa, ha, pa = read_pgm(a)
        wb, hb, pb = read_pgm(b)
        if (wa, ha) != (wb, hb):
            failures.append(f"page {number + 1}: size {wa}x{ha} became {wb}x{hb}")
            continue
        scale = DPI / 72.0
        # Boxes in the pixels of the rendered (cropped, rotated) page.
        rects = []
        for r in boxes.get(number, []):
            r = fitz.Rect(r) * page.rotation_matrix
            r = fitz.Rect(r.x0 - GROW, r.y0 - GROW, r.x1 + GROW, r.y1 + GROW) * scale
            rects.append((int(r.x0) - 1, int(r.y0) - 1, int(r.x1) + 2, int(r.y1) + 2))
        differ = 0
        for y in range(ha):
            row = y * wa
            for x in range(wa):
                if abs(pa[row + x] - pb[row + x]) > 48 and not any(
                        x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in rects):
                    differ += 1
        if differ > 0.002 * wa * ha:
            failures.append(f"page {number + 1}: {differ} pixels differ outside the areas")
    return failures


MARK_KINDS = {"Highlight", "Square", "StrikeOut", "Underline"}


def mark_boxes(marked, boxes):
    """Adds the Rect of each redaction mark of `marked` (read from the objects, in page space)."""
    doc = fitz.open(marked)
    pages = list(doc)  # referenced while their annotations are read
    for number, page in enumerate(pages):
        for xref in page.annot_xrefs():
            xref = xref[0]
            if xref <= 0:  # a direct annotation (no object of its own): not a mark we made
                continue
            if doc.xref_get_key(xref, "Subtype")[1].lstrip("/") not in MARK_KINDS:
                continue
            kind, value = doc.xref_get_key(xref, "Rect")
            if kind != "array":
                continue
            x0, y0, x1, y1 = (float(v) for v in value.strip("[]").split())
            rect = fitz.Rect(min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1))
            boxes.setdefault(number, []).append(rect * page.transformation_matrix)


def main():
    patterns_file, inp, out = sys.argv[1:4]
    args, words, excepted, marked, kept, reported = sys.argv[4:], [], set(), None, [], set()
    while args:
        arg = args.pop(0)
        if arg == "--marks":
            marked = args.pop(0)
        elif arg == "--except":
            excepted.add(args.pop(0))
        elif arg == "--keep":
            kept.append(args.pop(0))
        elif arg == "--reported":
            words.append(args.pop(0))
            reported.add(words[-1])
        else:
            words.append(arg)
    patterns = load_patterns(patterns_file)
    per_page = []
    for poppler, mupdf in itertools.zip_longest(page_texts(inp), mupdf_page_texts(inp),
                                                fillvalue=""):
        found = set()
        for line in poppler.split("\n") + mupdf.split("\n"):
            for expression in patterns.values():
                found.update(m.group(0) for m in expression.finditer(line) if m.group(0).strip())
            found.update(w for w in words if w in line)
        per_page.append(found)
    texts = sorted(set().union(*per_page) - excepted)
    for text in texts:
        print(f"found: {text}")
    for text in sorted(excepted & set().union(*per_page)):
        print(f"excepted: {text}")
    failures = []
    check = run("qpdf", "--check", out)
    if check.returncode != 0:
        failures.append("FAIL: qpdf --check: " + check.stdout.decode(errors="replace")[-400:])
    for tool, read in (("pdftotext", page_texts), ("mutool", mupdf_page_texts)):
        out_text = squash("".join(read(out)))
        failures += [f"LEAK: {tool} finds {t!r}" for t in texts if squash(t) in out_text]
        failures += [f"FAIL: {tool} no longer finds {t!r}" for t in kept
                     if squash(t) not in out_text]
    doc = fitz.open(inp)
    boxes = {}
    for number, found in enumerate(per_page[:len(doc)]):
        page = doc[number]
        for text in found:
            boxes.setdefault(number, []).extend(page.search_for(text))
    if marked:
        mark_boxes(marked, boxes)
    with tempfile.TemporaryDirectory() as work:
        failures += ["LEAK: " + leak for leak in file_leaks(out, texts, work, reported)]
        failures += ["FAIL: " + f for f in render_failures(inp, out, boxes, work)]
    for line in failures:
        print(line)
    sys.exit(1 if failures else 0)


main()
