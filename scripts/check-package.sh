#!/usr/bin/env bash
# Builds the Debian package with `make package` and checks its fields, its
# files and their metadata, and that lintian finds no error or warning. With --install (or CI set), and as root or with sudo, it also installs
# the package with apt-get, runs both programs from /usr/bin and removes it.
set -uo pipefail
cd "$(dirname "$0")/.."

install=0
case "${1:-}" in
  --install) install=1 ;;
  "") [ -n "${CI:-}" ] && [ "${CI}" != false ] && install=1 ;;
  *) echo "usage: $0 [--install]" >&2; exit 2 ;;
esac

build=build-package
passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok   $1"; }
bad() { failed=$((failed + 1)); echo "FAIL $1"; }
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then ok "$name"; else bad "$name"; fi
}
finish() {
  echo "package: $passed passed, $failed failed"
  if [ "$failed" -eq 0 ]; then exit 0; else exit 1; fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -f "$build"/menutrave_*.deb
if make package; then ok "make package"; else bad "make package"; finish; fi

debs=("$build"/menutrave_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  bad "one package in $build (found: ${debs[*]})"
  finish
fi
deb=${debs[0]}
echo "checking $deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
# Package names of a relation field, one a line, without versions.
names() { field "$1" | tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' -e '/^$/d'; }
has_name() { names "$1" | grep -qx -- "$2"; }
version=$(sed -n 's/^project(menutrave VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

check "Package is menutrave" test "$(field Package)" = menutrave
check "Version is $version (from project())" test "$(field Version)" = "$version"
check "Architecture is $(dpkg --print-architecture)" \
  test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "Section is science" test "$(field Section)" = science
check "Maintainer set" test -n "$(field Maintainer)"
check "Description set" test -n "$(field Description)"
for p in libqt6widgets6 libc6 qt6-translations-l10n; do
  check "Depends has $p" has_name Depends "$p"
done
for p in fonts-wine fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra; do
  check "Recommends has $p" has_name Recommends "$p"
done
echo "Depends: $(field Depends)"

# Contents.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$work/files"
doc=/usr/share/doc/menutrave
for f in /usr/bin/menutrave /usr/bin/menutrave-calc /usr/share/applications/menutrave.desktop \
         /usr/share/metainfo/org.example.menutrave.metainfo.xml \
         /usr/share/man/man1/menutrave.1.gz /usr/share/man/man1/menutrave-calc.1.gz \
         $doc/copyright $doc/changelog.gz $doc/README.md.gz $doc/guida.md.gz \
         $doc/esempi/tre-campate.csv $doc/esempi/tre-campate.trave \
         /usr/share/icons/hicolor/scalable/apps/menutrave.svg \
         "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/menutrave/menutrave-relazione.so"; do
  check "contains $f" grep -qx -- "$f" "$work/files"
done
# The guide's pictures beside it, as its links name them.
for image in $(grep -o '!\[[^]]*\]([^)]*)' docs/guida.md | sed 's/.*(\(.*\))$/\1/'); do
  check "contains $doc/$image" grep -qx -- "$doc/$image" "$work/files"
done
for size in 16 24 32 48 64 128 256; do
  check "contains the ${size}x${size} icon" \
    grep -qx -- "/usr/share/icons/hicolor/${size}x${size}/apps/menutrave.png" "$work/files"
done
check "no menutrave-artwork" bash -c "! grep -q 'menutrave-artwork' '$work/files'"
check "everything under /usr" bash -c "! grep -v '^/usr\(/\|$\)' '$work/files' | grep -v '^/$' | grep -q ."

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in "$root"/usr/bin/* "$root"/usr/lib/*/menutrave/*.so; do
  check "$(basename "$f") is stripped" bash -c "file -b '$f' | grep -q ', stripped'"
  check "$(basename "$f") has no .comment section" \
    bash -c "! objdump -h '$f' | grep -q ' \.comment '"
done

# The changelog's latest entry is this version.
changelog_version=$(gzip -dc "$root$doc/changelog.gz" | sed -n '1s/^menutrave (\([^)]*\)).*/\1/p')
check "changelog's latest entry is $version" test "$changelog_version" = "$version"
metainfo="$root/usr/share/metainfo/org.example.menutrave.metainfo.xml"
release_version=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
check "AppStream's latest release is $version" test "$release_version" = "$version"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  check "$(basename "$page") names version $version" \
    bash -c "gzip -dc '$page' | head -n 1 | grep -qF '\"menutrave $version\"'"
done
check "copyright is machine-readable" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root$doc/copyright"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  check "$(basename "$page") formats without warnings" \
    bash -c "test -z \"\$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '$page' 2>&1 >/dev/null)\""
done
svg="$root/usr/share/icons/hicolor/scalable/apps/menutrave.svg"
check "scalable icon is an SVG drawing" grep -q '<svg' "$svg"

# AppStream: no network here, so the screenshot's address is checked for
# its form only.
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate" \
    appstreamcli validate --no-net "$metainfo"
else
  bad "appstreamcli missing (package appstream)"
fi

# Debian's own checks; any error or warning fails, the rest is shown.
if command -v lintian >/dev/null; then
  lintian --display-info --fail-on error,warning "$deb" > "$work/lintian" 2>&1
  status=$?
  cat "$work/lintian"
  check "lintian: no error or warning" test "$status" -eq 0
else
  bad "lintian missing (package lintian)"
fi

# Each icon's PNG header carries the size its folder names.
png_size() {
  python3 -c 'import struct,sys
d=open(sys.argv[1],"rb").read(24)
assert d[:8]==b"\x89PNG\r\n\x1a\n" and d[12:16]==b"IHDR"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"
}
for icon in "$root"/usr/share/icons/hicolor/*/apps/menutrave.png; do
  [ -f "$icon" ] || continue
  dir=$(basename "$(dirname "$(dirname "$icon")")")
  check "icon $dir is a ${dir} PNG" test "$(png_size "$icon" 2>/dev/null)" = "$dir"
done

desktop="$root/usr/share/applications/menutrave.desktop"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate" desktop-file-validate "$desktop"
else
  echo "skip desktop-file-validate (package desktop-file-utils not installed)"
fi
for key in 'Keywords' 'Keywords\[it\]' 'GenericName\[it\]' 'Comment\[it\]'; do
  check "desktop entry has ${key//\\/}" grep -q "^$key=" "$desktop"
done
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
check "desktop Exec '$exec_name' is in /usr/bin" test -x "$root/usr/bin/$exec_name"
check "desktop Icon '$icon_name' is installed" \
  bash -c "ls '$root'/usr/share/icons/hicolor/*/apps/'$icon_name'.png >/dev/null 2>&1"

if [ "$install" -eq 0 ]; then
  echo "skip install and run (pass --install, or set CI, on a throwaway machine)"
  finish
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}
if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  bad "install needs root or sudo without a password"
  finish
fi
# Never replace or remove a menutrave the machine already has.
if dpkg-query -W -f='${Status}' menutrave 2>/dev/null | grep -q 'ok installed'; then
  bad "menutrave is already installed here; not touching it"
  finish
fi

if as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "./$deb"; then
  ok "apt-get install ./$deb"
else
  bad "apt-get install ./$deb"
  finish
fi

# The default inputs' worked example.
expected='intervalli usati: 459
primo nullo: 0,31
ultimo nullo: 3,34
Momento in campata: 80,6404
Posizione da inizio trave: 1,83'
actual=$(cd "$work" && /usr/bin/menutrave-calc --sep , --dxf grafico.dxf 4,6 70,75 37,31 129,19)
status=$?
check "menutrave-calc exits 0" test "$status" -eq 0
check "menutrave-calc prints the default inputs' results" test "$actual" = "$expected"
check "menutrave-calc writes the 35815-byte DXF" test "$(stat -c %s "$work/grafico.dxf" 2>/dev/null)" = 35815
(cd "$work" && /usr/bin/menutrave-calc --sep , --relazione relazione.pdf 4,6 70,75 37,31 129,19 >/dev/null)
check "menutrave-calc writes a report through its module" \
  bash -c "head -c 5 '$work/relazione.pdf' | grep -qx -- '%PDF-'"
check "menutrave-calc --version prints $version" test "$(/usr/bin/menutrave-calc --version)" = "menutrave-calc $version"
check "menutrave --version prints $version without a display" \
  test "$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/menutrave --version 2>/dev/null)" = "menutrave $version"

# The window: still running after 2 s, then ended by the signal, not a crash.
(cd "$work" && QT_QPA_PLATFORM=offscreen exec timeout 5 /usr/bin/menutrave) &
pid=$!
sleep 2
if kill -0 "$pid" 2>/dev/null; then
  ok "menutrave still running after 2 s"
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  check "menutrave ended by SIGTERM (status $status)" test "$status" -eq 143
else
  wait "$pid"
  bad "menutrave exited early with status $?"
fi

if as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -q menutrave; then
  ok "apt-get remove menutrave"
else
  bad "apt-get remove menutrave"
fi
check "/usr/bin/menutrave gone" test ! -e /usr/bin/menutrave
finish
