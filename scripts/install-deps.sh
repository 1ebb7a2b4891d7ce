#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test menutrave.
# Idempotent: skips apt entirely when everything is already present.
#   (none)   what building and testing everything needs (make test)
#   --run    only what building and running the window needs (make run)
#   --cross  also the ARM64 and Windows cross toolchains, QEMU and Wine
#            (make cross-arm64, make cross-windows; CI)
set -euo pipefail

cross=0
run_only=0
for arg in "$@"; do
  case "$arg" in
    --cross) cross=1 ;;
    --run) run_only=1 ;;
    *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

# The window: its build, Qt, the fonts it draws with and the report it writes.
packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # Qt's own dialogs and buttons in Italian
  qt6-translations-l10n
  fonts-wine fonts-liberation2
  # the calculation report: cairo's PDF surface and the fonts it embeds (the
  # oblique is in -extra); the page embeds the same files
  libcairo2-dev fonts-dejavu-core fonts-dejavu-extra
  locales
)

# Everything else that make test builds, runs and reads back.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # pdftotext/pdffonts/pdftoppm read the report back in tests and docs
  poppler-utils
  python3 python3-ezdxf
  # the annotated DXF is drawn by LibreCAD in a test
  librecad
  clang libclang-rt-14-dev
  # the project's format, checked in CI
  clang-format
  # the web page: its WebAssembly build and the browser its tests drive
  emscripten chromium
  # the page's fonts cut down and packed as WOFF2
  python3-fonttools python3-brotli
  # make package: dpkg-shlibdeps computes Depends; the scalable icon is drawn
  # with Qt's SVG module; the check validates the desktop entry and the
  # AppStream metadata and runs lintian
  dpkg-dev file desktop-file-utils qt6-svg-dev appstream lintian
)
if [ "$run_only" -eq 0 ]; then
  packages+=("${test_packages[@]}")
fi

# ARM64 runs under QEMU with the C library the cross packages install in
# /usr/aarch64-linux-gnu; the Windows build runs under Wine.
cross_packages=(
  g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64
)
if [ "$cross" -eq 1 ]; then
  packages+=("${cross_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # The lock timeout does not cover the package lists: wait for another apt.
  for try in $(seq 1 60); do
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q && break
    [ "$try" -lt 60 ] || exit 1
    sleep 10
  done
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# npm installs the browser tests' driver from its lockfile; a node that
# comes with its own npm needs no Debian one.
if [ "$run_only" -eq 0 ] && ! command -v npm >/dev/null 2>&1; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends npm
fi

# The tests check that an Italian C library locale changes nothing.
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  if ! grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'it_IT.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
fi
