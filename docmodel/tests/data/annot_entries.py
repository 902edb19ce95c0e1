#!/usr/bin/env python3
"""Prints the annotations of a PDF as qpdf reads them: one line per annotation,
"page subtype key=value ...", with the entries named on the command line (numbers as qpdf
writes them, arrays joined by blanks), and "AP" when the annotation has a normal appearance
stream. Usage: annot_entries.py FILE.pdf [KEY ...]"""

import json
import subprocess
import sys


def text(value, resolve, depth=0):
    if depth < 8 and isinstance(value, str) and value.endswith(" R"):
        return text(resolve(value), resolve, depth + 1)
    if isinstance(value, list):
        return "[" * (depth > 0) + " ".join(text(v, resolve, depth + 1) for v in value) + \
            "]" * (depth > 0)
    if isinstance(value, dict):
        return "<<" + " ".join(k + " " + text(v, resolve, depth + 1)
                               for k, v in sorted(value.items())) + ">>"
    return str(value)


def main():
    path, keys = sys.argv[1], sys.argv[2:]
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages",
                                      path], check=True, capture_output=True).stdout)
    objects = data["qpdf"][1]

    def value(ref):
        entry = objects.get("obj:" + ref, {})
        return entry.get("value", entry.get("stream", {}).get("dict"))

    def resolve(v):
        return value(v) if isinstance(v, str) and v.endswith(" R") else v

    for page in data["pages"]:
        annots = resolve(value(page["object"]).get("/Annots", [])) or []
        for ref in annots:
            annot = resolve(ref)
            if not isinstance(annot, dict):
                continue
            fields = [str(page["pageposfrom1"]), str(annot.get("/Subtype"))]
            for key in keys:
                if key in annot:
                    fields.append(key[1:] + "=" + text(annot[key], value))
            ap = resolve(annot.get("/AP"))
            if isinstance(ap, dict) and isinstance(ap.get("/N"), str) and \
                    "stream" in objects.get("obj:" + ap["/N"], {}):
                fields.append("AP")
            print(" ".join(fields))


main()
