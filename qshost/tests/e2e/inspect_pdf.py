#!/usr/bin/python3
"""Reads what a redaction must have left out of a PDF file, with pikepdf (over qpdf):

  inspect_pdf.py absent FILE.pdf TEXT...   each TEXT that a decoded stream or a string of any
                                           object holds, drawn or not (content strings joined
                                           in their order too): "LEAK: TEXT (object N)"
  inspect_pdf.py forms FILE.pdf            each form XObject the pages draw, at any depth:
                                           its dictionary's keys, sorted, on one line
  inspect_pdf.py xobjects FILE.pdf         each page's /Resources /XObject names, one page a
                                           line ("page N: /A /B")
  inspect_pdf.py same-images IN.pdf OUT.pdf  the images of OUT whose samples are those of an
                                           image of IN: "same: /Name" (one a line)
  inspect_pdf.py fields FILE.pdf           the /AcroForm /Fields tree: "T = V" per field
  inspect_pdf.py annots FILE.pdf           each page's annotation subtypes ("page N: /A /B")
"""
import sys
import warnings

import pikepdf


def strings_of(obj, out, top=True):
    """The strings of the object, not of the objects it refers to."""
    if not top and getattr(obj, "is_indirect", False):
        return
    if isinstance(obj, pikepdf.String):
        out.append(bytes(obj))
    elif isinstance(obj, pikepdf.Array):
        for item in obj:
            strings_of(item, out, False)
    elif isinstance(obj, (pikepdf.Dictionary, pikepdf.Stream)):
        for key in obj.keys():
            strings_of(obj.get(key), out, False)


def forms_of(texts):
    return [(t, [t.encode("latin-1", "replace"), t.encode("utf-16-be")]) for t in texts]


def absent(path, texts):
    pdf = pikepdf.open(path)
    leaks = []
    for obj in pdf.objects:
        strings = []
        strings_of(obj, strings)
        data = b""
        if isinstance(obj, pikepdf.Stream):
            try:
                data = obj.read_bytes()
            except Exception:  # a codec pikepdf does not decode: its raw bytes
                data = obj.read_raw_bytes()
            try:
                if obj.get("/Subtype") == "/Image":
                    raise ValueError("no content")
                ops = pikepdf.parse_content_stream(obj)
                joined = b"".join(bytes(o) for op in ops for o in op[0]
                                  if isinstance(o, pikepdf.String))
                joined += b"".join(bytes(i) for op in ops for o in op[0]
                                   if isinstance(o, pikepdf.Array) for i in o
                                   if isinstance(i, pikepdf.String))
                strings.append(joined)
            except Exception:
                pass
        for text, needles in forms_of(texts):
            if any(n in s for n in needles for s in strings + [data]):
                leaks.append(f"LEAK: {text} (object {obj.objgen[0]})")
    for line in sorted(set(leaks)):
        print(line)


def drawn_forms(resources, out, seen):
    xobjects = resources.get("/XObject") if resources is not None else None
    if xobjects is None:
        return
    for name in xobjects.keys():
        x = xobjects[name]
        if x.get("/Subtype") != "/Form" or x.objgen in seen:
            continue
        seen.add(x.objgen)
        out.append(x)
        drawn_forms(x.get("/Resources"), out, seen)


def forms(path):
    pdf = pikepdf.open(path)
    found, seen = [], set()
    for page in pdf.pages:
        drawn_forms(page.obj.get("/Resources"), found, seen)
    for x in found:
        print(" ".join(sorted(str(k) for k in x.keys())))


def xobjects(path):
    pdf = pikepdf.open(path)
    for number, page in enumerate(pdf.pages, 1):
        res = page.obj.get("/Resources")
        names = sorted(str(k) for k in res.get("/XObject", {}).keys()) if res is not None else []
        print(f"page {number}: " + " ".join(names))


def samples(pdf):
    out = {}
    for obj in pdf.objects:
        if isinstance(obj, pikepdf.Stream) and obj.get("/Subtype") == "/Image":
            try:
                out[obj.objgen] = obj.read_bytes()
            except Exception:
                out[obj.objgen] = obj.read_raw_bytes()
    return out


def same_images(before, after):
    old = set(samples(pikepdf.open(before)).values())
    for objgen, data in samples(pikepdf.open(after)).items():
        if data in old:
            print(f"same: {objgen[0]} {objgen[1]} R")


def fields(path):
    pdf = pikepdf.open(path)
    form = pdf.Root.get("/AcroForm")

    def walk(node, prefix):
        name = prefix + (str(node.get("/T")) if "/T" in node else "")
        if "/V" in node:
            print(f"{name} = {node.get('/V')}")
        for kid in node.get("/Kids", []):
            walk(kid, name + ".")

    for field in (form.get("/Fields", []) if form is not None else []):
        walk(field, "")


def annots(path):
    pdf = pikepdf.open(path)
    for number, page in enumerate(pdf.pages, 1):
        print(f"page {number}: " + " ".join(str(a.get("/Subtype"))
                                            for a in page.obj.get("/Annots", [])))


def main():
    warnings.simplefilter("ignore")
    command, args = sys.argv[1], sys.argv[2:]
    if command == "absent":
        absent(args[0], args[1:])
    elif command == "forms":
        forms(args[0])
    elif command == "xobjects":
        xobjects(args[0])
    elif command == "same-images":
        same_images(args[0], args[1])
    elif command == "fields":
        fields(args[0])
    elif command == "annots":
        annots(args[0])
    else:
        sys.exit("unknown command " + command)


main()
