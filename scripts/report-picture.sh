#!/bin/bash
# The guide's and the README's picture of the report's first page
# (docs/relazione.png), for the initial inputs, from a clean checkout: the
# page names the commit it was built from, and a "-dirty" one names none.
#
#   scripts/report-picture.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "report-picture.sh: commit first: the report would name a -dirty revision" >&2
  exit 1
fi
cmake --build "$build" --target menutrave-calc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/src/cli/menutrave-calc" --sep , --md 191,59 --td 196,26 --relazione "$work/r.pdf" \
  4,6 70,75 37,31 129,19 > /dev/null
if pdftotext -f 1 -l 1 "$work/r.pdf" - | grep -q -- "-dirty"; then
  echo "report-picture.sh: the build names a -dirty revision" >&2
  exit 1
fi
# A4 at 72 pixels per inch: 596 x 842.
pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$work/r.pdf" "$work/page"
cp "$work/page.png" docs/relazione.png
echo "docs/relazione.png: the first page of the report of $(git describe --always --abbrev=12)"
