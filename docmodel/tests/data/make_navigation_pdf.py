#!/usr/bin/env python3
"""Writes navigation.pdf: ten pages with page labels (i to iv, then 1 to 6), a nested outline
whose items lead to pages through GoTo actions, /Dest entries and a named destination, a
/Dests name tree, an interactive form with nested fields, an information dictionary and a
known file identifier. Python 3 standard library only; run it in this folder."""

import os

PAGES = 10
objects = {}  # object number -> body text


def ref(n):
    return f"{n} 0 R"


def pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


CATALOG, PAGES_NODE, OUTLINES, INFO, FONT = 1, 2, 3, 4, 5
first_page = 10
page_nums = [first_page + 2 * i for i in range(PAGES)]  # page i, its content stream is +1

objects[FONT] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
for i, n in enumerate(page_nums):
    text = f"BT /F1 24 Tf 72 700 Td (Page {i + 1}) Tj ET"
    objects[n + 1] = f"<< /Length {len(text)} >>\nstream\n{text}\nendstream"
    rotate = " /Rotate 90" if i == 9 else ""
    objects[n] = (f"<< /Type /Page /Parent {ref(PAGES_NODE)} /MediaBox [0 0 612 792]{rotate}"
                  f" /Resources << /Font << /F1 {ref(FONT)} >> >> /Contents {ref(n + 1)} >>")
objects[PAGES_NODE] = (f"<< /Type /Pages /Kids [{' '.join(ref(n) for n in page_nums)}]"
                       f" /Count {PAGES} >>")


def page(i):
    return ref(page_nums[i])


# Outline (pre-order):
#   Front Matter -> page 1 (GoTo)
#     Preface -> page 3 (GoTo)
#   Part One -> page 5 (/Dest)
#     Chapter 1 -> page 5 (GoTo, named destination "Chapter1")
#       Section 1.1 -> page 6 (/Dest)
#     Chapter 2 -> page 8 (GoTo, named destination as a name object /chap2)
#     Links -> a URI action (not GoTo)
#   Duplicate -> page 10, Preface -> page 4 (a second "Preface", after the first in pre-order)
items = {
    "front": (40, "Front Matter", f"/A << /S /GoTo /D [{page(0)} /Fit] >>"),
    "preface": (41, "Preface", f"/A << /S /GoTo /D [{page(2)} /XYZ 0 792 0] >>"),
    "part": (42, "Part One", f"/Dest [{page(4)} /Fit]"),
    "ch1": (43, "Chapter 1", "/A << /S /GoTo /D (Chapter1) >>"),
    "s11": (44, "Section 1.1", f"/Dest [{page(5)} /FitH 700]"),
    "ch2": (45, "Chapter 2", "/A << /S /GoTo /D /chap2 >>"),
    "links": (46, "Links", "/A << /S /URI /URI (https://example.com/) >>"),
    "dup": (47, "Duplicate", f"/Dest [{page(9)} /Fit]"),
    "preface2": (48, "Preface", f"/Dest [{page(3)} /Fit]"),
}
tree = {None: ["front", "part", "dup"], "front": ["preface"], "part": ["ch1", "ch2", "links"],
        "ch1": ["s11"], "dup": ["preface2"]}
parent_of = {kid: parent for parent, kids in tree.items() for kid in kids}
for key, (num, title, target) in items.items():
    parent = parent_of[key]
    siblings = tree[parent]
    index = siblings.index(key)
    entries = [f"/Title {pdf_string(title)}",
               f"/Parent {ref(items[parent][0]) if parent else ref(OUTLINES)}", target]
    if index > 0:
        entries.append(f"/Prev {ref(items[siblings[index - 1]][0])}")
    if index + 1 < len(siblings):
        entries.append(f"/Next {ref(items[siblings[index + 1]][0])}")
    kids = tree.get(key, [])
    if kids:
        entries += [f"/First {ref(items[kids[0]][0])}", f"/Last {ref(items[kids[-1]][0])}",
                    f"/Count {len(kids)}"]
    objects[num] = "<< " + " ".join(entries) + " >>"
top = tree[None]
objects[OUTLINES] = (f"<< /Type /Outlines /First {ref(items[top[0]][0])}"
                     f" /Last {ref(items[top[-1]][0])} /Count {len(top)} >>")

# The /Dests name tree: a root with two leaves (keys in order).
objects[60] = f"<< /Kids [{ref(61)} {ref(62)}] >>"
objects[61] = (f"<< /Limits [(Chapter1) (Intro)] /Names [(Chapter1) << /D [{page(4)} /Fit] >>"
               f" (Intro) [{page(1)} /XYZ null null null]] >>")
objects[62] = (f"<< /Limits [(chap2) (nowhere)] /Names [(chap2) [{page(7)} /Fit]"
               f" (nowhere) [99 /Fit]] >>")
# The older /Dests dictionary: "chap2" as a name object.
objects[63] = f"<< /chap2 [{page(7)} /Fit] >>"

# Page labels: i to iv, then 1 to 6.
labels = "<< /Nums [0 << /S /r >> 4 << /S /D >>] >>"

# An interactive form: "name" (a text field and widget in one), "address" with the kids
# "street" and "city" (city with MaxLen and a value), and a check box "agree" whose type
# comes from its parent "choices".
objects[70] = (f"<< /FT /Tx /T (name) /Subtype /Widget /Rect [72 600 300 620] /P {page(0)}"
               " /F 4 /V (Jane) /TU (Your name) >>")
objects[71] = f"<< /T (address) /FT /Tx /Kids [{ref(72)} {ref(73)}] >>"
objects[72] = f"<< /T (street) /Parent {ref(71)} /Subtype /Widget /Rect [72 560 300 580] /F 4 >>"
objects[73] = (f"<< /T (city) /Parent {ref(71)} /Subtype /Widget /Rect [72 520 300 540] /F 6"
               " /MaxLen 20 /V (Paris) >>")
objects[74] = f"<< /T (choices) /FT /Btn /Kids [{ref(75)}] >>"
objects[75] = (f"<< /T (agree) /Parent {ref(74)} /Subtype /Widget /Rect [72 480 90 498] /F 4"
               " /Ff 0 /V /Off >>")
acroform = f"<< /Fields [{ref(70)} {ref(71)} {ref(74)}] >>"

objects[CATALOG] = (f"<< /Type /Catalog /Pages {ref(PAGES_NODE)} /Outlines {ref(OUTLINES)}"
                    f" /PageMode /UseOutlines /Names << /Dests {ref(60)} >> /Dests {ref(63)}"
                    f" /PageLabels {labels} /AcroForm {acroform} >>")
objects[INFO] = "<< /Title (Navigation fixture) /Author (Quillshade tests) >>"

out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for num in sorted(objects):
    offsets[num] = len(out)
    out += f"{num} 0 obj\n{objects[num]}\nendobj\n".encode("latin-1")
size = max(objects) + 1
xref = len(out)
out += f"xref\n0 {size}\n".encode()
out += b"0000000000 65535 f \n"
for num in range(1, size):
    if num in offsets:
        out += f"{offsets[num]:010d} 00000 n \n".encode()
    else:
        out += b"0000000000 65535 f \n"
out += (f"trailer\n<< /Size {size} /Root {ref(CATALOG)} /Info {ref(INFO)}"
        f" /ID [<0AFF01> <0AFF01>] >>\nstartxref\n{xref}\n%%EOF\n").encode()

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "navigation.pdf"), "wb") as f:
    f.write(out)
