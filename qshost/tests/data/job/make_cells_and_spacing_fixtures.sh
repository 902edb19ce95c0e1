#!/bin/sh
# Makes two fixtures with the producers themselves (LibreOffice 7.4 and pdfTeX of TeX Live
# 2022 on Debian 12, with microtype 3.0f):
#   touching-cells.pdf     LibreOffice Calc prints touching-cells.fods: a contact list whose
#                          e-mail and street fill their cells, so that Calc clips each to its
#                          box and draws the next cell's text from where the box ends;
#   letterspaced-name.pdf  pdflatex sets letterspaced-name.tex: a letter whose names are
#                          letter-spaced by microtype's \textls[200] (TJ -200 between the
#                          letters, -600 between the words, -333 between the line's other
#                          words), and lines that are not letter-spaced.
# Needs libreoffice-calc-nogui and texlive-latex-extra (microtype, lmodern).
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to pdf \
  --outdir "$work" "$here/touching-cells.fods" >/dev/null
cp "$work/touching-cells.pdf" "$here/"
(cd "$work" && SOURCE_DATE_EPOCH=1735689600 FORCE_SOURCE_DATE=1 \
  pdflatex -interaction=nonstopmode "$here/letterspaced-name.tex" >/dev/null)
cp "$work/letterspaced-name.pdf" "$here/"
