#!/usr/bin/env bash
# Makes the screenshots of the user's manual (docs/manual/shots/) with qsview itself, under a
# private X server: the window with the plug-in's menu open and an area drawn, and the
# dialogs the manual shows, each as first shown. Run it after the build when a window or a
# dialog the manual shows has changed:
#
#   bash scripts/make_manual_shots.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$here/docs/manual/shots
work=$(mktemp -d "${TMPDIR:-/tmp}/qs-manual.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config HOME=$work
mkdir -p "$out" "$work/data"

cat >"$work/window.txt" <<'SCRIPT'
menu Extensions
menu Redacting
shot
button "Draw Redacting Areas"
drag 72 430 330 470
SCRIPT
# Steps 00.. as qsview numbers them: the menu open, then the area drawn.
"$here/scripts/with-display.sh" "$build/bin/qsview" "$here/resources/sample/sample.pdf" \
  --size 1000x760 --run "$work/window.txt" --screenshots "$work/window" >/dev/null
cp "$work/window/03-shot.png" "$out/menu.png"
cp "$(ls "$work"/window/*-drag.png | tail -1)" "$out/window.png"

"$here/scripts/with-display.sh" "$build/bin/qsview" --dialogs "$work/dialogs" \
  "$here/resources/sample/sample.pdf" >/dev/null
for name in MARKUP_TEXT_PATTERN MARKUP_SETTINGS EDIT_DICTIONARY SELECT_EXEMPTION_CODE \
  PREF_GENERAL PREF_REDACTING WORKFLOW_SETUP WORKFLOW; do
  cp "$work/dialogs/IDD_$name.png" "$out/$(echo "$name" | tr 'A-Z_' 'a-z-').png"
done
ls -l "$out"
