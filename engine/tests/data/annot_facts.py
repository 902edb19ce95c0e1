#!/usr/bin/env python3
"""Prints what qpdf --json reports of a file's annotations and form fields, one fact a line:

  page N: Subtype[Contents] ...        the page's annotations in /Annots order
  freetext N: contents=<text> rc=<yes|no> ap=<yes|no>
  field NAME: value=<V> kids=<count>   the /AcroForm /Fields tree, depth first
  co: NAME ...                         the /AcroForm /CO entries

Used by the engine's annotation redaction tests as the independent reader of their output."""
import json
import subprocess
import sys

data = json.loads(subprocess.run(["qpdf", "--json", sys.argv[1]], capture_output=True,
                                 check=False, text=True).stdout)
objects = data["qpdf"][1]


def resolve(value):
    while isinstance(value, str) and value.endswith(" R"):
        entry = objects.get("obj:" + value, {})
        value = entry.get("value", entry.get("stream", {}).get("dict"))
    return value


def text(value):
    value = resolve(value)
    if isinstance(value, str) and value.startswith("u:"):
        return value[2:].replace("\r", "\\r").replace("\n", "\\n")
    if isinstance(value, str) and value.startswith("b:"):
        return "<" + value[2:] + ">"
    return "" if value is None else str(value)


def subtype(annot):
    return (annot.get("/Subtype") or "/?")[1:]


for number, page in enumerate(data["pages"], 1):
    annots = resolve(resolve(page["object"]).get("/Annots")) or []
    items = []
    for ref in annots:
        annot = resolve(ref) or {}
        contents = text(annot.get("/Contents"))
        items.append(subtype(annot) + (f"[{contents}]" if contents else ""))
        if subtype(annot) == "FreeText":
            print(f"freetext {number}: contents={contents}"
                  f" rc={'yes' if '/RC' in annot else 'no'} ap={'yes' if '/AP' in annot else 'no'}")
    print(f"page {number}: " + " ".join(items))

root = {}
for entry in objects.values():
    value = entry.get("value")
    if isinstance(value, dict) and value.get("/Type") == "/Catalog":
        root = value
form = resolve(root.get("/AcroForm")) or {}


def walk(ref, prefix, seen):
    if ref in seen:
        print(f"field {prefix}: loops")
        return
    seen = seen | {ref}
    field = resolve(ref) or {}
    name = prefix + ("." if prefix and "/T" in field else "") + text(field.get("/T"))
    kids = resolve(field.get("/Kids")) or []
    print(f"field {name}: value={text(field.get('/V'))} kids={len(kids)}")
    for kid in kids:
        if "/T" in (resolve(kid) or {}):
            walk(kid, name, seen)


for ref in resolve(form.get("/Fields")) or []:
    walk(ref, "", set())
print("co: " + " ".join(text((resolve(ref) or {}).get("/T")) for ref in resolve(form.get("/CO")) or []))
