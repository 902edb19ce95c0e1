#!/usr/bin/python3
"""Makes the fixtures of a document information dictionary that is another object of the
document as well (run from this folder). Each is one page showing "Claimant Jordan
Whitcombe" in Helvetica, and its trailer's /Info is

  info-catalog.pdf  the catalog (/Info and /Root name the same object)
  info-page.pdf     the page
  info-font.pdf     the page's font

Clearing the information entries must leave that object as it was.
"""
import os

import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))


def document():
    pdf = pikepdf.new()
    pdf.add_blank_page(page_size=(300, 200))
    page = pdf.pages[0]
    font = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Font,
                                                Subtype=pikepdf.Name.Type1,
                                                BaseFont=pikepdf.Name.Helvetica))
    page.Resources = pikepdf.Dictionary(Font=pikepdf.Dictionary(F1=font))
    page.Contents = pdf.make_stream(b"BT /F1 12 Tf 20 100 Td (Claimant Jordan Whitcombe) Tj ET")
    return pdf, page, font


def main():
    for name, shared in (("info-catalog.pdf", lambda pdf, page, font: pdf.Root),
                         ("info-page.pdf", lambda pdf, page, font: page.obj),
                         ("info-font.pdf", lambda pdf, page, font: font)):
        pdf, page, font = document()
        pdf.trailer.Info = shared(pdf, page, font)
        pdf.save(os.path.join(HERE, name), static_id=True, compress_streams=False)


if __name__ == "__main__":
    main()
