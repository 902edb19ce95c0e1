#!/usr/bin/python3
"""Writes the fixtures of the page content model's tests into this folder.

Hand-made PDFs (standard library only) for the edge cases: standard-14 text with Tc, Tw,
Tz, Ts and TJ kerning, a Type 3 font, nested forms, an inline image, marked content, a
clip, a shading, a rotated page, a content stream shared by two pages and text that draws
nothing visible (render modes 3 and 7, white, clipped away, in a form), two ICC-based
colour spaces. Files made by real tools beside them: cairo (a TrueType font as a Type 0
Identity-H font), reportlab (standard fonts and an embedded TrueType subset) and
ghostscript (Type 1C fonts from PostScript). Run it from anywhere:

    /usr/bin/python3 host/tests/data/content/make_content_fixtures.py  (the system Python,
    which has the Debian packages python3-cairo and python3-reportlab)
"""
import glob
import os
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def stream(data, extra=""):
    if isinstance(data, str):
        data = data.encode("latin-1")
    return b"<< /Length %d%s >>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream"


def write_pdf(name, objects, root=1):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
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
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, xref)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def catalog(pages):
    kids = " ".join("%d 0 R" % p for p in pages)
    return {1: "<< /Type /Catalog /Pages 2 0 R >>",
            2: "<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(pages))}


def standard14():
    """Standard fonts with every text-state operator, over two pages (one rotated)."""
    page1 = b"""BT /F1 12 Tf 72 720 Td (Plain Helvetica text) Tj
0 -20 Td 2 Tc (Char spacing) Tj 0 Tc
0 -20 Td 8 Tw (Word spacing here) Tj 0 Tw
0 -20 Td 150 Tz (Wide scale) Tj 100 Tz
0 -20 Td [(Ke) 120 (rn) -300 (ed)] TJ
0 -20 Td 5 Ts (Raised) Tj 0 Ts
/F2 14 Tf 0 -24 Td (Times WinAnsi \\351t\\351) Tj
/F3 10 Tf 14 TL T* (Courier next line) Tj
(Quote op) ' 3 1 (Dquote op) "
ET
BT /F1 10 Tf 0.5 0 0 2 300 500 Tm (Scaled matrix) Tj ET
q 0.8 0 0 0.8 20 30 cm BT /F2 16 Tf 1 0 0 1 100 300 Tm 3 Tr (Invisible) Tj 0 Tr (Visible) Tj ET Q
q 0.7071 0.7071 -0.7071 0.7071 400 200 cm BT /F1 12 Tf 0 0 Td (Rotated text) Tj ET Q
"""
    page2 = b"BT /F1 20 Tf 100 100 Td (Page rotated 90) Tj ET\n"
    objects = catalog([3, 4])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources 7 0 R >>",
        4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 6 0 R /Resources 7 0 R >>",
        5: stream(page1),
        6: stream(page2),
        7: "<< /Font << /F1 8 0 R /F2 9 0 R /F3 10 0 R >> >>",
        8: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        9: "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
        10: "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
    })
    write_pdf("standard14.pdf", objects)


def type3():
    """A Type 3 font with a non-default font matrix and two glyphs."""
    square = b"100 0 0 0 100 100 d1 0 0 100 100 re f"
    triangle = b"100 0 0 0 100 100 d1 0 0 m 100 0 l 50 100 l f"
    content = b"BT /T3 24 Tf 100 600 Td (ABAB) Tj 0 -40 Td [(A) -500 (B)] TJ ET\n"
    objects = catalog([3])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /T3 5 0 R >> >> >>",
        4: stream(content),
        5: "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 100 100] /FontMatrix [0.01 0 0 0.01 0 0] "
           "/CharProcs << /square 6 0 R /triangle 7 0 R >> /Encoding << /Type /Encoding /Differences [65 /square /triangle] >> "
           "/FirstChar 65 /LastChar 66 /Widths [110 100] /Resources << >> >>",
        6: stream(square),
        7: stream(triangle),
    })
    write_pdf("type3.pdf", objects)


def structure():
    """Nested forms, an inline image, marked content, a clip and a shading."""
    inner = b"BT /F1 10 Tf 0 0 Td (Inner form text) Tj ET 0 0 1 rg 0 20 50 10 re f\n"
    outer = b"BT /F1 12 Tf 10 10 Td (Outer form text) Tj ET q 1 0 0 1 20 40 cm /Inner Do Q\n"
    page = (b"/Span << /MCID 0 /Lang (en-US) >> BDC BT /F1 12 Tf 72 700 Td (Tagged text) Tj ET EMC\n"
            b"/Artifact BMC 0.5 g 72 650 200 20 re f EMC\n"
            b"BT /F1 12 Tf 72 620 Td /Span /P1 BDC (In span) Tj EMC ( after span) Tj ET\n"
            b"q 2 0 0 2 100 300 cm /Outer Do Q\n"
            b"q 1 0 0 1 300 300 cm /Outer Do Q\n"
            b"q 40 0 0 20 400 600 cm BI /W 4 /H 2 /BPC 8 /CS /G ID \x00\x40\x80\xff\xff\x80\x40\x00 EI Q\n"
            b"q 72 500 100 50 re W n 1 0 0 rg 50 480 200 100 re f Q\n"
            b"q 300 100 100 100 re W n /Sh1 sh Q\n"
            b"1 0 0 RG 4 w 72 450 m 272 450 l S\n")
    objects = catalog([3])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 5 0 R >>",
        4: stream(page),
        5: "<< /Font << /F1 6 0 R >> /XObject << /Outer 7 0 R >> /Properties << /P1 << /MCID 1 >> >> "
           "/Shading << /Sh1 9 0 R >> >>",
        6: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        7: stream(outer, " /Type /XObject /Subtype /Form /BBox [0 0 150 100] /Matrix [1 0 0 1 5 5] "
                         "/Resources << /Font << /F1 6 0 R >> /XObject << /Inner 8 0 R >> >>"),
        8: stream(inner, " /Type /XObject /Subtype /Form /BBox [0 0 120 40] /Matrix [0.5 0 0 0.5 0 0] "
                         "/Resources << /Font << /F1 6 0 R >> >>"),
        9: "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [300 100 400 200] "
           "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >>",
    })
    write_pdf("structure.pdf", objects)


def shared():
    """Two pages that share one content stream (compressed) and one resource dictionary."""
    content = zlib.compress(b"BT /F1 24 Tf 100 400 Td (Shared content) Tj ET\n")
    objects = catalog([3, 4])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources 6 0 R >>",
        4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 180 /Contents 5 0 R /Resources 6 0 R >>",
        5: stream(content, " /Filter /FlateDecode"),
        6: "<< /Font << /F1 7 0 R >> >>",
        7: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
    })
    write_pdf("shared.pdf", objects)


def fallbacks():
    """Fonts whose metrics cannot all be read: a simple font without /Widths that is no
    standard font and has no program, and a missing font resource."""
    content = b"BT /Fx 12 Tf 72 700 Td (Guessed) Tj /Nope 12 Tf 0 -20 Td (Missing) Tj /F1 12 Tf 0 -20 Td (Known) Tj ET\n"
    objects = catalog([3])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /Fx 5 0 R /F1 6 0 R >> >> >>",
        4: stream(content),
        5: "<< /Type /Font /Subtype /Type1 /BaseFont /SomeUnknownFont >>",
        6: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    })
    write_pdf("fallbacks.pdf", objects)


def image():
    """An RGB image XObject with a soft mask, drawn turned and scaled."""
    samples = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0,
                     0, 0, 0, 128, 128, 128, 255, 255, 255, 0, 255, 255])
    mask = bytes([255, 255, 128, 128, 255, 255, 64, 64])
    content = b"q 0 100 -200 0 300 400 cm /Im1 Do Q\n"
    objects = catalog([3])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>",
        4: stream(content),
        5: stream(samples, " /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB "
                           "/BitsPerComponent 8 /SMask 6 0 R"),
        6: stream(mask, " /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8"),
    })
    write_pdf("image.pdf", objects)


def vertical():
    """A composite font in vertical writing (Identity-V) with /W, /W2 and /DW2, and the same
    codes horizontally (Identity-H); the CID font is not embedded."""
    content = (b"BT /V 20 Tf 300 700 Td <0024002500260027> Tj ET\n"
               b"BT /H 20 Tf 72 700 Td <0024002500260027> Tj ET\n")
    cid = ("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans "
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
           "/FontDescriptor 8 0 R /DW 1000 /W [36 [684 686 698] 39 39 770] "
           "/DW2 [880 -1000] /W2 [37 37 -1200 343 880] /CIDToGIDMap /Identity >>")
    tounicode = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                 b"/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def "
                 b"/CMapName /Adobe-Identity-UCS def /CMapType 2 def "
                 b"1 begincodespacerange <0000> <FFFF> endcodespacerange "
                 b"1 beginbfrange <0024> <0027> <0041> endbfrange "
                 b"endcmap CMapName currentdict /CMap defineresource pop end end")
    objects = catalog([3])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /V 5 0 R /H 6 0 R >> >> >>",
        4: stream(content),
        5: "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-V /DescendantFonts [7 0 R] /ToUnicode 9 0 R >>",
        6: "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts [7 0 R] /ToUnicode 9 0 R >>",
        7: cid,
        8: "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
           "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 >>",
        9: stream(tounicode),
    })
    write_pdf("vertical.pdf", objects)


def invisible():
    """Text that draws nothing visible: render mode 3, white on white, clipped away, render
    mode 7 (clip only), and mode 3 inside a turned form; visible text in several runs around
    it, one text object split by marked content."""
    form = b"BT /F1 10 Tf 0 0 Td 3 Tr (Hidden in form) Tj 0 Tr ( shown in form) Tj ET\n"
    page = (b"BT /F1 12 Tf 72 700 Td (Visible start) Tj 3 Tr ( mode three) Tj 0 Tr ( end) Tj ET\n"
            b"1 1 1 rg BT /F1 12 Tf 72 680 Td (White on white) Tj ET 0 g\n"
            b"q 0 0 10 10 re W n BT /F1 12 Tf 72 660 Td (Clipped away) Tj ET Q\n"
            b"BT /F1 12 Tf 72 640 Td (Before) Tj /Span << /MCID 0 >> BDC ( marked) Tj EMC ( after) Tj ET\n"
            b"q 0 1 -1 0 300 500 cm /Fm Do Q\n"
            b"q BT /F1 12 Tf 72 620 Td 7 Tr (Clip only) Tj ET 0 0 1 rg 72 610 100 30 re f Q\n")
    objects = catalog([3])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 5 0 R >>",
        4: stream(page),
        5: "<< /Font << /F1 6 0 R >> /XObject << /Fm 7 0 R >> >>",
        6: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        7: stream(form, " /Type /XObject /Subtype /Form /BBox [0 0 200 20] /Matrix [2 0 0 2 10 0] "
                        "/Resources << /Font << /F1 6 0 R >> >>"),
    })
    write_pdf("invisible.pdf", objects)


def icc_spaces():
    """Two ICC-based colour spaces, RGB then CMYK (ghostscript's small PostScript-style
    profiles), filling a rectangle each."""
    profiles = glob.glob("/usr/share/ghostscript/*/iccprofiles/")[0]
    with open(profiles + "ps_rgb.icc", "rb") as f:
        rgb = zlib.compress(f.read())
    with open(profiles + "ps_cmyk.icc", "rb") as f:
        cmyk = zlib.compress(f.read())
    content = (b"/CS1 cs 0.9 0.2 0.1 sc 72 700 100 50 re f\n"
               b"/CS2 cs 0.1 0.8 0 0 sc 72 600 100 50 re f\n")
    objects = catalog([3])
    objects.update({
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /ColorSpace << /CS1 [/ICCBased 5 0 R] /CS2 [/ICCBased 6 0 R] >> >> >>",
        4: stream(content),
        5: stream(rgb, " /N 3 /Alternate /DeviceRGB /Filter /FlateDecode"),
        6: stream(cmyk, " /N 4 /Alternate /DeviceCMYK /Filter /FlateDecode"),
    })
    write_pdf("iccspaces.pdf", objects)


def with_cairo():
    import cairo
    surface = cairo.PDFSurface(os.path.join(HERE, "cairo.pdf"), 612, 792)
    ctx = cairo.Context(surface)
    ctx.select_font_face("DejaVu Sans")
    ctx.set_font_size(14)
    ctx.move_to(72, 100)
    ctx.show_text("Cairo text in DejaVu Sans, a TrueType font")
    ctx.move_to(72, 130)
    ctx.set_font_size(20)
    ctx.show_text("Ünïcödé ﬁ ligature")
    ctx.rectangle(72, 200, 200, 50)
    ctx.set_source_rgb(0.2, 0.4, 0.8)
    ctx.fill()
    ctx.save()
    ctx.translate(300, 400)
    ctx.rotate(0.5)
    ctx.move_to(0, 0)
    ctx.set_source_rgb(0, 0, 0)
    ctx.show_text("Rotated")
    ctx.restore()
    surface.finish()


def with_reportlab():
    from reportlab.pdfgen import canvas
    from reportlab.pdfbase import pdfmetrics
    from reportlab.pdfbase.ttfonts import TTFont
    pdfmetrics.registerFont(TTFont("DejaVu", DEJAVU))
    c = canvas.Canvas(os.path.join(HERE, "reportlab.pdf"), pagesize=(612, 792), invariant=1)
    c.setFont("Helvetica", 12)
    c.drawString(72, 720, "ReportLab Helvetica with kerning AV To")
    c.setFont("Times-Bold", 16)
    c.drawString(72, 690, "Times Bold heading")
    c.setFont("DejaVu", 12)
    c.drawString(72, 660, "Embedded TrueType subset: déjà vu")
    t = c.beginText(72, 620)
    t.setFont("Courier", 10)
    t.setCharSpace(1.5)
    t.textLine("Courier with char spacing")
    t.setWordSpace(6)
    t.textLine("and word spacing too")
    c.drawText(t)
    c.showPage()
    c.setFont("Helvetica-Oblique", 30)
    c.drawString(100, 400, "Second page")
    c.save()


def with_ghostscript():
    ps = os.path.join(HERE, "gs.ps")
    with open(ps, "w") as f:
        f.write("%!PS\n/Times-Roman findfont 18 scalefont setfont 72 700 moveto (Ghostscript Times text) show\n"
                "/Helvetica-Bold findfont 12 scalefont setfont 72 670 moveto (Bold line, AWAY from here) show\n"
                "showpage\n")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                    "-o", os.path.join(HERE, "ghostscript.pdf"), ps], check=True)
    os.remove(ps)


if __name__ == "__main__":
    standard14()
    type3()
    structure()
    shared()
    fallbacks()
    image()
    vertical()
    invisible()
    icc_spaces()
    with_cairo()
    with_reportlab()
    with_ghostscript()
