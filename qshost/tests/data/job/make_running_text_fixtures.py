#!/usr/bin/python3
"""Makes the main job's fixtures of running text and leaders with the producers people use
(run from anywhere; writes beside this script). Each writes its source here, then runs the
producer on it:

  running-letter.fodt -> running-letter.pdf    LibreOffice Writer (soffice --headless
      --convert-to pdf): a letter whose justified paragraphs wrap values at a blank between
      two lines ("Affleck & Offerman" / "LLP", "(718)" / "555-0153", "Duluth, MN" / "55802",
      "1 March" / "2025", "PO" / "Box 2291", "Suite" / "410"); an address block whose name
      line must not join the company line under it; tab leaders of dots, dashes and
      underscores (Writer draws the leader and the value as two shows), and a signature line
      typed with underscores against the name; a list of enclosures whose dotted leaders run
      to the right margin, the page number of one line before a line that starts "Park Lane"
      (read as one, a street address)
  running-lease.man -> running-lease.pdf       groff (groff -man -Tpdf, hyphenation off): a man
      page whose justified paragraphs wrap "(612)" / "555-0188" and "Quennell Holdings" /
      "Inc."
  running-columns.html -> running-columns.pdf  WeasyPrint: two CSS columns, justified, that
      wrap "(503)" / "555-0162" and "Harbridge Roofing" / "Ltd.", and a table whose rows would
      read as a date if they were joined ("Reviewed on 1 March" over "2025 budget lines")
  leaders.ps -> leaders.pdf                    Ghostscript's pdfwrite (gs -sDEVICE=pdfwrite),
      from a form "printed" to PostScript: each leader and its value one show string
      ("Social Security No.......529-38-1047", "Signed for____Horatio Quennell"), and
      numbers after a single dot or dash that are not values
  running-dictionary.cfs                       a redacting dictionary "Running text names"
      holding "Horatio Quennell"

The places where the paragraphs wrap were found by trying the producers' own line breaking
(LibreOffice 7.4, groff 1.22, WeasyPrint 57, with the fonts of Debian 12): another version
or font may wrap elsewhere, and then the words before a value need changing until it wraps
at its blank again.
"""
import html
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1735689600")


def write(name, text):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        f.write(text)


def run(*args):
    subprocess.run(args, check=True, cwd=HERE, env=ENV, capture_output=True)


LETTER_STYLES = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"
   style:font-family-generic="roman"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:paragraph-properties fo:margin-top="0in" fo:margin-bottom="0in"/>
   <style:text-properties style:font-name="Liberation Serif" fo:font-size="11pt"
    fo:language="en" fo:country="US"/>
  </style:default-style>
  <style:style style:name="Body" style:family="paragraph">
   <style:paragraph-properties fo:text-align="justify" fo:margin-bottom="0.08in"/>
  </style:style>
  <style:style style:name="Dots" style:family="paragraph">
   <style:paragraph-properties><style:tab-stops>
    <style:tab-stop style:position="3.5in" style:type="right" style:leader-style="dotted"
     style:leader-text="."/>
   </style:tab-stops></style:paragraph-properties>
  </style:style>
  <style:style style:name="Contents" style:family="paragraph">
   <style:paragraph-properties><style:tab-stops>
    <style:tab-stop style:position="6.5in" style:type="right" style:leader-style="dotted"
     style:leader-text="."/>
   </style:tab-stops></style:paragraph-properties>
  </style:style>
  <style:style style:name="Dashes" style:family="paragraph">
   <style:paragraph-properties><style:tab-stops>
    <style:tab-stop style:position="3.5in" style:type="right" style:leader-style="solid"
     style:leader-text="-"/>
   </style:tab-stops></style:paragraph-properties>
  </style:style>
  <style:style style:name="Rule" style:family="paragraph">
   <style:paragraph-properties><style:tab-stops>
    <style:tab-stop style:position="3.5in" style:type="left" style:leader-style="solid"
     style:leader-text="_"/>
   </style:tab-stops></style:paragraph-properties>
  </style:style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="pm1">
   <style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in"
    fo:margin-top="0.8in" fo:margin-bottom="0.8in" fo:margin-left="1in" fo:margin-right="1in"/>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1"/>
 </office:master-styles>
 <office:body><office:text>
'''

LETTER_PARAGRAPHS = [
    "We have read your letter with care, and we have also looked again at the notes of the "
    "inspection that took place in the spring. Before anything else we should say that we act "
    "for our client Affleck & Offerman LLP, which has asked us to set out its position on the "
    "repairs, the rent that is held back and the deposit.",
    "The property manager can show the rooms to your surveyor on any working day of the "
    "coming month. She keeps the keys, the meter readings and the list of the furniture that "
    "stays with the flat. If that suits you, you may reach her during the opening hours of "
    "the office that are posted by the door of the lobby at (718) 555-0153 on weekdays before "
    "noon, or leave a message with the front desk.",
    "The photographs that were taken when the tenants moved out have been sealed in one "
    "folder. That folder, together with the letters that both sides have written since then, "
    "is held at the records office in Duluth, MN 55802, which will send certified copies to "
    "anyone the court names.",
    "Nothing in this letter changes the dates that the parties agreed at the last conference. "
    "The experts will file their reports a week before the parties meet, and in particular "
    "the hearing set by the court for 1 March 2025 will go ahead unless the judge orders "
    "otherwise.",
    "If your client accepts the figures in the schedule, we would ask you to have the release "
    "signed in two copies by each of the parties named on its first page. Please send the "
    "signed copies within a week to PO Box 2291 at the county office, marked for the "
    "attention of the clerk.",
    "For the meeting we have booked a quiet place close to the station, with space for the "
    "experts as well as for counsel. The building has a lift and a small kitchen, and to save "
    "a journey the conference room at Suite 410 of the annex is booked for the whole "
    "afternoon of the conference.",
]


def letter():
    def p(text, style="Standard"):
        parts = [html.escape(x) for x in text.split("\t")]
        return f'  <text:p text:style-name="{style}">' + "<text:tab/>".join(parts) + "</text:p>\n"

    doc = LETTER_STYLES
    for line in ["Marguerite Osei", "Affleck & Offerman LLP", "PO Box 4410", "Duluth, MN 55806",
                 "", "12 February 2025", "", "Ambrose Tillingham", "Tillingham Legal Services",
                 "", "Dear Mr Tillingham,", ""]:
        doc += p(line)
    for paragraph in LETTER_PARAGRAPHS:
        doc += p(paragraph, "Body")
    doc += p("")
    doc += p("Enclosures:")
    doc += p("Schedule of dilapidations\t37", "Contents")
    doc += p("Park Lane entrance, photographs\t41", "Contents")
    doc += p("")
    doc += p("Social Security No.\t529-38-1047", "Dots")
    doc += p("Employer ID\t84-3051927", "Dashes")
    doc += p("Received by\tHoratio Quennell", "Rule")
    doc += p("Signed for____Horatio Quennell")
    doc += p("")
    doc += p("Yours sincerely,")
    doc += " </office:text></office:body>\n</office:document>\n"
    write("running-letter.fodt", doc)
    run("soffice", "--headless", "--convert-to", "pdf", "running-letter.fodt")


LEASE = r'''.\" A man page whose paragraphs wrap values at a blank (groff -man -Tpdf).
.TH LEASE 7 "" "" ""
.nh
.SH NAME
lease \- the terms of the lease
.SH DESCRIPTION
The tenant pays the rent on the first working day of each month to the managing agent, who
keeps the account and sends a statement every quarter.
With questions about the statement you may call the accounts desk and ask for the clerk who
looks after the statements of the tenants during office hours at (612) 555-0188 on any
weekday morning before eleven.
.PP
Notices under the lease are given in writing and are sent by post to the landlord's
registered office.
The landlord may change that office by a notice to the tenant, and until it does the notices
go to the address which the agent has kept since the lease was first granted, the office and
post room of Quennell Holdings Inc. in the old harbour building, where the managing agent
keeps the files.
.SH SEE ALSO
The schedule of the rooms and the inventory, which are kept with the lease.
'''


def lease():
    write("running-lease.man", LEASE)
    pdf = subprocess.run(["groff", "-man", "-Tpdf", "running-lease.man"], check=True, cwd=HERE,
                         env=ENV, capture_output=True).stdout
    with open(os.path.join(HERE, "running-lease.pdf"), "wb") as f:
        f.write(pdf)


COLUMNS_CSS = """@page { size: Letter; margin: 0.9in; }
body { font-family: 'DejaVu Serif'; font-size: 10pt; line-height: 1.3; }
h1 { font-size: 16pt; margin: 0 0 0.4em 0; }
.cols { column-count: 2; column-gap: 0.35in; text-align: justify; }
p { margin: 0 0 0.5em 0; }
table { border-collapse: collapse; margin-top: 1.2em; }
td { border: 0.5pt solid #444; padding: 3pt 5pt; width: 1.6in; vertical-align: top; }
"""

COLUMN_PARAGRAPHS = [
    "The committee thanks everyone who came along to the spring meeting in the school hall and "
    "stayed to help with the chairs and tables afterwards. The next meeting will be held in "
    "the same place, and the agenda will be posted on the notice board a week before.",
    "Volunteers who want to help with the autumn fair should speak to the organiser, who keeps "
    "the rota of stalls at (503) 555-0162 after six in the evening.",
    "The minutes of the last meeting were approved without changes, and the treasurer reported "
    "that the hall fund now stands above its target for the first time since the fund was "
    "opened.",
    "The repair of the church roof was carried out without delay by Harbridge Roofing Ltd. "
    "under the terms agreed with the diocese last winter.",
    "The bell ringers practise on Thursday evenings and would welcome new members of any age; "
    "no experience is needed, and the tower captain will teach anyone who comes along.",
    "The lending library in the porch has been restocked with books given by families in the "
    "village, and the children's shelf has doubled in size since the summer.",
]


def columns():
    body = "<h1>Parish newsletter</h1>\n<div class='cols'>\n"
    body += "".join(f"<p>{html.escape(p)}</p>\n" for p in COLUMN_PARAGRAPHS) + "</div>\n"
    body += ("<table><tr><td>Reviewed on 1 March</td><td>Room</td></tr>\n"
             "<tr><td>2025 budget lines</td><td>12 chairs</td></tr></table>\n")
    write("running-columns.html", "<html><head><meta charset='utf-8'><style>\n" + COLUMNS_CSS +
          "</style></head><body>\n" + body + "</body></html>\n")
    run("weasyprint", "running-columns.html", "running-columns.pdf")


LEADERS = """%!PS-Adobe-3.0
%%Title: Declaration printed to PostScript
%%BoundingBox: 0 0 612 792
%%Pages: 1
%%EndComments
%%Page: 1 1
/F { /Times-Roman findfont exch scalefont setfont } def
/L { moveto show } def
12 F
(Declaration of the claimant) 72 720 L
11 F
(Name of the claimant....................Horatio Quennell) 72 690 L
(Social Security No.......529-38-1047) 72 672 L
(Employer ID-----84-3051927) 72 654 L
(Date of birth . . . . . . .03/14/1971) 72 636 L
(Telephone.........312-555-0147) 72 618 L
(E-mail........h.quennell@example.com) 72 600 L
(Account no.__________4821 7730 1956) 72 582 L
(Signed for____Horatio Quennell) 72 564 L
(Batch 7.529-38-1047 of the series stays, and so does lot 12-84-3051927.) 72 534 L
(Chapter 3 .......... 17) 72 516 L
(Values kept on this page) 72 498 L
showpage
%%EOF
"""


def leaders():
    write("leaders.ps", LEADERS)
    run("gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", "leaders.pdf",
        "leaders.ps")


def dictionary():
    write("running-dictionary.cfs",
          'QSCAB 1\n# The name planted by make_running_text_fixtures.py.\n'
          '"NumGroups" = int 1\n"Dict0" = cab {\n  "Name" = text "Running text names"\n'
          '  "Desc" = text "Names after leaders and in running text"\n'
          '  "IsEncrypted" = bool false\n  "Entries" = cab {\n'
          '    "0" = cab {\n      "word2" = text "Horatio Quennell"\n'
          '      "code2" = text "(b)(6)"\n    }\n'
          '  }\n  "ExcludeWords" = cab {\n    "NumItems" = int 0\n  }\n}\nEND\n')


def main():
    letter()
    lease()
    columns()
    leaders()
    dictionary()


if __name__ == "__main__":
    main()
