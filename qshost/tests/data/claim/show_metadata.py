#!/usr/bin/python3
"""Prints a PDF file's document information and XMP packet, read with pikepdf:

  show_metadata.py FILE [PASSWORD]

One line per information entry, "info KEY=VALUE" (texts as they read, other objects as
pikepdf writes them), sorted by key; then "xmp" and the packet's text, or "xmp none".
"""
import sys
import warnings

import pikepdf


def main():
    password = sys.argv[2] if len(sys.argv) > 2 else ""
    warnings.simplefilter("ignore")  # a password given for a file that needs none
    with pikepdf.open(sys.argv[1], password=password) as pdf:
        info = pdf.trailer.get("/Info")
        for key in sorted(info.keys()) if info is not None else []:
            value = info[key]
            shown = str(value) if isinstance(value, pikepdf.String) else repr(value)
            print(f"info {key[1:]}={shown}")
        metadata = pdf.Root.get("/Metadata")
        if metadata is None:
            print("xmp none")
        else:
            print("xmp")
            print(metadata.read_bytes().decode("utf-8", "replace"))


if __name__ == "__main__":
    main()
