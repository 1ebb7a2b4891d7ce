#!/usr/bin/env bash
# Whole-process time and peak memory of menutrave-calc's envelope for 10³,
# 10⁴ and 10⁵ rows of a 6 m span (601 samples each), with EI, the support
# faces and the table of values: the time should grow as the rows do, and
# the memory by little more than their text.
#
#   bench/envelope_rows.sh [path/to/menutrave-calc]   (default: build/src/cli/menutrave-calc)
#   COUNTS="1000 10000" bench/envelope_rows.sh
#
# Peak memory needs /usr/bin/time (Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
calc=${1:-$root/build/src/cli/menutrave-calc}
counts=${COUNTS:-1000 10000 100000}
if [ ! -x "$calc" ]; then
  echo "no executable at $calc: build first (make build) or pass its path" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Rows in equilibrium on L = 6 typed to two decimals, one in four pinned at
# the right end and one in four at the left, a third of them SLU.
rows() {
  awk -v n="$1" 'function t(h,  s) { s = h < 0 ? "-" : ""; h = h < 0 ? -h : h;
                                    return s int(h / 100) "," sprintf("%02d", h % 100) }
    BEGIN { print "nome;Q;Ms;Md;Ts;Td;tipo"; x = 12345
      for (k = 0; k < n; k++) {
        x = (x * 1103515245 + 12345) % 2147483648; Q = 1000 + x % 6000
        x = (x * 1103515245 + 12345) % 2147483648; Ms = x % 20000
        x = (x * 1103515245 + 12345) % 2147483648; Md = x % 20000
        if (k % 4 == 1) Ms = 0; if (k % 4 == 2) Md = 0
        ts = Q * 3 + int((Ms - Md) / 6); td = Q * 6 - ts
        print "C" k + 1 ";" t(Q) ";" t(Ms) ";" t(Md) ";" t(ts) ";" t(td) ";" (k % 3 == 0 ? "SLU" : "SLE quasi permanente")
      } }' > "$2"
}

printf '%8s %12s %14s\n' rows seconds "peak MB"
for n in $counts; do
  rows "$n" "$work/rows.csv"
  args=(--sep , --combinazioni "$work/rows.csv" --appoggio-sinistro 0,3 --appoggio-destro 0,3
        --distanza-d 0,5 --ei 50000 6)
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$work/time" "$calc" "${args[@]}" > /dev/null 2>"$work/err" || true
    read -r seconds kb < "$work/time"
    printf '%8s %12s %14s\n' "$n" "$seconds" "$((kb / 1024))"
  else
    start=$(date +%s.%N)
    "$calc" "${args[@]}" > /dev/null 2>"$work/err" || true
    printf '%8s %12s %14s\n' "$n" "$(echo "$(date +%s.%N) - $start" | bc)" "-"
  fi
done
