#!/usr/bin/python3
"""Writes the hand-made hostile fixtures of the page content model's tests into this folder.

form-self.pdf    a form XObject that draws text and then itself (Do of its own name)
form-cycle.pdf   two forms that draw each other (A draws B, B draws A), each with text
form-flat.pdf    a form XObject whose own /Matrix cannot be inverted ([0 0 0 1 0 0]: it draws
                 its text flattened onto a line), with text
markpoint.pdf    marked points (DP) with an inline dictionary, a named property list that
                 resolves, a name that resolves to no dictionary and a name that is missing

Standard library only. Run it from anywhere:

    python3 host/tests/data/content/make_hostile_fixtures.py

and check the files with qpdf --check.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def stream(data, extra=""):
    data = data.encode("latin-1")
    return "<< /Length %d%s >>\nstream\n" % (len(data), extra) + data.decode("latin-1") + "\nendstream"


def write_pdf(name, objects):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number].encode("latin-1") + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def page_objects(contents, resources):
    return {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 5 0 R >>",
        4: stream(contents),
        5: resources,
        6: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }


def form_self():
    objects = page_objects("BT /F1 12 Tf 72 720 Td (Page text) Tj ET\nq 1 0 0 1 72 600 cm /Fm0 Do Q\n",
                           "<< /Font << /F1 6 0 R >> /XObject << /Fm0 7 0 R >> >>")
    objects[7] = stream("BT /F1 12 Tf 0 0 Td (Secret in form) Tj ET\nq 0.5 0 0 0.5 0 -20 cm /Fm0 Do Q\n",
                        " /Type /XObject /Subtype /Form /BBox [0 -100 300 20]"
                        " /Resources << /Font << /F1 6 0 R >> /XObject << /Fm0 7 0 R >> >>")
    write_pdf("form-self.pdf", objects)


def form_cycle():
    objects = page_objects("q 1 0 0 1 72 600 cm /A Do Q\n", "<< /XObject << /A 7 0 R >> >>")
    objects[7] = stream("BT /F1 12 Tf 0 0 Td (Secret in A) Tj ET\nq 1 0 0 1 0 -20 cm /B Do Q\n",
                        " /Type /XObject /Subtype /Form /BBox [0 -400 300 20]"
                        " /Resources << /Font << /F1 6 0 R >> /XObject << /B 8 0 R >> >>")
    objects[8] = stream("BT /F1 12 Tf 0 0 Td (Secret in B) Tj ET\nq 1 0 0 1 0 -20 cm /A Do Q\n",
                        " /Type /XObject /Subtype /Form /BBox [0 -400 300 20]"
                        " /Resources << /Font << /F1 6 0 R >> /XObject << /A 7 0 R >> >>")
    write_pdf("form-cycle.pdf", objects)


def form_flat():
    objects = page_objects("q 1 0 0 1 72 600 cm /Fm0 Do Q\n", "<< /XObject << /Fm0 7 0 R >> >>")
    objects[7] = stream("BT /F1 12 Tf 0 0 Td (Secret in flat form) Tj ET\n",
                        " /Type /XObject /Subtype /Form /BBox [0 -20 300 20] /Matrix [0 0 0 1 0 0]"
                        " /Resources << /Font << /F1 6 0 R >> >>")
    write_pdf("form-flat.pdf", objects)


def markpoint():
    contents = ("BT /F1 12 Tf 72 720 Td (Marked points) Tj ET\n"
                "/Inline << /Note (kept) /Nested << /A [1 2] >> >> DP\n"
                "/Named /P1 DP\n"
                "/NotADict /P2 DP\n"
                "/Missing /P9 DP\n"
                "/Plain MP\n")
    objects = page_objects(contents,
                           "<< /Font << /F1 6 0 R >> /Properties << /P1 7 0 R /P2 42 >> >>")
    objects[7] = "<< /Note (resolved) >>"
    write_pdf("markpoint.pdf", objects)


form_self()
form_cycle()
form_flat()
markpoint()
