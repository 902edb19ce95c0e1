#!/usr/bin/python3
"""Lists what lies over the words of a PDF file, one line each, for the highlight, word link
and caption button tests: usage word_objects.py FILE.

  P word X0 Y0 X1 Y1 TEXT             each word as pdftotext -bbox places it
  P annot TYPE X0 Y0 X1 Y1 RRGGBB|CONTENTS|AUTHOR
  P link X0 Y0 X1 Y1 TARGET           the URI, or "page N" (zero-based)
  P widget X0 Y0 X1 Y1 TYPE|CAPTION

P is the zero-based page; coordinates are points from the top left of the page, as
pdftotext and PyMuPDF give them.
"""
import re
import subprocess
import sys

import fitz


def words(path):
    html = subprocess.run(["pdftotext", "-q", "-bbox", path, "-"], check=True,
                          capture_output=True, text=True).stdout
    page = -1
    for line in html.splitlines():
        if "<page " in line:
            page += 1
        m = re.search(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)</word>',
                      line)
        if m:
            x0, y0, x1, y1 = (float(v) for v in m.groups()[:4])
            print(f"{page} word {x0:.1f} {y0:.1f} {x1:.1f} {y1:.1f} {m.group(5)}")


def colour(values):
    if not values:
        return "none"
    return "".join(f"{round(v * 255):02x}" for v in values[:3])


def main():
    path = sys.argv[1]
    words(path)
    doc = fitz.open(path)
    for page in doc:
        n = page.number
        for a in page.annots():
            r = a.rect
            info = a.info
            print(f"{n} annot {a.type[1]} {r.x0:.1f} {r.y0:.1f} {r.x1:.1f} {r.y1:.1f} "
                  f"{colour(a.colors.get('stroke'))}|{info.get('content', '')}|"
                  f"{info.get('title', '')}")
        for link in page.get_links():
            r = link["from"]
            target = link.get("uri") or f"page {link.get('page', -1)}"
            print(f"{n} link {r.x0:.1f} {r.y0:.1f} {r.x1:.1f} {r.y1:.1f} {target}")
        for w in page.widgets():
            r = w.rect
            print(f"{n} widget {r.x0:.1f} {r.y0:.1f} {r.x1:.1f} {r.y1:.1f} "
                  f"{w.field_type_string}|{w.button_caption or ''}")


if __name__ == "__main__":
    main()
