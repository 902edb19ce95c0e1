#!/usr/bin/python3
"""Writes the hand-made hostile files of the host's tests into this folder.

Pages that name their own page tree (the one-page copy made for drawing must leave it out):
  page-key-is-tree.pdf      the page dictionary holds a key whose value is the /Pages node
  resources-are-tree.pdf    the page has no /Resources; the /Pages node's /Resources is the
                            node itself, so the page inherits the page tree as its resources
  resource-is-tree.pdf      the page's /Font and an /XObject entry are the /Pages node

Streams that declare more bytes than the whole file holds (/Length 99999999999):
  overlong-content.pdf      the page's content stream; after its "endobj" stand drawing
                            operators that poppler draws (it reads on to the end of the
                            file) and qpdf and MuPDF do not
  overlong-marked.pdf       overlong-content.pdf with a highlight mark over the page, for
                            the redaction
  overlong-form.pdf         a form XObject the page draws
  overlong-others.pdf       an image, a font program and an embedded file; their data is
                            what qpdf finds up to "endstream"

A file whose object numbers leave no room for a new object:
  object-number-max.pdf     the page's font is object 2147483647, the highest number an
                            object may have (the file's table lists it in a subsection of its
                            own); the page shows "Hello 123-45-6789"

Each page draws a black square over [10 10 60 60] on a 200 x 200 media box.

Standard library only. Run it from anywhere:

    python3 host/tests/data/hostile/make_hostile_files.py

qpdf --check passes the first three; the overlong ones it reads with warnings.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SQUARE = "0 g 10 10 50 50 re f\n"
HUGE = "99999999999"


def stream(data, extra="", length=None):
    if isinstance(data, str):
        data = data.encode("latin-1")
    declared = str(len(data)) if length is None else length
    return ("<< /Length %s%s >>\nstream\n" % (declared, extra)).encode("latin-1") + data + \
        b"\nendstream"


def write_pdf(name, objects, after=None):
    """`after`: {object number: bytes written after that object's endobj}."""
    after = after or {}
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        body = objects[number]
        if isinstance(body, str):
            body = body.encode("latin-1")
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        out += after.get(number, b"")
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def one_page(page_extra="", pages_extra="", resources="<< >>", contents=None):
    return {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1%s >>" % pages_extra,
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200]%s /Contents 4 0 R >>" % (
            page_extra if resources is None else " /Resources %s%s" % (resources, page_extra)),
        4: contents if contents is not None else stream(SQUARE),
    }


def page_tree_files():
    write_pdf("page-key-is-tree.pdf", one_page(page_extra=" /Tree 2 0 R"))
    write_pdf("resources-are-tree.pdf", one_page(pages_extra=" /Resources 2 0 R", resources=None))
    write_pdf("resource-is-tree.pdf",
              one_page(resources="<< /Font 2 0 R /XObject << /T 2 0 R >> >>"))


def overlong_files():
    # After the content stream's object: a red square that only a reader taking the /Length
    # at its word (up to the end of the file) draws.
    write_pdf("overlong-content.pdf", one_page(contents=stream(SQUARE, length=HUGE)),
              after={4: b"1 0 0 rg 100 100 80 80 re f\n"})
    objects = one_page(page_extra=" /Annots [5 0 R]", contents=stream(SQUARE, length=HUGE))
    objects[5] = ("<< /Type /Annot /Subtype /Highlight /Rect [0 0 200 200]"
                  " /QuadPoints [0 200 200 200 0 0 200 0] /C [1 1 0] >>")
    write_pdf("overlong-marked.pdf", objects, after={4: b"1 0 0 rg 100 100 80 80 re f\n"})
    objects = one_page(resources="<< /XObject << /Fm 5 0 R >> >>", contents=stream("/Fm Do\n"))
    objects[5] = stream(SQUARE, " /Type /XObject /Subtype /Form /BBox [0 0 200 200]", HUGE)
    write_pdf("overlong-form.pdf", objects)

    objects = one_page(
        resources="<< /XObject << /Im 5 0 R >> /Font << /F1 6 0 R >> >>",
        contents=stream(SQUARE + "q 20 0 0 20 100 100 cm /Im Do Q\n"
                        "BT /F1 12 Tf 10 150 Td (Text) Tj ET\n"))
    objects[1] = ("<< /Type /Catalog /Pages 2 0 R"
                  " /Names << /EmbeddedFiles << /Names [(note.txt) 8 0 R] >> >> >>")
    objects[5] = stream(b"\x00\xff\xff\x00", " /Type /XObject /Subtype /Image /Width 2 /Height 2"
                        " /ColorSpace /DeviceGray /BitsPerComponent 8", HUGE)
    objects[6] = ("<< /Type /Font /Subtype /TrueType /BaseFont /Bogus /FirstChar 32 /LastChar 126"
                  " /Widths [%s] /FontDescriptor 7 0 R >>" % " ".join(["500"] * 95))
    objects[7] = ("<< /Type /FontDescriptor /FontName /Bogus /Flags 32 /FontBBox [0 0 1000 1000]"
                  " /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80"
                  " /FontFile2 9 0 R >>")
    objects[8] = "<< /Type /Filespec /F (note.txt) /EF << /F 10 0 R >> >>"
    objects[9] = stream("not a font program", " /Length1 18", HUGE)
    objects[10] = stream("an attached note", " /Type /EmbeddedFile", HUGE)
    write_pdf("overlong-others.pdf", objects)


def highest_object_number_file():
    top = 2147483647
    objects = one_page(resources="<< /Font << /F1 %d 0 R >> >>" % top,
                       contents=stream(SQUARE + "BT /F1 12 Tf 20 150 Td (Hello 123-45-6789) Tj ET\n"))
    objects[top] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + (objects[number] if isinstance(objects[number], bytes)
                                          else objects[number].encode("latin-1")) + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects))
    for number in range(1, len(objects)):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"%d 1\n%010d 00000 n \n" % (top, offsets[top])
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (top, xref)
    with open(os.path.join(HERE, "object-number-max.pdf"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    page_tree_files()
    overlong_files()
    highest_object_number_file()
