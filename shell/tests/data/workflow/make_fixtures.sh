#!/bin/sh
# The workflow run's extra documents, beside the sample document:
#   encrypted.pdf  the sample document encrypted with AES-256 under an owner password only
#                  (it opens without a password, every permission granted)
#   damaged.pdf    a header and nothing a reader can use (written by hand)
set -e
here=$(dirname "$0")
qpdf --encrypt "" "workflow-owner" 256 -- "$here/../../../../resources/sample/sample.pdf" \
  "$here/encrypted.pdf"
printf '%%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R\nthis file ends before its pages\n' \
  >"$here/damaged.pdf"
