#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Quillshade needs.
# Run as root or through sudo; installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config git python3 clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libqpdf-dev libpcre2-dev libicu-dev nettle-dev zlib1g-dev
  qpdf poppler-utils libfreetype-dev fonts-urw-base35 poppler-data ghostscript python3-reportlab python3-cairo
  libharfbuzz-dev libfontconfig-dev fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
  fonts-dejavu-core fonts-droid-fallback
  t1utils fontforge-nox lmodern
  libjpeg-dev libopenjp2-7-dev libjbig2dec0-dev libtiff-dev libpoppler-glib-dev libcairo2-dev
  libpango1.0-dev
  python3-pil python3-fitz
  duktape-dev
  python3-fonttools
  libtinyxml2-dev
  mupdf-tools python3-pikepdf bsdutils
  libgtk-4-dev xvfb xauth
  zxing-cpp-tools zbar-tools
  python3-gi gir1.2-atspi-2.0 at-spi2-core dbus xdotool openbox xclip scrot libxfixes-dev
  libgsf-1-dev libgsf-bin libemail-outlook-message-perl libemail-address-perl
  libcurl4-openssl-dev libcpp-httplib-dev util-linux iproute2
  weasyprint libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
