"""Writes a three-page document whose outline holds one bookmark per action to check.

Usage: make_validation_fixture.py OUT.pdf

Each bookmark's title names its case; its /A is the action. Beside the document the caller
puts "present.pdf" and "launch.sh" (and leaves "missing.pdf" out).
"""
import sys

import pikepdf
from pikepdf import Array, Dictionary, Name, String


def main(out):
    pdf = pikepdf.new()
    for _ in range(3):
        pdf.add_blank_page(page_size=(300, 400))
    pages = [p.obj for p in pdf.pages]
    # A page object that is not in the page tree: what a destination points at once its
    # page was deleted.
    orphan = pdf.make_indirect(Dictionary(Type=Name.Page, MediaBox=Array([0, 0, 300, 400])))

    def goto(dest):
        return Dictionary(S=Name.GoTo, D=dest)

    actions = [
        ("page 2", goto(Array([pages[1], Name.Fit]))),
        ("page 12", goto(Array([11, Name.Fit]))),
        ("deleted page", goto(Array([orphan, Name.Fit]))),
        ("named chapter", goto(String("chapter"))),
        ("named nowhere", goto(String("nowhere"))),
        ("remote missing", Dictionary(S=Name.GoToR, F=String("missing.pdf"),
                                      D=Array([0, Name.Fit]))),
        ("remote present", Dictionary(S=Name.GoToR, F=String("present.pdf"),
                                      D=Array([0, Name.Fit]))),
        ("launch without file", Dictionary(S=Name.Launch)),
        ("launch url file", Dictionary(S=Name.Launch, F=Dictionary(
            FS=Name.URL, F=String("http://example.org/a.pdf")))),
        ("launch script", Dictionary(S=Name.Launch, F=String("launch.sh"))),
        ("uri www", Dictionary(S=Name.URI, URI=String("www.example.org"))),
        ("uri malformed", Dictionary(S=Name.URI, URI=String("http//example.org"))),
        ("uri empty", Dictionary(S=Name.URI, URI=String("  "))),
        ("uri good", Dictionary(S=Name.URI, URI=String(" https://example.org/a.html "))),
        ("uri relative", Dictionary(S=Name.URI, URI=String("docs/index.html"))),
        ("uri mailto", Dictionary(S=Name.URI, URI=String("mailto:someone@example.org"))),
        ("script", Dictionary(S=Name.JavaScript, JS=String("app.alert('hello');"))),
        ("script page", Dictionary(S=Name.JavaScript, JS=String("this.pageNum = 2;"))),
        ("named action", Dictionary(S=Name.Named, N=Name.NextPage)),
        ("thread", Dictionary(S=Name.Thread, D=0)),
    ]

    outlines = pdf.make_indirect(Dictionary(Type=Name.Outlines))
    items = []
    for title, action in actions:
        items.append(pdf.make_indirect(Dictionary(Title=String(title), Parent=outlines,
                                                  A=pdf.make_indirect(action))))
    for i, item in enumerate(items):
        if i > 0:
            item.Prev = items[i - 1]
        if i + 1 < len(items):
            item.Next = items[i + 1]
    outlines.First = items[0]
    outlines.Last = items[-1]
    outlines.Count = len(items)
    pdf.Root.Outlines = outlines
    pdf.Root.Names = Dictionary(Dests=Dictionary(
        Names=Array([String("chapter"), Array([pages[2], Name.Fit])])))
    pdf.save(out)


if __name__ == "__main__":
    main(sys.argv[1])
