#!/usr/bin/python3
"""Writes direct-fonts.pdf into this folder: fonts written directly in a page's resources
whose parts are indirect objects.

  page 1  Helvetica, its /ToUnicode an indirect stream: "Keep this and 123-45-6789 here"
  page 2  DejaVu Sans as cairo writes it, "Wide 123-45-6789 kept Ω": a TrueType font for the
          Latin text (its /FontDescriptor and /ToUnicode indirect) and a Type 0 font for
          the Ω (its /DescendantFonts naming an indirect font)

Run it from anywhere with the system Python (python3-cairo, python3-pikepdf):

    /usr/bin/python3 host/tests/data/content/make_direct_font_fixture.py
"""
import os
import tempfile

import cairo
import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))

TO_UNICODE = b"""/CIDInit /ProcSet findresource begin 12 dict begin begincmap
/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def
/CMapName /Adobe-Identity-UCS def /CMapType 2 def
1 begincodespacerange <00> <FF> endcodespacerange
1 beginbfrange <20> <7E> <0020> endbfrange
endcmap CMapName currentdict /CMap defineresource pop end end
"""


def cairo_page(path):
    surface = cairo.PDFSurface(path, 300, 200)
    ctx = cairo.Context(surface)
    ctx.select_font_face("DejaVu Sans")
    ctx.set_font_size(12)
    ctx.move_to(20, 100)
    ctx.show_text("Wide 123-45-6789 kept \u2126")
    surface.finish()


def main():
    with tempfile.TemporaryDirectory() as folder:
        drawn = os.path.join(folder, "cairo.pdf")
        cairo_page(drawn)
        with pikepdf.open(drawn) as source:
            pdf = pikepdf.new()
            pdf.add_blank_page(page_size=(300, 200))
            page = pdf.pages[0]
            page.Resources = pikepdf.Dictionary(Font=pikepdf.Dictionary(F1=pikepdf.Dictionary(
                Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type1,
                BaseFont=pikepdf.Name.Helvetica, Encoding=pikepdf.Name.WinAnsiEncoding,
                ToUnicode=pdf.make_stream(TO_UNICODE))))
            page.Contents = pdf.make_stream(
                b"BT /F1 12 Tf 20 100 Td (Keep this and 123-45-6789 here) Tj ET")
            pdf.pages.append(source.pages[0])
            # Each font of the copied page written directly in its resources, its entries
            # (the indirect ones too) as they were.
            fonts = pdf.pages[1].Resources.Font
            for name in list(fonts.keys()):
                fonts[name] = pikepdf.Dictionary({key: value for key, value in fonts[name].items()})
            pdf.save(os.path.join(HERE, "direct-fonts.pdf"), static_id=True)


if __name__ == "__main__":
    main()
