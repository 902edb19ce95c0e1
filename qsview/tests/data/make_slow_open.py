#!/usr/bin/env python3
"""Writes slow-open.pdf: a small damaged PDF file whose reading takes a minute or more.

It has no cross-reference table, so a reader rebuilds one by scanning the file. Its page tree
names thousands of kids, each an object that is an unterminated string: every kid read scans
on to the end of the file, so reading the page tree costs the number of kids times the file's
size. qsview's tests open it to show that the window goes on while a file is read and that
Cancel stops the reading.

Run with /usr/bin/python3 from this folder; the file is written beside this script.
"""
import os

KIDS = 8000


def main():
    first = 4
    kids = b" ".join(b"%d 0 R" % n for n in range(first, first + KIDS))
    parts = [
        b"%PDF-1.4\n",
        b"1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n",
        b"2 0 obj << /Type /Pages /Kids [3 0 R " + kids + b"] /Count 1 >> endobj\n",
        b"3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n",
    ]
    parts += [b"%d 0 obj (\n" % n for n in range(first, first + KIDS)]
    parts.append(b"trailer << /Root 1 0 R >>\n%%EOF\n")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slow-open.pdf")
    with open(path, "wb") as out:
        out.write(b"".join(parts))


if __name__ == "__main__":
    main()
