#!/usr/bin/python3
"""Makes the fixtures of one scan drawn in more than one place, and of content that holds
nothing once its values are gone (run from this folder with /usr/bin/python3).

The scan is a grey image (960 x 1120 pixels, drawn 480 x 560 pt) of a letter: a letterhead
at its top, then a name, a social security number and a phone number among harmless lines,
each drawn in its pixels (Liberation Sans, whose widths are Helvetica's). Where a page shows
the scan whole, an OCR text layer lies over it: each word in invisible Helvetica (3 Tr),
scaled (Tz) to the width of its pixels, as OCR programs write it. The files are written object
by object with pikepdf, and the pixels drawn with PIL.

  shared-scan.pdf        two pages with one /Resources dictionary: the first draws the scan
                         whole under its OCR layer, the second clipped to its letterhead
  shared-scan-shown.pdf  the first page as above; the second draws the scan whole at half
                         size (no OCR layer), the third clipped to a band across the number,
                         the fourth clipped to the letterhead
  scan-twice.pdf         one page that draws the scan whole under its OCR layer and again,
                         small, clipped to its letterhead at the foot of the page
  scan-in-form.pdf       the first page draws the scan whole under its OCR layer; the second
                         draws a form XObject whose box holds the letterhead only, and which
                         draws the whole scan
  scan-two-marks.pdf     the first page draws the scan whole with an OCR layer of the number's
                         line only, the third with one of the phone's line only (each page
                         redacts a different part), and the second clipped to its letterhead
  scan-elsewhere.pdf     the first page draws the scan whole under its OCR layer; the second
                         fills a band with a tiling pattern whose cell draws the scan, the
                         third has a stamp whose appearance draws it
  emptied-form.pdf       a form XObject that draws a social security number and nothing else,
                         and a band filled with a tiling pattern whose cell draws a phone
                         number and nothing else, among lines that stay

shared-images.json gives the scan's size and the pixel box of each value in it (x0, y0, x1,
y1 from the top left, the last row and column excluded), for tests/e2e/check_images.py.
"""
import json
import os
import zlib

import pikepdf
from PIL import Image, ImageDraw, ImageFont
from pikepdf import Array, Dictionary, Name
from reportlab.pdfbase.pdfmetrics import stringWidth

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/liberation2/"

SCALE = 2  # pixels per point
WIDTH_PT, HEIGHT_PT = 480, 560
LETTERHEAD_PT = 70  # the letterhead's band at the top of the scan, in points

# (text, size in points, bold, baseline from the scan's top in points)
LINES = [
    ("HARROWGATE & FINCH", 22, True, 40),
    ("Statement of account for March", 12, False, 110),
    ("Claimant: Jordan Whitcombe", 12, False, 140),
    ("SSN 219-09-9999", 12, False, 170),
    ("Phone (415) 555-0142", 12, False, 200),
    ("Balance carried forward to April", 12, False, 230),
]
VALUES = ["Jordan Whitcombe", "219-09-9999", "(415) 555-0142"]
X_PT = 30  # where each line starts, from the scan's left


def scan():
    """The scan's pixels, the OCR words ((text, x, baseline, width, size) in the scan's points
    from its top left) and the pixel box of each value."""
    image = Image.new("L", (WIDTH_PT * SCALE, HEIGHT_PT * SCALE), 255)
    draw = ImageDraw.Draw(image)
    words, boxes = [], {}
    for text, size, bold, baseline in LINES:
        font = ImageFont.truetype(FONTS + ("LiberationSans-Bold.ttf" if bold
                                           else "LiberationSans-Regular.ttf"), size * SCALE)
        x = X_PT * SCALE
        draw.text((x, baseline * SCALE), text, font=font, fill=20, anchor="ls")
        # Each word where it is drawn: the line's start plus the advance of what comes first.
        at = 0
        for word in text.split(" "):
            start = text.index(word, at)
            left = x + draw.textlength(text[:start], font=font)
            width = draw.textlength(word, font=font)
            words.append((word, left / SCALE, baseline, width / SCALE, size, bold))
            at = start + len(word)
        for value in VALUES:
            if value in text:
                start = text.index(value)
                left = x + draw.textlength(text[:start], font=font)
                box = draw.textbbox((left, baseline * SCALE), value, font=font, anchor="ls")
                boxes[value] = [int(box[0]), int(box[1]), int(box[2]) + 1, int(box[3]) + 1]
    # The letterhead's rule.
    draw.rectangle([X_PT * SCALE, 56 * SCALE, (WIDTH_PT - X_PT) * SCALE, 57 * SCALE], fill=40)
    return image, words, boxes


def image_stream(pdf, image):
    stream = pdf.make_stream(zlib.compress(image.tobytes(), 9))
    stream.Filter = Name.FlateDecode
    stream.Type = Name.XObject
    stream.Subtype = Name.Image
    stream.Width, stream.Height = image.size
    stream.ColorSpace = Name.DeviceGray
    stream.BitsPerComponent = 8
    return stream


def helvetica(bold=False):
    return Dictionary(Type=Name.Font, Subtype=Name.Type1,
                      BaseFont=Name("/Helvetica-Bold" if bold else "/Helvetica"),
                      Encoding=Name.WinAnsiEncoding)


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def text_lines(lines, x=72, y=740, size=12, font="/F1"):
    out = f"BT {font} {size} Tf 14 TL {x} {y} Td\n"
    for line in lines:
        out += f"({escape(line)}) '\n"
    return (out + "ET\n").encode()


def ocr_layer(words, x, y):
    """The invisible words over the scan drawn whole with its lower left corner at (x, y)."""
    out = "BT 3 Tr\n"
    for word, left, baseline, width, size, bold in words:
        font = "/OB" if bold else "/OR"
        natural = stringWidth(word, "Helvetica-Bold" if bold else "Helvetica", size)
        out += (f"{font} {size} Tf {100 * width / natural:.2f} Tz "
                f"1 0 0 1 {x + left:.2f} {y + HEIGHT_PT - baseline:.2f} Tm ({escape(word)}) Tj\n")
    return (out + "ET\n").encode()


def whole(x, y, name="/Im0"):
    return f"q {WIDTH_PT} 0 0 {HEIGHT_PT} {x} {y} cm {name} Do Q\n".encode()


def clipped(x, y, band_top, band_bottom, scale=1.0, name="/Im0"):
    """The scan drawn with its lower left corner at (x, y), `scale` times its size, clipped to
    the band between `band_top` and `band_bottom` points from its top."""
    w, h = WIDTH_PT * scale, HEIGHT_PT * scale
    bottom = y + h - band_bottom * scale
    return (f"q {x} {bottom:.2f} {w:.2f} {(band_bottom - band_top) * scale:.2f} re W n "
            f"{w:.2f} 0 0 {h:.2f} {x} {y} cm {name} Do Q\n").encode()


def fonts():
    return Dictionary(F1=helvetica(), OR=helvetica(), OB=helvetica(True))


def first_page(pdf, resources, words):
    page = pdf.add_blank_page(page_size=(612, 792))
    page.Resources = resources
    page.Contents = pdf.make_stream(text_lines(["Scanned statement, first page."])
                                    + whole(66, 150) + ocr_layer(words, 66, 150))
    return page


def shared_scan(image, words):
    pdf = pikepdf.new()
    shared = pdf.make_indirect(Dictionary(Font=fonts(),
                                          XObject=Dictionary(Im0=image_stream(pdf, image))))
    first_page(pdf, shared, words)
    second = pdf.add_blank_page(page_size=(612, 792))
    second.Resources = shared
    second.Contents = pdf.make_stream(
        text_lines(["Second page, under the letterhead again."], y=760)
        + clipped(66, 100, 0, LETTERHEAD_PT)
        + text_lines(["The terms of the account follow.", "Nothing else is on this page."],
                     y=560))
    pdf.save(os.path.join(HERE, "shared-scan.pdf"), static_id=True)


def shared_scan_shown(image, words):
    pdf = pikepdf.new()
    resources = Dictionary(Font=fonts(), XObject=Dictionary(Im0=image_stream(pdf, image)))
    first_page(pdf, resources, words)
    pages = [
        # The whole scan at half its size, as a thumbnail: every value shows, unmarked.
        text_lines(["A copy of the statement, small."], y=760) + clipped(66, 300, 0, 560, 0.5),
        # A band across the number's line.
        text_lines(["The number's line alone."], y=760) + clipped(66, 100, 150, 180),
        # The letterhead only.
        text_lines(["Fourth page, under the letterhead."], y=760)
        + clipped(66, 100, 0, LETTERHEAD_PT),
    ]
    for content in pages:
        page = pdf.add_blank_page(page_size=(612, 792))
        page.Resources = Dictionary(Font=resources.Font, XObject=resources.XObject)
        page.Contents = pdf.make_stream(content)
    pdf.save(os.path.join(HERE, "shared-scan-shown.pdf"), static_id=True)


def scan_twice(image, words):
    pdf = pikepdf.new()
    resources = Dictionary(Font=fonts(), XObject=Dictionary(Im0=image_stream(pdf, image)))
    page = pdf.add_blank_page(page_size=(612, 792))
    page.Resources = resources
    page.Contents = pdf.make_stream(
        text_lines(["Scanned statement with the letterhead at its foot."], y=760)
        + whole(66, 170) + ocr_layer(words, 66, 170)
        # The letterhead again at the foot of the page, at a third of its size.
        + clipped(200, -70, 0, LETTERHEAD_PT, 1 / 3))
    pdf.save(os.path.join(HERE, "scan-twice.pdf"), static_id=True)


def scan_in_form(image, words):
    pdf = pikepdf.new()
    scan_object = image_stream(pdf, image)
    letterhead = pdf.make_stream(whole(0, 0))
    letterhead.Type = Name.XObject
    letterhead.Subtype = Name.Form
    letterhead.BBox = [0, HEIGHT_PT - LETTERHEAD_PT, WIDTH_PT, HEIGHT_PT]
    letterhead.Resources = Dictionary(XObject=Dictionary(Im0=scan_object))
    first = pdf.add_blank_page(page_size=(612, 792))
    first.Resources = Dictionary(Font=fonts(), XObject=Dictionary(Im0=scan_object))
    first.Contents = pdf.make_stream(text_lines(["Scanned statement, first page."])
                                     + whole(66, 150) + ocr_layer(words, 66, 150))
    second = pdf.add_blank_page(page_size=(612, 792))
    second.Resources = Dictionary(Font=fonts(), XObject=Dictionary(Fm0=letterhead))
    second.Contents = pdf.make_stream(
        text_lines(["Second page, under the letterhead drawn by a form."], y=760)
        + b"q 1 0 0 1 66 100 cm /Fm0 Do Q\n"
        + text_lines(["Nothing else is on this page."], y=560))
    pdf.save(os.path.join(HERE, "scan-in-form.pdf"), static_id=True)


def scan_two_marks(image, words):
    pdf = pikepdf.new()
    resources = Dictionary(Font=fonts(), XObject=Dictionary(Im0=image_stream(pdf, image)))
    number = [w for w in words if w[0] in ("SSN", "219-09-9999")]
    phone = [w for w in words if w[0] in ("Phone", "(415)", "555-0142")]
    for title, layer in (("First page: the number is marked.", number),
                         ("Second page, under the letterhead.", None),
                         ("Third page: the phone is marked.", phone)):
        page = pdf.add_blank_page(page_size=(612, 792))
        page.Resources = resources
        if layer is None:
            content = text_lines([title], y=760) + clipped(66, 100, 0, LETTERHEAD_PT)
        else:
            content = text_lines([title]) + whole(66, 150) + ocr_layer(layer, 66, 150)
        page.Contents = pdf.make_stream(content)
    pdf.save(os.path.join(HERE, "scan-two-marks.pdf"), static_id=True)


def scan_elsewhere(image, words):
    pdf = pikepdf.new()
    scan_object = image_stream(pdf, image)
    first_page(pdf, Dictionary(Font=fonts(), XObject=Dictionary(Im0=scan_object)), words)
    # A tiling pattern whose cell draws the letterhead of the scan, small.
    cell = pdf.make_stream(f"q {WIDTH_PT / 4} 0 0 {HEIGHT_PT / 4} 0 {-HEIGHT_PT / 4 + 20} cm "
                           "/Im0 Do Q\n".encode())
    cell.Type = Name.Pattern
    cell.PatternType = 1
    cell.PaintType = 1
    cell.TilingType = 1
    cell.BBox = [0, 0, WIDTH_PT / 4, 20]
    cell.XStep = WIDTH_PT / 4
    cell.YStep = 20
    cell.Resources = Dictionary(XObject=Dictionary(Im0=scan_object))
    second = pdf.add_blank_page(page_size=(612, 792))
    second.Resources = Dictionary(Font=fonts(), Pattern=Dictionary(P0=cell))
    second.Contents = pdf.make_stream(
        text_lines(["Second page: a band of letterheads."], y=760)
        + b"q /Pattern cs /P0 scn 72 600 360 20 re f Q\n")
    # A stamp whose appearance draws the whole scan, small.
    appearance = pdf.make_stream(f"q {WIDTH_PT / 4} 0 0 {HEIGHT_PT / 4} 0 0 cm /Im0 Do Q\n"
                                 .encode())
    appearance.Type = Name.XObject
    appearance.Subtype = Name.Form
    appearance.BBox = [0, 0, WIDTH_PT / 4, HEIGHT_PT / 4]
    appearance.Resources = Dictionary(XObject=Dictionary(Im0=scan_object))
    third = pdf.add_blank_page(page_size=(612, 792))
    third.Resources = Dictionary(Font=fonts())
    third.Contents = pdf.make_stream(text_lines(["Third page: a stamp."], y=760))
    third.Annots = pdf.make_indirect(Array([pdf.make_indirect(Dictionary(
        Type=Name.Annot, Subtype=Name.Stamp, Rect=[300, 500, 300 + WIDTH_PT / 4,
                                                     500 + HEIGHT_PT / 4],
        F=4, AP=Dictionary(N=appearance)))]))
    pdf.save(os.path.join(HERE, "scan-elsewhere.pdf"), static_id=True)


def emptied_form():
    pdf = pikepdf.new()
    font = pdf.make_indirect(helvetica())
    number = pdf.make_stream(b"BT /F1 12 Tf 0 4 Td (219-09-9999) Tj ET\n")
    number.Type = Name.XObject
    number.Subtype = Name.Form
    number.BBox = [0, 0, 120, 20]
    number.Resources = Dictionary(Font=Dictionary(F1=font))
    cell = pdf.make_stream(b"BT /F1 10 Tf 2 4 Td ((415) 555-0142) Tj ET\n")
    cell.Type = Name.Pattern
    cell.PatternType = 1
    cell.PaintType = 1
    cell.TilingType = 1
    cell.BBox = [0, 0, 90, 16]
    cell.XStep = 90
    cell.YStep = 16
    cell.Resources = Dictionary(Font=Dictionary(F1=font))
    page = pdf.add_blank_page(page_size=(612, 792))
    page.Resources = Dictionary(Font=Dictionary(F1=font), XObject=Dictionary(Fm0=number),
                                Pattern=Dictionary(P0=cell))
    page.Contents = pdf.make_stream(
        text_lines(["The reference number is printed below.", "It is drawn by a form."])
        + b"q 1 0 0 1 72 680 cm /Fm0 Do Q\n"
        + text_lines(["The band below repeats a phone number."], y=640)
        + b"q /Pattern cs /P0 scn 72 600 90 16 re f Q\n"
        + text_lines(["Nothing else is on this page."], y=560))
    pdf.save(os.path.join(HERE, "emptied-form.pdf"), static_id=True)


def main():
    image, words, boxes = scan()
    shared_scan(image, words)
    shared_scan_shown(image, words)
    scan_twice(image, words)
    scan_in_form(image, words)
    scan_two_marks(image, words)
    scan_elsewhere(image, words)
    emptied_form()
    with open(os.path.join(HERE, "shared-images.json"), "w", encoding="utf-8") as out:
        json.dump({"size": list(image.size), "values": boxes}, out, indent=1)
        out.write("\n")


main()
