#!/usr/bin/python3
"""Tells, with poppler's pdfimages, whether the images a PDF file draws still hold the pixels
of values that a scan showed:

  check_images.py BOXES.json INPUT.pdf OUTPUT.pdf

BOXES.json gives the scan's size ("size": [width, height]) and the pixel box of each value in
it ("values": {"TEXT": [x0, y0, x1, y1]}, from the top left, the last row and column
excluded). The scan is the first image of INPUT.pdf of that size. Every image OUTPUT.pdf
draws of that size is taken out (pdfimages -png -p: once for every place it is drawn) and
each value's box in it compared with the scan's: one line per image and value,
"page P: TEXT original" when the box holds the scan's pixels, "page P: TEXT redacted" when
it holds one grey throughout, "page P: TEXT changed" otherwise. Exits 1 when no image of the
size is drawn.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image


def images(pdf, folder, prefix):
    subprocess.run(["pdfimages", "-png", "-p", pdf, os.path.join(folder, prefix)], check=True)
    found = []
    for name in sorted(os.listdir(folder)):
        match = re.fullmatch(re.escape(prefix) + r"-(\d+)-(\d+)\.png", name)
        if match:
            found.append((int(match.group(1)), Image.open(os.path.join(folder, name)).convert("L")))
    return found


def main():
    boxes_file, inp, out = sys.argv[1:4]
    boxes = json.load(open(boxes_file, encoding="utf-8"))
    size = tuple(boxes["size"])
    with tempfile.TemporaryDirectory() as work:
        scans = [image for _, image in images(inp, work, "in") if image.size == size]
        if not scans:
            print(f"no image of {size[0]}x{size[1]} in {inp}")
            sys.exit(1)
        scan = scans[0]
        drawn = [(page, image) for page, image in images(out, work, "out") if image.size == size]
        if not drawn:
            print(f"no image of {size[0]}x{size[1]} in {out}")
            sys.exit(1)
        for page, image in drawn:
            for text, box in boxes["values"].items():
                before = scan.crop(tuple(box)).tobytes()
                after = image.crop(tuple(box)).tobytes()
                state = ("original" if after == before
                         else "redacted" if len(set(after)) == 1 else "changed")
                print(f"page {page}: {text} {state}")


main()
