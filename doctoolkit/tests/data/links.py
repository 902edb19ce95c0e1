#!/usr/bin/env python3
"""Prints the links of a PDF as PyMuPDF reads them, one line per link in page order:
"page|what", page one-based; with --toc the outline instead, one line per item in
pre-order: "level|title|what". What is "goto N" (one-based page), "gotor FILE N" (FILE
without its folder, N one-based) or "gotor FILE #NAME", "launch FILE", "uri TEXT",
"named NAME" or "kind K" for anything else.
Used by the link tests: python3 links.py [--toc] FILE"""

import os
import re
import sys

import fitz


def describe(link):
    kind = link.get("kind", 0)
    xref = link.get("xref", 0)
    if kind == fitz.LINK_LAUNCH and xref and doc.xref_get_key(xref, "A/S")[1] == "/GoToR":
        # A "GoToR" to a named destination reads as a launch of "FILE#NAME".
        file, _, name = link.get("file", "").partition("#")
        return f"gotor {os.path.basename(file)} #{name}"
    if kind == fitz.LINK_GOTO:
        return f"goto {link['page'] + 1}"
    if kind == fitz.LINK_NAMED:
        found = re.match(r"page=(\d+)", link.get("name", ""))
        return f"goto {found.group(1)}" if found else f"named {link.get('name', '')}"
    if kind == fitz.LINK_GOTOR:
        name = os.path.basename(link.get("file", ""))
        if link.get("page", -1) >= 0:
            return f"gotor {name} {link['page'] + 1}"
        return f"gotor {name} #{link.get('to', '')}"
    if kind == fitz.LINK_LAUNCH:
        return f"launch {link.get('file', '')}"
    if kind == fitz.LINK_URI:
        return f"uri {link.get('uri', '')}"
    return f"kind {kind}"


toc = sys.argv[1] == "--toc"
doc = fitz.open(sys.argv[-1])
if toc:
    for level, title, _, dest in doc.get_toc(simple=False):
        print(f"{level}|{title}|{describe(dest)}")
else:
    for page in doc:
        for link in page.get_links():
            print(f"{page.number + 1}|{describe(link)}")
