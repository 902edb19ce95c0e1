#!/usr/bin/python3
"""Makes the page-search fixtures (run from anywhere; writes beside this script):

search-text.pdf   reportlab, Helvetica 12: one short text per page (the pages below), for the
                  page-text assembly, the whole-word rule, case, line ends, hyphenated line
                  breaks and area filters.
planted.pdf       reportlab, Helvetica 11: three pages of running text with planted social
                  security numbers, phone numbers, e-mail addresses and dates, some of them
                  split across a line end; planted.txt lists them, one per line:
                  page<TAB>kind<TAB>split (1 or 0)<TAB>value (a split value joined by a blank).
utf16-text.pdf    cairo, DejaVu Math TeX Gyre 12: "café 𝔸x target", a character outside the
                  Basic Multilingual Plane (two UTF-16 units) before the word "target".
"""
import os

import cairo
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))

# search-text.pdf: each page's lines, top down.
SEARCH_PAGES = [
    ["New York"],                  # 0
    ["New York ", "again"],        # 1: a blank drawn after the line's last word
    ["party"],                     # 2
    ["art_work"],                  # 3
    ["(art)"],                     # 4
    ["art and more"],              # 5
    ["the art"],                   # 6
    ["3.12"],                      # 7
    ["12-5"],                      # 8
    ["x12"],                       # 9
    ["a.12"],                      # 10
    ["It was 12."],                # 11
    ["SMITH"],                     # 12
    [],                            # 13: no text
    ["abab"],                      # 14
    ["Visit New", "York today"],   # 15: a phrase across a line end
    ["a super-", "market here"],   # 16: a hyphenated line break
    ["Alpha Beta Gamma"],          # 17: for the area filters
    ["a" * 40 + "b"],              # 18: "(a+)+$" backtracks past any limit here
]

FILLER = ("the quarterly report lists the following contact details for review by the "
          "committee and notes that all records were checked").split()

# planted.pdf: each page's lines; a line is a list of pieces, and a planted piece is
# (kind, value); a value split across a line end is given as (kind, first part, second part)
# and ends one line and begins the next.
PLANTED = [
    [
        ["Employee", ("SSN", "123-45-6789"), "filed on", ("DATE", "2021-03-14")],
        ["call", ("PHONE", "(555) 123-4567"), "or write to", ("EMAIL", "jane.doe@example.com")],
        ["the old number", ("SSN", "219 09 9999"), "was replaced on", ("DATE", "03/14/2021")],
        ["the office line is", ("PHONE", "555.867.5309"), "from", ("DATE", "November 23rd, 2006")],
        ["records of", ("SSN-SPLIT", "536 22", "8107")],
        ["were checked by the committee"],
    ],
    [
        ["London desk", ("PHONE", "+44 20 7946 0958"), "and", ("EMAIL", "ops+alerts@mail.example.org")],
        ["the hearing of", ("DATE", "23 November 2006"), "moved to", ("DATE", "14.03.2021")],
        ["contact the clerk at", ("PHONE-SPLIT", "(212)", "555-0199")],
        ["during office hours, or on", ("DATE-SPLIT", "March 3,", "2021")],
        ["in person"],
    ],
    [
        ["audit contact", ("EMAIL", "a.b-c_d@sub.example.co.uk"), "since", ("DATE", "Tue, Nov 23, 2006")],
        ["second number", ("SSN", "078-05-1120"), "and fax", ("PHONE", "+1 (303) 555-0147")],
        ["the reply came on", ("DATE-SPLIT", "Friday, 5th of", "June 2020")],
        ["with no further notes"],
    ],
]


def search_text(path):
    c = canvas.Canvas(path, pagesize=(400, 200), invariant=1)
    for lines in SEARCH_PAGES:
        y = 150
        for line in lines:
            c.setFont("Helvetica", 12)
            c.drawString(40, y, line)
            y -= 16
        c.showPage()
    c.save()


def planted(path, listing):
    c = canvas.Canvas(path, pagesize=(612, 400), invariant=1)
    rows = []
    filler = 0
    for page, lines in enumerate(PLANTED):
        # Lines as texts; a split value puts its second part at the start of the next line.
        texts = []
        carry = None
        for line in lines:
            words = [carry] if carry else []
            carry = None
            for piece in line:
                if isinstance(piece, str):
                    words.append(piece)
                    continue
                kind = piece[0].replace("-SPLIT", "")
                if len(piece) == 3:
                    words.append(piece[1])
                    carry = piece[2]
                    rows.append((page, kind, 1, piece[1] + " " + piece[2]))
                else:
                    words.append(piece[1])
                    rows.append((page, kind, 0, piece[1]))
            texts.append((" ".join(words), carry is not None))
        y = 360
        for text, splits in texts:
            c.setFont("Helvetica", 11)
            c.drawString(40, y, text)
            y -= 15
            # A line of filler after a line, unless a value goes on in the next one.
            if not splits:
                c.drawString(40, y, " ".join(FILLER[filler % 7:filler % 7 + 9]))
                filler += 3
                y -= 15
        c.showPage()
    c.save()
    with open(listing, "w", encoding="utf-8") as out:
        out.write("# page\tkind\tsplit\tvalue (made by make_search_pdfs.py)\n")
        for row in rows:
            out.write("%d\t%s\t%d\t%s\n" % row)


def utf16_text(path):
    surface = cairo.PDFSurface(path, 300, 100)
    cr = cairo.Context(surface)
    cr.select_font_face("DejaVu Math TeX Gyre")
    cr.set_font_size(12)
    cr.move_to(20, 50)
    cr.show_text("caf\u00e9 \U0001D538x target")
    surface.finish()


def main():
    search_text(os.path.join(HERE, "search-text.pdf"))
    planted(os.path.join(HERE, "planted.pdf"), os.path.join(HERE, "planted.txt"))
    utf16_text(os.path.join(HERE, "utf16-text.pdf"))


if __name__ == "__main__":
    main()
