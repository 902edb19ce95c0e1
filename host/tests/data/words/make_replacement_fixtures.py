#!/usr/bin/python3
"""Makes replacement.pdf (run from this folder): marked-content sequences whose /ActualText
stands in for the glyphs they draw, one case a line, in Helvetica 11:

  1 glyphs "XXX-XX-XXXX" standing for "219-09-9999" (as many characters as glyphs)
  2 glyphs "address withheld" standing for a UTF-16 e-mail address (another count)
  3 glyphs that show their replacement text exactly ("Whitcombe")
  4 an empty replacement text over glyphs that show "Hidden 4821"
  5 the properties named in the page's /Properties ("Okonkwo" over "O.")
  6 a sequence with its own replacement text inside one that has one ("Lena Vasquez" over
    "L." and an inner "zzz" over "V.")
"""
import os

import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))


def utf16(text):
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"


def main():
    pdf = pikepdf.new()
    pdf.add_blank_page(page_size=(612, 792))
    page = pdf.pages[0]
    font = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type1, BaseFont=pikepdf.Name.Helvetica,
        Encoding=pikepdf.Name.WinAnsiEncoding))
    page.Resources = pikepdf.Dictionary(
        Font=pikepdf.Dictionary(F1=font),
        Properties=pikepdf.Dictionary(MC0=pikepdf.Dictionary(ActualText=pikepdf.String("Okonkwo"))))
    lines = [
        "(SSN ) Tj /Span <</ActualText (219-09-9999)>> BDC (XXX-XX-XXXX) Tj EMC ( on file) Tj",
        "(Mail ) Tj /Span <</ActualText %s>> BDC (address withheld) Tj EMC ( today) Tj"
        % utf16("jordan.whitcombe@example.org"),
        "(Name ) Tj /Span <</ActualText (Whitcombe)>> BDC (Whitcombe) Tj EMC ( here) Tj",
        "(Empty ) Tj /Span <</ActualText ()>> BDC (Hidden 4821) Tj EMC ( end) Tj",
        "(Named ) Tj /Span /MC0 BDC (O.) Tj EMC ( end) Tj",
        "(Nested ) Tj /Span <</ActualText (Lena Vasquez)>> BDC (L. ) Tj "
        "/Span <</ActualText (zzz)>> BDC (V.) Tj EMC EMC ( end) Tj",
    ]
    content = []
    for i, line in enumerate(lines):
        content.append("BT /F1 11 Tf 72 %d Td %s ET" % (720 - 24 * i, line))
    page.Contents = pdf.make_stream("\n".join(content).encode("latin-1"))
    pdf.save(os.path.join(HERE, "replacement.pdf"), static_id=True)


if __name__ == "__main__":
    main()
