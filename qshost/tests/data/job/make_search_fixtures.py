#!/usr/bin/python3
"""Makes the fixtures of the searches' boundaries and foldings (run from this folder):

  footnote-marks.pdf   values with a footnote mark right after them: a mark raised by Ts in
                       the value's text object, one drawn in its own BT and raised by its Tm
                       (as word processors write it), one lowered by Ts, and the characters
                       U+00B9, U+00B2, U+00B3, U+2074 and U+2082 (text pasted from the web);
                       then two numbers that continue a longer word without a blank, on their
                       line: one after 255 letters (the word finder cuts a word there) and one
                       drawn over the end of the word before it (an overlap)
  folded-letters.pdf   "O'Rourke" with a typographic apostrophe (U+2019), "Lindqvist-Berg"
                       with a non-breaking hyphen (U+2011), an Arabic name drawn in the
                       presentation forms its ToUnicode gives (U+FE70-U+FEFF) in the order
                       it is shown, and a name in full-width letters
  search-dictionary.cfs  a redacting dictionary "Search names" holding the names of both
                       files as typed on a keyboard: ASCII apostrophe and hyphen, Arabic base
                       letters, ordinary letters
  sealed-dictionary.cfs  the same names as a dictionary "Sealed names" enciphered (RC4 under
                       the MD5 of the pass phrase's UTF-16 bytes, base-64, as the dictionary
                       cabinets of older versions stored them) under SEALED_PASS_PHRASE, a
                       pass phrase other than the installation's own of the tests
                       (INSTALLATION_PASS_PHRASE); its entries are short enough that each one
                       deciphered under that one is still text without control characters
                       or broken surrogates, which the older reader took for written text
"""
import base64
import hashlib
import os

from reportlab.lib.pagesizes import letter
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The pass phrase the sealed dictionary was enciphered under, and the one the tests'
# installation sets for itself over it.
SEALED_PASS_PHRASE = "sealed4test0phrase7other"
INSTALLATION_PASS_PHRASE = "install3test9phrase5mine"

# "Karim Haddad" in Arabic: base letters, and the presentation forms a shaper gives them
# (kaf initial, reh final, yeh initial, meem final; hah initial, dal final, alef and dal
# isolated).
ARABIC_NAME = "\u0643\u0631\u064A\u0645 \u062D\u062F\u0627\u062F"
ARABIC_FORMS = "\uFEDB\uFEAE\uFEF3\uFEE2 \uFEA3\uFEAA\uFE8D\uFEA9"
FULL_WIDTH_NAME = "\uFF2D\uFF41\uFF52\uFF49\uFF53\uFF4F\uFF4C \uFF36\uFF45\uFF47\uFF41"

NAMES = ["Anneliese Brandt", "Tobias Kettering", "O'Rourke", "Lindqvist-Berg", ARABIC_NAME,
         "Marisol Vega"]


def esc(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def width(text, size):
    return pdfmetrics.stringWidth(text, "Helvetica", size)


def footnote_marks():
    pdfmetrics.registerFont(TTFont("DejaVuSans", DEJAVU))
    c = canvas.Canvas(os.path.join(HERE, "footnote-marks.pdf"), pagesize=letter, invariant=1)
    c.setFont("Helvetica", 11)  # makes /F1 the page's Helvetica
    code = []
    # A mark raised by Ts inside the value's text object, a blank after it.
    code += ["BT /F1 11 Tf 72 720 Td (SSN 579-26-3381) Tj /F1 7 Tf 4 Ts (2) Tj",
             "/F1 11 Tf 0 Ts ( on file) Tj ET"]
    # A mark in its own BT, raised by its Tm, as word processors write it; the text after it
    # in a third one.
    first = "Counsel Anneliese Brandt"
    x = 72 + width(first, 11)
    code += ["BT /F1 11 Tf 1 0 0 1 72 690 Tm (%s) Tj ET" % first,
             "BT /F1 7 Tf 1 0 0 1 %.3f 694 Tm (3) Tj ET" % x,
             "BT /F1 11 Tf 1 0 0 1 %.3f 690 Tm ( signed the brief) Tj ET" % (x + width("3", 7))]
    # A phone number and its mark raised by Tm, and the comma after the mark.
    first = "Call (512) 555-0251"
    x = 72 + width(first, 11)
    code += ["BT /F1 11 Tf 1 0 0 1 72 660 Tm (%s) Tj ET" % esc(first),
             "BT /F1 7 Tf 1 0 0 1 %.3f 664.5 Tm (4) Tj ET" % x,
             "BT /F1 11 Tf 1 0 0 1 %.3f 660 Tm (, after noon) Tj ET" % (x + width("4", 7))]
    # A mark lowered by Ts.
    code += ["BT /F1 11 Tf 72 630 Td (Fax 646-555-0123) Tj /F1 7 Tf -2.5 Ts (5) Tj",
             "/F1 11 Tf 0 Ts ( only at night) Tj ET"]
    c._code.extend(code)
    # Superscript and subscript characters right after values.
    c.setFont("DejaVuSans", 11)
    c.drawString(72, 600, "Witness Tobias Kettering\u00B9 holds 306-52-4471\u00B2 today")
    c.drawString(72, 575, "Reach (617) 555-0159\u00B3 or 415.555.0142\u2074 evenings")
    c.drawString(72, 550, "Badge 219-09-9999\u2082 of Marisol Vega\u2082 issued")
    # A number that continues a word of 255 letters, and one drawn over the end of the word
    # before it: the word finder cuts both words without a blank, on their own baseline.
    c._code.extend(["BT /F1 3 Tf 72 520 Td (%s) Tj ET" % ("Z" * 255 + "123-45-6789"),
                    "BT /F1 11 Tf 72 500 Td [(Item) 240 (246-80-1357)] TJ ( stays whole) Tj ET"])
    c.setFont("Helvetica", 11)
    c.drawString(72, 470, "Values kept on this page")
    c.showPage()
    c.save()


def folded_letters():
    pdfmetrics.registerFont(TTFont("DejaVuSans", DEJAVU))
    c = canvas.Canvas(os.path.join(HERE, "folded-letters.pdf"), pagesize=letter, invariant=1)
    c.setFont("DejaVuSans", 12)
    c.drawString(72, 720, "Claimant Sean O\u2019Rourke wrote twice")
    c.drawString(72, 690, "Witness Maja Lindqvist\u2011Berg signed")
    # Right to left, drawn as shown: the forms (and the words) from left to right reversed.
    c.drawString(72, 660, "Agent " + ARABIC_FORMS[::-1] + " approved")
    c.drawString(72, 630, "Typed " + FULL_WIDTH_NAME + " here")
    c.drawString(72, 600, "Values kept on this page")
    c.showPage()
    c.save()


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def encipher(text, phrase):
    if not text:
        return ""
    key = hashlib.md5(phrase.encode("utf-16-le")).digest()
    return base64.b64encode(rc4(key, text.encode("utf-16-le"))).decode("ascii")


def written(text):
    """The plausibility the older reader asked of a deciphered entry: whole UTF-16, no
    control character but tab and line ends, no U+FFFE or U+FFFF."""
    units = [int.from_bytes(text[i:i + 2], "little") for i in range(0, len(text), 2)]
    k = 0
    while k < len(units):
        u = units[k]
        if 0xD800 <= u <= 0xDBFF and k + 1 < len(units) and 0xDC00 <= units[k + 1] <= 0xDFFF:
            k += 2
            continue
        if 0xD800 <= u <= 0xDFFF or u in (0xFFFE, 0xFFFF) or u == 0 or (
                u < 0x20 and u not in (9, 10, 13)):
            return False
        k += 1
    return True


def dictionary_file(name, description, entries, enciphered, header):
    body = "".join(f'    "{i}" = cab {{\n      "word2" = text "{word}"\n'
                   f'      "code2" = text "{code}"\n    }}\n'
                   for i, (word, code) in enumerate(entries))
    return ('QSCAB 1\n# ' + header + '\n"NumGroups" = int 1\n"Dict0" = cab {\n'
            f'  "Name" = text "{name}"\n  "Desc" = text "{description}"\n'
            f'  "IsEncrypted" = bool {"true" if enciphered else "false"}\n'
            '  "Entries" = cab {\n' + body +
            '  }\n  "ExcludeWords" = cab {\n    "NumItems" = int 0\n  }\n}\nEND\n')


def dictionaries():
    header = "Made by make_search_fixtures.py."
    entries = [(n, "(b)(6)") for n in NAMES]
    with open(os.path.join(HERE, "search-dictionary.cfs"), "w", encoding="utf-8") as f:
        f.write(dictionary_file("Search names", "Names of the search fixtures", entries, False,
                                header))
    # Names and codes that, deciphered under the installation's pass phrase, the older
    # reader took for written text: the fault this fixture shows.
    sealed = [("Brandt", "b6"), ("Vega", "b6"), ("Kettering", "b7")]
    key = hashlib.md5(SEALED_PASS_PHRASE.encode("utf-16-le")).digest()
    wrong = hashlib.md5(INSTALLATION_PASS_PHRASE.encode("utf-16-le")).digest()
    for text in (t for entry in sealed for t in entry):
        garbled = rc4(wrong, rc4(key, text.encode("utf-16-le")))
        assert written(garbled), f"{text!r} deciphers to control characters: pick another"
    enciphered = [(encipher(w, SEALED_PASS_PHRASE), encipher(c, SEALED_PASS_PHRASE))
                  for w, c in sealed]
    with open(os.path.join(HERE, "sealed-dictionary.cfs"), "w", encoding="utf-8") as f:
        f.write(dictionary_file("Sealed names", "Names enciphered under another pass phrase",
                                enciphered, True, header))


footnote_marks()
folded_letters()
dictionaries()
