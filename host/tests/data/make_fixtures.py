#!/usr/bin/env python3
"""Writes the PDF fixtures of the host's document tests into this folder.

The PDF files are written by hand (standard library only), so that each one holds
exactly the structures its tests look at; the encrypted, object-stream and damaged
variants are made from them with qpdf. Run it from anywhere:

    python3 host/tests/data/make_fixtures.py
"""
import os
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def utf16(text):
    """A PDF text string in UTF-16BE with its byte-order mark, as a hex string."""
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"


def stream(data, extra=""):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream"


def write_pdf(name, objects, trailer, version="1.7"):
    """objects: {number: bytes or str}; writes them with a correct cross-reference table."""
    out = bytearray(b"%PDF-" + version.encode() + b"\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        body = objects[number]
        if isinstance(body, str):
            body = body.encode("latin-1")
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        if number in offsets:
            out += b"%010d 00000 n \n" % offsets[number]
        else:
            out += b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (size, trailer.encode(), xref)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)
    return bytes(out)


TEXT_PAGE = "BT /F1 24 Tf 72 700 Td (SECRET-TEXT-42) Tj ET\n0 0 1 rg 72 600 100 50 re f\n"


def make_pages():
    """Four pages whose boxes and rotation come from the page tree in different ways."""
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >> "
           "2 << /S /D /P (A-) /St 5 >>] >> >>",
        # The root gives the media box and rotation 90 to whatever does not say otherwise.
        2: "<< /Type /Pages /Kids [4 0 R 5 0 R 3 0 R] /Count 4 /MediaBox [0 0 612 792] "
           "/Rotate 90 /Resources << /Font << /F1 9 0 R >> >> >>",
        # An inner node with a crop box and rotation -90 (= 270).
        3: "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 "
           "/CropBox [10 20 600 780] /Rotate -90 >>",
        4: "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Dur 5 "
           "/Trans << /Type /Trans /S /Dissolve /D 1.5 >> >>",
        5: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.5 842] /Rotate 0 "
           "/ArtBox [50 60 545 782] /BleedBox [5 5 590 837] /TrimBox [10 10 585.25 832] >>",
        6: "<< /Type /Page /Parent 3 0 R >>",
        7: "<< /Type /Page /Parent 3 0 R /MediaBox [612 792 0 0] /Rotate 450 >>",
        8: stream(TEXT_PAGE),
        9: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }
    return write_pdf("pages.pdf", objects,
                     "/Root 1 0 R /ID [<0AFF01> <0AFF01>]")


XMP = """<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Caf\xc3\xa9 report</rdf:li></rdf:Alt></dc:title>
</rdf:Description></rdf:RDF></x:xmpmeta>
<?xpacket end="w"?>"""


def make_structure():
    """One page with annotations, plus information, outlines, a form, XMP and a name tree."""
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /AcroForm << /Fields [14 0 R] >> "
           "/Metadata 22 0 R /Names << /EmbeddedFiles 23 0 R >> >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
        # /Annots: a note, its pop-up, a null entry, a link, a widget and a number.
        3: "<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
           "/Annots [10 0 R 11 0 R null 12 0 R 14 0 R 42] >>",
        4: stream(TEXT_PAGE),
        10: "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /C [1 0.5 0] /F 4 "
            "/M (D:20240305211500+01'00') /T (Reviewer) /Contents " + utf16("Note \u00e9\u4e2d")
            + " /Popup 11 0 R /P 3 0 R >>",
        11: "<< /Type /Annot /Subtype /Popup /Rect [120 600 320 700] /Parent 10 0 R /P 3 0 R >>",
        12: "<< /Type /Annot /Subtype /Link /Rect [300 100 200 50] /Border [0 0 0] "
            "/A << /S /URI /URI (https://example.com/) >> /P 3 0 R >>",
        14: "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 400 272 420] /F 4 "
            "/P 3 0 R >>",
        # Outlines: the root with one item.
        20: "<< /Type /Outlines /First 21 0 R /Last 21 0 R /Count 1 >>",
        21: "<< /Title (Chapter) /Parent 20 0 R /Dest [3 0 R /Fit] >>",
        22: stream(XMP.encode("latin-1"), " /Type /Metadata /Subtype /XML"),
        # A name tree with two leaves under one root.
        23: "<< /Kids [24 0 R 25 0 R] >>",
        24: "<< /Limits [(a.txt) (b.txt)] /Names [(a.txt) 26 0 R (b.txt) 27 0 R] >>",
        25: "<< /Limits [(c.txt) (c.txt)] /Names [(c.txt) 28 0 R] >>",
        26: "<< /Type /Filespec /F (a.txt) >>",
        27: "<< /Type /Filespec /F (b.txt) >>",
        28: "<< /Type /Filespec /F (c.txt) >>",
        30: "<< /Title " + utf16("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u6f22\u5b57")
            + " /Author (J\xf6rg) /Subject () /Keywords 12 >>",
    }
    return write_pdf("structure.pdf", objects,
                     "/Root 1 0 R /Info 30 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
                     "<00112233445566778899AABBCCDDEEFF>]")


def make_damaged(pages):
    """pages.pdf with every object offset of its cross-reference table wrong."""
    data = bytearray(pages)
    xref = data.rindex(b"\nxref\n")
    entries = data[xref:].split(b"\n")
    for i, line in enumerate(entries):
        if line.endswith(b" 00000 n "):
            offset = int(line[:10]) + 7
            entries[i] = b"%010d 00000 n " % offset
    data[xref:] = b"\n".join(entries)
    with open(os.path.join(HERE, "damaged.pdf"), "wb") as f:
        f.write(data)


def make_no_page_tree():
    """A catalog whose page tree object is missing from the file."""
    objects = {
        1: "<< /Type /Catalog /Pages 7 0 R >>",
        3: "<< /Type /Page /Parent 7 0 R /MediaBox [0 0 612 792] >>",
    }
    write_pdf("no-page-tree.pdf", objects, "/Root 1 0 R")


def make_broken_streams():
    """A page whose content streams fail only when they are read: Flate data that is corrupt
    after a valid header, a filter nobody knows, and a long plain stream that a test cuts off
    the file's end after opening it."""
    square = b"0 0 1 rg 10 10 50 50 re f\n"
    long_stream = b"".join(b"%% filler line %05d of a long content stream\n" % i
                           for i in range(600)) + square
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
           "/Contents [4 0 R 5 0 R 6 0 R] >>",
        4: stream(zlib.compress(square)[:2] + b"\xff" * 40, " /Filter /FlateDecode"),
        5: stream(square, " /Filter /NoSuchDecode"),
        6: stream(long_stream),
    }
    write_pdf("broken-streams.pdf", objects, "/Root 1 0 R")


def qpdf(*args):
    subprocess.run(["qpdf", *args], check=True)


def main():
    pages = make_pages()
    make_structure()
    make_damaged(pages)
    make_no_page_tree()
    make_broken_streams()
    with open(os.path.join(HERE, "not-a-pdf.pdf"), "w") as f:
        f.write("This is a text file, not a PDF file.\n" * 4)
    p = lambda name: os.path.join(HERE, name)
    # No user password: it opens, but the owner restricted printing, changes and copying.
    qpdf("--encrypt", "", "owner-secret", "256", "--print=low", "--modify=none",
         "--extract=n", "--annotate=n", "--", p("structure.pdf"), p("encrypted-restricted.pdf"))
    # A user password: it does not open without it.
    qpdf("--encrypt", "user-secret", "owner-secret", "256", "--", p("pages.pdf"),
         p("encrypted-password.pdf"))
    # The same pages with their objects in object streams.
    qpdf("--object-streams=generate", p("pages.pdf"), p("object-streams.pdf"))


if __name__ == "__main__":
    main()
