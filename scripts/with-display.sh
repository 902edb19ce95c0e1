#!/usr/bin/env bash
# Runs a command under a private X server of its own, for the tests that show windows:
#
#   scripts/with-display.sh [--accessible] COMMAND [ARGS...]
#
# Xvfb picks a free display number itself (-displayfd), so tests running side by side never
# share or fight over a display. GTK draws with cairo (GSK_RENDERER=cairo), fontconfig sees
# a fixed set of fonts and the dialogs keep their templates' font (QS_DIALOG_FONT, unless the
# caller sets it; empty: the desktop's), so what a window looks like does not depend on the
# machine. The server
# and its files go on every way out. Without Xvfb the command runs with no display at all (a
# test then skips), and the command's exit status is this script's.
#
# GTK's accessibility is off (GTK_A11Y=none, NO_AT_BRIDGE=1): the windows need no bus of
# assistive tools. --accessible leaves it on, for a command that brings its own D-Bus
# session with the accessibility bus (scripts/check_accessible.py).
set -u

accessibility=(GTK_A11Y=none NO_AT_BRIDGE=1)
if [ "${1:-}" = "--accessible" ]; then
  accessibility=(-u GTK_A11Y -u NO_AT_BRIDGE)
  shift
fi

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-display.sh: Xvfb is not installed; running without a display" >&2
  exec env -u DISPLAY -u WAYLAND_DISPLAY "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qs-display.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The fonts: the dialog font's stand-in, the faces metric-compatible with the standard PDF
# and Windows fonts (as a desktop maps them), a face for Chinese, Japanese and Korean text,
# and a fallback for the other scripts, nothing else.
mkdir -p "$work/fontcache" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/droid</dir>
  <cachedir>$work/fontcache</cachedir>
  <alias binding="same"><family>MS Shell Dlg</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Helvetica</family><accept><family>Liberation Sans</family></accept></alias>
  <alias binding="same"><family>Arial</family><accept><family>Liberation Sans</family></accept></alias>
  <alias binding="same"><family>Times</family><accept><family>Liberation Serif</family></accept></alias>
  <alias binding="same"><family>Times New Roman</family><accept><family>Liberation Serif</family></accept></alias>
  <alias binding="same"><family>Courier</family><accept><family>Liberation Mono</family></accept></alias>
  <alias binding="same"><family>Courier New</family><accept><family>Liberation Mono</family></accept></alias>
  <alias binding="same"><family>Sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="same"><family>Monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
CONF

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with-display.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    server=""
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "with-display.sh: Xvfb gave no display number" >&2
  exit 1
fi

env -u WAYLAND_DISPLAY "${accessibility[@]}" \
  DISPLAY=":$(head -n1 "$work/display")" \
  GDK_BACKEND=x11 \
  GSK_RENDERER=cairo \
  GSETTINGS_BACKEND=memory \
  XDG_RUNTIME_DIR="$work/runtime" \
  FONTCONFIG_FILE="$work/fonts.conf" \
  QS_DIALOG_FONT="${QS_DIALOG_FONT-Liberation Sans 8}" \
  "$@"
