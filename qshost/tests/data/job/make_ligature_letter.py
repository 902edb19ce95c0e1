#!/usr/bin/python3
"""Makes ligature-letter.pdf (run from this folder with the system's python3, which has cairo
and Pango through gi: apt-get install python3-gi-cairo gir1.2-pango-1.0).

A one-page letter printed through cairo as a desktop application prints it: Pango shapes each
line and cairo's PDF surface writes it. Where the font joins letters into one glyph (fi, fl,
ff, ffi, ffl), cairo draws the glyph inside `/Span << /ActualText (fi) >> BDC ... EMC` within
the text object of its line, and switches fonts (/f-0-0 for single letters, /f-0-1 for the
ligatures) around it. The first part is set in DejaVu Serif (TrueType: fi, fl, ff), the second
in Latin Modern Roman (CFF: ffi and ffl too). Values (an SSN, phones, e-mails) stand in the
middle of lines among words with ligatures, and the e-mails hold ligatures themselves, so
that a redaction cuts text objects full of spans.

Made with cairo 1.16.0 and Pango 1.50.12 (Debian 12).
"""
import os

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

SERIF_LINES = [
    "Office of the Chief Financial Officer, Fairfield Affiliates",
    "",
    "Dear Ms. Gaffney,",
    "",
    "We confirmed with the office staff that the official file for SSN 219-09-9999",
    "is flagged in fifty affidavits. The effective date is firm, and the final",
    "figures differ from the draft. For further inquiries call (415) 555-0142",
    "before the office closes, or write to fiona.gaffney@example.org with the",
    "affidavit and its official reference. Profiles and fluffy reports are filed",
    "offline by the affiliate offices; the firm flagged the file as sufficient.",
]

ROMAN_LINES = [
    "The baffling shuffle of official waffles was difficult to fit in the office,",
    "so the affluent officer filed a fine of fifty florins; call 312-555-0199 to",
    "confirm it, or mail office.affairs@example.com before the fifth of the month.",
    "Kind regards, the staff of the office of the first officer.",
]


def draw_lines(cr, family, size, lines, y, leading):
    for text in lines:
        if text:
            layout = PangoCairo.create_layout(cr)
            font = Pango.FontDescription()
            font.set_family(family)
            font.set_size(size * Pango.SCALE)
            layout.set_font_description(font)
            layout.set_text(text, -1)
            cr.move_to(60, y)
            PangoCairo.show_layout(cr, layout)
        y += leading
    return y


def main():
    surface = cairo.PDFSurface(os.path.join(HERE, "ligature-letter.pdf"), 612, 792)
    # No creation date: the file is the same each time it is made.
    surface.set_metadata(cairo.PDF_METADATA_CREATE_DATE, "2024-01-01T00:00:00Z")
    cr = cairo.Context(surface)
    y = draw_lines(cr, "DejaVu Serif", 10, SERIF_LINES, 60, 16)
    draw_lines(cr, "Latin Modern Roman", 11, ROMAN_LINES, y + 20, 16)
    surface.finish()


if __name__ == "__main__":
    main()
