#!/usr/bin/env python3
"""Prints the outline of a PDF as PyMuPDF reads it, one line per item in pre-order:
"level|title|page|view|state", where page is one-based (-1 for none), view is the fit name
and numbers of the item's GoTo destination as written in the file (null for a missing
number; empty for other actions) and state is "open" or "closed" for an item with children
(empty otherwise). Used by the bookmark tests: python3 toc.py FILE"""

import re
import sys

import fitz

doc = fitz.open(sys.argv[1])
toc = doc.get_toc(simple=False)
for i, (level, title, page, dest) in enumerate(toc):
    xref = dest.get("xref", 0)
    view = ""
    if xref:
        raw = ""
        for key in ("A", "Dest"):
            kind, value = doc.xref_get_key(xref, key)
            if kind == "xref":  # an indirect action: its dictionary
                value = doc.xref_object(int(value.split()[0]), compressed=True)
            raw += " " + value
        found = re.search(r"\[\s*\d+\s+0\s+R\s*(/\w+)([^\]]*)\]", raw)
        if found:
            view = (found.group(1)[1:] + " " + " ".join(found.group(2).split())).strip()
    has_kids = i + 1 < len(toc) and toc[i + 1][0] > level
    state = ("closed" if dest.get("collapse") else "open") if has_kids else ""
    print(f"{level}|{title}|{page}|{view}|{state}")
