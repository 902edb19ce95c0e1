#!/usr/bin/env bash
# Checks the built user's manual: qpdf finds it whole, its text holds each chapter and the
# command line, and it carries its screenshots. Exit 77 (skipped) without the tools.
set -u
manual=$1
for tool in qpdf pdftotext pdfimages; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
[ -f "$manual" ] || { echo "no manual at $manual"; exit 1; }
qpdf --check "$manual" >/dev/null || { echo "qpdf --check fails on $manual"; exit 1; }
text=$(pdftotext "$manual" -)
status=0
for heading in "What Quillshade does" "Redacting a document, step by step" "Marking up content" \
  "Exemption codes" "Redacting dictionaries" "Redacting marked content" \
  "The \"Review and Redact\" workflow" "The menus and the toolbar" "Preferences" \
  "Redacting from the command line" "qshost batch --command"; do
  grep -qF -- "$heading" <<<"$text" || { echo "missing: $heading"; status=1; }
done
images=$(pdfimages -list "$manual" | tail -n +3 | wc -l)
[ "$images" -ge 8 ] || { echo "only $images pictures"; status=1; }
exit $status
