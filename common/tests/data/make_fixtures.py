#!/usr/bin/env python3
"""Writes the text fixtures of the common tests into this folder.

keyvalue_lf.txt and keyvalue_crlf.txt: the same key=value lines with LF and with CR LF line
ends, including a 12,000-character line whose value holds "=" past its 9,999th byte.
dictionary.csv and dictionary.tsv: the same delimited records with "," and with tab as the
separator, ending in a quoted field that the end of the file leaves open.
"""
from pathlib import Path

HERE = Path(__file__).resolve().parent

LONG_VALUE = "A" * 9990 + "=tail" + "B" * 2000  # "LONG=" + this is 12,000 characters
assert len("LONG=" + LONG_VALUE) == 12000

KEY_VALUE_LINES = [
    "# Named patterns",
    "  # an indented comment",
    "",
    "  ",
    "SSN = \\d{3}-\\d{2}-\\d{4}  ",
    "EIN=",
    "  PHONE\t=\t\\(\\d{3}\\) \\d{3}-\\d{4}",
    "=orphan value",
    "no equals sign here",
    "DATE1=first",
    "DATE1=second",
    "EMAIL=[\\w.]+@[\\w.]+ # not a comment",
    "LONG=" + LONG_VALUE,
    "LAST=no line end after this line",
]


def write_key_value(name, line_end):
    text = line_end.join(KEY_VALUE_LINES)  # the last line has no line end
    (HERE / name).write_bytes(text.encode("utf-8"))


# Records as lines; {s} stands for the separator.
DICTIONARY_LINES = [
    "Word{s}Code{s}Note",
    '"Smith, John"{s}B6{s}plain',
    '"He said ""no"""{s}B7{s}"two',
    'lines"',
    "",
    '5" pipe{s}B5{s}stray quote',
    "{s}empty first{s}",
    "trailing{s}sep{s}",
    "",
    "",
    "{s}",
    "Zoë{s}\"a{s}b\"{s}x",
    'tail{s}"never closed',
    "more text",
    "",
]


def write_delimited(name, separator):
    text = "\n".join(line.format(s=separator) for line in DICTIONARY_LINES)
    (HERE / name).write_bytes(text.encode("utf-8"))


if __name__ == "__main__":
    write_key_value("keyvalue_lf.txt", "\n")
    write_key_value("keyvalue_crlf.txt", "\r\n")
    write_delimited("dictionary.csv", ",")
    write_delimited("dictionary.tsv", "\t")
