#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test menutrave.
# Idempotent: skips apt entirely when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's own dialogs and buttons in Italian
  qt6-translations-l10n
  fonts-wine fonts-liberation2
  # the calculation report: cairo's PDF surface, the font it embeds, and
  # pdftotext/pdffonts/pdftoppm to read it back in tests and docs
  libcairo2-dev fonts-dejavu-core poppler-utils
  python3 python3-ezdxf
  # the annotated DXF is drawn by LibreCAD in a test
  librecad
  clang libclang-rt-14-dev
  locales
  # make package: dpkg-shlibdeps computes Depends; the scalable icon is drawn
  # with Qt's SVG module; the check validates the desktop entry and the
  # AppStream metadata and runs lintian
  dpkg-dev file desktop-file-utils qt6-svg-dev appstream lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests check that an Italian C library locale changes nothing.
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  if ! grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'it_IT.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
fi
