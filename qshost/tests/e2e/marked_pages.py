#!/usr/bin/python3
"""Prints the 0-based indexes of the pages of a PDF that carry annotations, read with pikepdf,
separated by blanks (an empty line when no page has any)."""
import sys

import pikepdf

with pikepdf.open(sys.argv[1]) as pdf:
    print(" ".join(str(i) for i, page in enumerate(pdf.pages)
                   if len(page.obj.get("/Annots", [])) > 0))
