#!/usr/bin/python3
"""Writes the link fixtures of the link and bookmark retargeting tests (Debian's python3 with
pikepdf; run it in this folder). Pages are zero-based below.

links.pdf: twelve pages ("Page 1" ... "Page 12"); page 2 also prints "Details" twice.
  Named destinations: "secA2" -> 4, "end" -> 11.
  Outline: Intro -> 0; Chapter A -> 2 (XYZ 72 700) > A.1 -> 3, A.2 -> "secA2";
  Chapter B -> 8 > B.1 -> 10; Web -> a URI; <links-part3\\> -> 5 > Inside -> 9.
  Links (in page order, each page's list in this order):
    page 0: GoTo 3; GoTo "end"; GoTo 5; GoTo "secA2"; GoToR other.pdf page 2;
            URI "other.pdf"; URI "http://example.com/x"; Launch other.pdf
    page 1: GoTo 9; Named NextPage
    page 2: over the first "Details" GoTo 6; over the second GoTo 7; over the first again
            GoTo 6; over nothing GoTo 9
    page 5: URI "AAAA" + the object number of the "Chapter B" item
    page 11: Named NextPage; Named GoBack
other.pdf: five pages ("Other 1" ... "Other 5")."""

import pikepdf
from pikepdf import Array, Dictionary, Name, String


def make_pages(pdf, count, label, extra=None):
    font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1,
                                        BaseFont=Name.Helvetica))
    for i in range(count):
        text = f"BT /F1 24 Tf 72 700 Td ({label} {i + 1}) Tj ET"
        if extra and i in extra:
            text += extra[i]
        content = pdf.make_stream(text.encode())
        page = Dictionary(Type=Name.Page, MediaBox=Array([0, 0, 612, 792]),
                          Resources=Dictionary(Font=Dictionary(F1=font)), Contents=content)
        pdf.pages.append(pikepdf.Page(page))


def goto(pdf, index, view=None):
    return Dictionary(S=Name.GoTo, D=Array([pdf.pages[index].obj] + (view or [Name.Fit])))


def goto_named(name):
    return Dictionary(S=Name.GoTo, D=String(name))


def add_link(pdf, page, rect, action):
    annot = pdf.make_indirect(Dictionary(Type=Name.Annot, Subtype=Name.Link, Rect=Array(rect),
                                         Border=Array([0, 0, 0]), A=action))
    obj = pdf.pages[page].obj
    if "/Annots" not in obj:
        obj.Annots = Array()
    obj.Annots.append(annot)


def outline_items(parent, items):
    for i, item in enumerate(items):
        item.Parent = parent
        if i > 0:
            item.Prev = items[i - 1]
        if i + 1 < len(items):
            item.Next = items[i + 1]
    parent.First = items[0]
    parent.Last = items[-1]
    parent.Count = len(items)


def links_pdf():
    pdf = pikepdf.new()
    details = " BT /F1 12 Tf 72 500 Td (Details) Tj ET BT /F1 12 Tf 300 500 Td (Details) Tj ET"
    make_pages(pdf, 12, "Page", {2: details})
    pdf.Root.Names = Dictionary(Dests=Dictionary(Names=Array([
        String("end"), Array([pdf.pages[11].obj, Name.Fit]),
        String("secA2"), Array([pdf.pages[4].obj, Name.Fit])])))

    def item(title, action):
        return pdf.make_indirect(Dictionary(Title=String(title), A=action))

    root = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    intro = item("Intro", goto(pdf, 0))
    chapter_a = item("Chapter A", goto(pdf, 2, [Name.XYZ, 72, 700, 0]))
    a1 = item("A.1", goto(pdf, 3))
    a2 = item("A.2", goto_named("secA2"))
    chapter_b = item("Chapter B", goto(pdf, 8))
    b1 = item("B.1", goto(pdf, 10))
    web = item("Web", Dictionary(S=Name.URI, URI=String("https://example.com/")))
    named_part = item("<links-part3\\>", goto(pdf, 5))
    inside = item("Inside", goto(pdf, 9))
    outline_items(root, [intro, chapter_a, chapter_b, web, named_part])
    outline_items(chapter_a, [a1, a2])
    outline_items(chapter_b, [b1])
    outline_items(named_part, [inside])
    pdf.Root.Outlines = root

    def rect(i):
        return [72, 650 - 30 * i, 300, 670 - 30 * i]

    page0 = [goto(pdf, 3), goto_named("end"), goto(pdf, 5), goto_named("secA2"),
             Dictionary(S=Name.GoToR, F=String("other.pdf"), D=Array([2, Name.Fit])),
             Dictionary(S=Name.URI, URI=String("other.pdf")),
             Dictionary(S=Name.URI, URI=String("http://example.com/x")),
             Dictionary(S=Name.Launch, F=String("other.pdf"))]
    for i, action in enumerate(page0):
        add_link(pdf, 0, rect(i), action)
    add_link(pdf, 1, rect(0), goto(pdf, 9))
    add_link(pdf, 1, rect(1), Dictionary(S=Name.Named, N=Name.NextPage))
    add_link(pdf, 2, [70, 495, 125, 512], goto(pdf, 6))
    add_link(pdf, 2, [298, 495, 353, 512], goto(pdf, 7))
    add_link(pdf, 2, [70, 495, 125, 512], goto(pdf, 6))
    add_link(pdf, 2, [400, 100, 450, 120], goto(pdf, 9))
    add_link(pdf, 5, rect(0), Dictionary(S=Name.URI, URI=String("AAAA0")))
    add_link(pdf, 11, rect(0), Dictionary(S=Name.Named, N=Name.NextPage))
    add_link(pdf, 11, rect(1), Dictionary(S=Name.Named, N=Name.GoBack))
    pdf.save("links.pdf", static_id=True)

    # Saving numbers the objects anew: the placeholder takes the number "Chapter B" has in
    # the file, and a second save of the same objects keeps the numbers.
    def chapter_b_number(path):
        with pikepdf.open(path) as saved:
            item = saved.Root.Outlines.First.Next.Next
            assert str(item.Title) == "Chapter B"
            return item.objgen[0]

    number = chapter_b_number("links.pdf")
    with pikepdf.open("links.pdf", allow_overwriting_input=True) as saved:
        saved.pages[5].obj.Annots[0].A.URI = String(f"AAAA{number}")
        saved.save("links.pdf", static_id=True)
    assert chapter_b_number("links.pdf") == number


def other_pdf():
    pdf = pikepdf.new()
    make_pages(pdf, 5, "Other")
    pdf.save("other.pdf", static_id=True)


links_pdf()
other_pdf()
