#!/usr/bin/python3
"""Writes the outline fixtures of the page-group tests (Debian's python3 with pikepdf; run it
in this folder).

outline.pdf: twelve pages ("Page 1" ... "Page 12") and a nested outline (pages zero-based):
  Cover -> 0
  Part A.1 -> 4
    Chapter 1 -> 5
      Section 1.1 -> 6
      Script -> 7 (a JavaScript action setting this.pageNum)
    Chapter 2 -> 3 (before its parent's page)
  Part B -> 4 (the page of the bookmark before it)
    Chapter 3 -> 10
  (empty title) -> 9
  Links -> a URI action (no page)
    Appendix -> 11

outline-cycle.pdf: four pages; "Loop" -> 0 whose child "Inner" -> 2 has "Loop" as its next
sibling and its own first child, so a walk that follows the links blindly never ends.

outline-titles.pdf: five pages, one top-level bookmark a page, with titles a file name must
never carry as they are: "../../escaped-by-title" -> 0, ".." -> 1, "a/b\\c" -> 2,
"CON.txt" -> 3, "tab\\there " (a tab and a trailing blank) -> 4, each with a child
"../up" on its page.

outline-doubling.pdf: three pages; top level "Self" -> 0 and "Pair" -> 1. "Self" is its own
first child; "Pair" has the children "A" -> 1 and "B" -> 2, "A" has "B" as its first child
and "B" has "A": a walk that only stops at loops within one list of siblings doubles at each
level. Each of the four items once, in pre-order: Self, Pair, A, B."""

import pikepdf
from pikepdf import Array, Dictionary, Name, String


def make_pages(pdf, count):
    font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1,
                                        BaseFont=Name.Helvetica))
    for i in range(count):
        content = pdf.make_stream(f"BT /F1 24 Tf 72 700 Td (Page {i + 1}) Tj ET".encode())
        page = Dictionary(Type=Name.Page, MediaBox=Array([0, 0, 612, 792]),
                          Resources=Dictionary(Font=Dictionary(F1=font)), Contents=content)
        pdf.pages.append(pikepdf.Page(page))


def goto(pdf, index):
    return Dictionary(S=Name.GoTo, D=Array([pdf.pages[index].obj, Name.Fit]))


def link(parent, items):
    """Sets /Parent, /Prev, /Next, /First, /Last and /Count of a list of outline items."""
    for i, item in enumerate(items):
        item.Parent = parent
        if i > 0:
            item.Prev = items[i - 1]
        if i + 1 < len(items):
            item.Next = items[i + 1]
    parent.First = items[0]
    parent.Last = items[-1]
    parent.Count = len(items)


def item(pdf, title, action):
    return pdf.make_indirect(Dictionary(Title=String(title), A=action))


def outline_pdf():
    pdf = pikepdf.new()
    make_pages(pdf, 12)
    root = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    cover = item(pdf, "Cover", goto(pdf, 0))
    part_a = item(pdf, "Part A.1", goto(pdf, 4))
    chapter1 = item(pdf, "Chapter 1", goto(pdf, 5))
    section = item(pdf, "Section 1.1", goto(pdf, 6))
    script = item(pdf, "Script", Dictionary(S=Name.JavaScript, JS=String("this.pageNum = 7;")))
    chapter2 = item(pdf, "Chapter 2", goto(pdf, 3))
    part_b = item(pdf, "Part B", goto(pdf, 4))
    chapter3 = item(pdf, "Chapter 3", goto(pdf, 10))
    untitled = item(pdf, "", goto(pdf, 9))
    links = item(pdf, "Links", Dictionary(S=Name.URI, URI=String("https://example.com/")))
    appendix = item(pdf, "Appendix", goto(pdf, 11))
    link(root, [cover, part_a, part_b, untitled, links])
    link(part_a, [chapter1, chapter2])
    link(chapter1, [section, script])
    link(part_b, [chapter3])
    link(links, [appendix])
    pdf.Root.Outlines = root
    pdf.save("outline.pdf", static_id=True)


def cycle_pdf():
    pdf = pikepdf.new()
    make_pages(pdf, 4)
    root = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    loop = item(pdf, "Loop", goto(pdf, 0))
    inner = item(pdf, "Inner", goto(pdf, 2))
    link(root, [loop])
    link(loop, [inner])
    inner.Next = loop
    inner.First = inner
    inner.Last = inner
    pdf.Root.Outlines = root
    pdf.save("outline-cycle.pdf", static_id=True)


def titles_pdf():
    pdf = pikepdf.new()
    make_pages(pdf, 5)
    root = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    titles = ["../../escaped-by-title", "..", "a/b\\c", "CON.txt", "tab\there "]
    items = [item(pdf, title, goto(pdf, i)) for i, title in enumerate(titles)]
    link(root, items)
    for i, parent in enumerate(items):
        link(parent, [item(pdf, "../up", goto(pdf, i))])
    pdf.Root.Outlines = root
    pdf.save("outline-titles.pdf", static_id=True)


def doubling_pdf():
    pdf = pikepdf.new()
    make_pages(pdf, 3)
    root = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    self_item = item(pdf, "Self", goto(pdf, 0))
    pair = item(pdf, "Pair", goto(pdf, 1))
    a = item(pdf, "A", goto(pdf, 1))
    b = item(pdf, "B", goto(pdf, 2))
    link(root, [self_item, pair])
    link(pair, [a, b])
    self_item.First = self_item
    self_item.Last = self_item
    a.First = b
    a.Last = b
    b.First = a
    b.Last = a
    pdf.Root.Outlines = root
    pdf.save("outline-doubling.pdf", static_id=True)


outline_pdf()
cycle_pdf()
titles_pdf()
doubling_pdf()
