#!/usr/bin/env python3
"""Prints the actions of the link annotations of a PDF, read twice by independent tools.
For each link, in page order, two lines:
  "A <action>": the /A dictionary as qpdf --json reads it (keys sorted, strings as qpdf
  writes them, a reference to a page as page:N with N zero-based, other references
  resolved, null as null);
  "L <kind> page=<p> file=<f> uri=<u> name=<n>": the link PyMuPDF's get_links finds at the
  same place, when it finds one. MuPDF reports a link into the same file as a named link
  "page=N&..." (N one-based), printed as "goto page=<N-1>", and a link to a named
  destination of another file as a launch of "FILE#NAME", printed as "gotor" with the file
  and the name.
Usage: action_links.py FILE.pdf"""

import re

import json
import subprocess
import sys

import fitz


def main():
    path = sys.argv[1]
    data = json.loads(subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages",
                                      path], check=True, capture_output=True).stdout)
    objects = data["qpdf"][1]
    pages = {page["object"]: index for index, page in enumerate(data["pages"])}

    def resolve(ref):
        entry = objects.get("obj:" + ref, {})
        return entry.get("value", entry.get("stream", {}).get("dict"))

    def text(value, depth=0):
        if isinstance(value, str) and value.endswith(" R"):
            if value in pages:
                return "page:%d" % pages[value]
            return text(resolve(value), depth + 1) if depth < 8 else value
        if value is None:
            return "null"
        if isinstance(value, bool):
            return "true" if value else "false"
        if isinstance(value, list):
            return "[" + " ".join(text(v, depth + 1) for v in value) + "]"
        if isinstance(value, dict):
            return "<<" + " ".join(k + " " + text(v, depth + 1)
                                   for k, v in sorted(value.items())) + ">>"
        return str(value)

    kinds = {fitz.LINK_GOTO: "goto", fitz.LINK_URI: "uri", fitz.LINK_LAUNCH: "launch",
             fitz.LINK_NAMED: "named", fitz.LINK_GOTOR: "gotor", fitz.LINK_NONE: "none"}
    document = fitz.open(path)
    for index, page in enumerate(data["pages"]):
        found = {round(link["from"].x0): link for link in document[index].get_links()}
        annots = resolve(page["object"]).get("/Annots", [])
        for ref in annots if isinstance(annots, list) else []:
            annot = resolve(ref) if isinstance(ref, str) else ref
            if annot.get("/Subtype") != "/Link":
                continue
            print("A " + text(annot.get("/A")))
            link = found.get(round(min(annot["/Rect"][0], annot["/Rect"][2])))
            if link is None:
                continue
            kind = kinds.get(link.get("kind"), link.get("kind"))
            target = link.get("page", "")
            name = link.get("name", link.get("nameddest", ""))
            internal = re.match(r"page=(\d+)", name or "")
            file = link.get("file", "")
            if kind == "named" and internal:
                kind, target, name = "goto", int(internal.group(1)) - 1, ""
            if kind == "launch" and "#" in file:
                kind, (file, name) = "gotor", file.split("#", 1)
            print("L %s page=%s file=%s uri=%s name=%s" % (
                kind, target, file, link.get("uri", ""), name))


if __name__ == "__main__":
    main()
