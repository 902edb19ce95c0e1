#!/usr/bin/python3
"""Writes what bench/SearchBenchmark.cpp searches, with reportlab.

    /usr/bin/python3 bench/make_search_fixtures.py OUT_DIR

search-300.pdf        300 Letter pages of running text, 60 lines of Helvetica 9 a page, with
                      social security numbers, phone numbers, e-mail addresses and dates
                      planted in about one line in four, and entries of the dictionary below
                      in about one line in three.
dictionary-10000.txt  10,000 dictionary entries, one a line: made-up words and two-word
                      phrases, about one in twenty of which occur in the document.
"""
import os
import random
import sys

from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

COMMON = (
    "the report lists contact details for review by committee and notes that records "
    "were checked against filed statements of account with regard to payments made during "
    "quarter under audit including transfers refunds invoices and receipts"
).split()


def made_up_word(rng):
    return "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(4, 10)))


def planted(rng):
    kind = rng.randrange(4)
    if kind == 0:
        return "%03d-%02d-%04d" % (rng.randint(1, 665), rng.randint(1, 99), rng.randint(1, 9999))
    if kind == 1:
        return "(%03d) %03d-%04d" % (rng.randint(201, 989), rng.randint(200, 999),
                                     rng.randint(0, 9999))
    if kind == 2:
        return "%s.%s@%s.example.com" % (made_up_word(rng), made_up_word(rng), made_up_word(rng))
    return rng.choice(["March %d, %d", "%d/14/%d"]) % (rng.randint(1, 12), rng.randint(1990, 2024))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    rng = random.Random(300)
    entries = []
    seen = set()
    while len(entries) < 10000:
        entry = made_up_word(rng)
        if rng.random() < 0.25:
            entry += " " + made_up_word(rng)
        if entry not in seen:
            seen.add(entry)
            entries.append(entry)
    with open(os.path.join(out, "dictionary-10000.txt"), "w") as f:
        f.write("\n".join(entries) + "\n")
    used = entries[::20]

    c = canvas.Canvas(os.path.join(out, "search-300.pdf"), pagesize=letter, pageCompression=1)
    for page in range(300):
        t = c.beginText(56, 740)
        t.setFont("Helvetica", 9)
        t.setLeading(11.5)
        for line in range(60):
            words = [rng.choice(COMMON) for _ in range(12)]
            if rng.random() < 0.3:
                words.insert(rng.randrange(len(words)), rng.choice(used))
            if rng.random() < 0.25:
                words.insert(rng.randrange(len(words) + 1), planted(rng))
            t.textLine(" ".join(words))
        c.drawText(t)
        c.showPage()
    c.save()


if __name__ == "__main__":
    main()
