#!/usr/bin/env python3
"""Writes long-comments.pdf: one page with three notes whose comments are longer than a
summary line: Russian prose with blanks, Chinese text without blanks, and one Latin word of
wide letters without blanks. Each is far wider than the page when drawn on one line."""
import os

import pikepdf

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "long-comments.pdf")

COMMENTS = [
    ("Рецензент",
     "Этот договор содержит конфиденциальные сведения о клиентах, их адресах и номерах "
     "телефонов; перед передачей третьим лицам все такие сведения необходимо удалить "
     "безвозвратно, а сам документ проверить ещё раз."),
    ("审阅者", "本合同包含客户的机密信息，包括他们的地址和电话号码，在交给第三方之前必须永久删除所有"
     "这些信息，并再次检查整个文件，确保没有遗漏任何个人资料或财务数据。"),
    ("Reviewer", "W" * 90),
]

pdf = pikepdf.new()
page = pdf.add_blank_page(page_size=(612, 792))
annots = pikepdf.Array()
for i, (author, text) in enumerate(COMMENTS):
    annots.append(pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Annot, Subtype=pikepdf.Name.Text,
        Rect=[50, 700 - 40 * i, 70, 720 - 40 * i],
        Contents=pikepdf.String(text), T=pikepdf.String(author))))
page.Annots = annots
pdf.save(out, static_id=True)
