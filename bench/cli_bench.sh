#!/usr/bin/env bash
# Whole-process timing of menutrave-calc on a 1000 m span (100001 samples,
# 1600056 DXF lines) and its peak memory for a long and a short span.
#
#   bench/cli_bench.sh [path/to/menutrave-calc]   (default: build/src/cli/menutrave-calc)
#   RUNS=20 bench/cli_bench.sh
#
# Uses hyperfine when installed, else a plain loop; peak memory needs
# /usr/bin/time (Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
calc=${1:-$root/build/src/cli/menutrave-calc}
runs=${RUNS:-10}
if [ ! -x "$calc" ]; then
  echo "no executable at $calc: build first (make build) or pass its path" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dxf=$work/x.dxf
# The window's default load and end actions, with a comma whatever the locale.
args=(--sep , --dxf "$dxf" 1000 70,75 37,31 129,19)

"$calc" "${args[@]}" >/dev/null
expected=9067931
size=$(stat -c %s "$dxf")
if [ "$size" -eq "$expected" ]; then
  echo "DXF for L = 1000: $size bytes, as expected"
else
  echo "DXF for L = 1000: $size bytes, expected $expected" >&2
fi

echo
echo "== time: menutrave-calc ${args[*]}"
if command -v hyperfine >/dev/null 2>&1; then
  hyperfine --warmup 1 --runs "$runs" --style basic \
    "$(printf '%q ' "$calc" "${args[@]}") >/dev/null"
else
  total=0 min= max=0
  for ((k = 0; k < runs; k++)); do
    start=$(date +%s%N)
    "$calc" "${args[@]}" >/dev/null
    ns=$(( $(date +%s%N) - start ))
    total=$((total + ns))
    if [ -z "$min" ] || [ "$ns" -lt "$min" ]; then min=$ns; fi
    if [ "$ns" -gt "$max" ]; then max=$ns; fi
  done
  printf 'runs %d  mean %d ms  min %d ms  max %d ms\n' \
    "$runs" $((total / runs / 1000000)) $((min / 1000000)) $((max / 1000000))
fi

echo
echo "== time: menutrave-calc --combinazioni, 50 rows on a 30 m span (target under 100 ms)"
rows=$work/rows.csv
for ((k = 0; k < 50; k++)); do
  # Q = 10 + k, Ms = 100 + 20k, Md = 300 - 4k; Ts and Td from equilibrium.
  awk -v k="$k" 'BEGIN { Q = 10 + k; Ms = 100 + 20 * k; Md = 300 - 4 * k; Ts = Q * 15 + (Ms - Md) / 30;
    Td = Q * 30 - Ts; line = sprintf("C%d;%d;%d;%d;%.2f;%.2f;SLU", k + 1, Q, Ms, Md, Ts, Td);
    gsub(/\./, ",", line); print line }' >>"$rows"
done
envelope=(--sep , --combinazioni "$rows" --appoggio-sinistro 0,3 --appoggio-destro 0,3 --distanza-d 0,5
          --ei 500000 30)
"$calc" "${envelope[@]}" >/dev/null
total=0 min=
for ((k = 0; k < runs; k++)); do
  start=$(date +%s%N)
  "$calc" "${envelope[@]}" >/dev/null
  ns=$(( $(date +%s%N) - start ))
  total=$((total + ns))
  if [ -z "$min" ] || [ "$ns" -lt "$min" ]; then min=$ns; fi
done
printf 'runs %d  mean %d ms  min %d ms\n' "$runs" $((total / runs / 1000000)) $((min / 1000000))

echo
echo "== peak memory (with --dxf)"
if [ -x /usr/bin/time ]; then
  for L in 1 10000; do
    kb=$(/usr/bin/time -v "$calc" --sep , --dxf "$dxf" "$L" 70,75 37,31 129,19 2>&1 >/dev/null |
         awk -F': ' '/Maximum resident set size/ {print $2}')
    printf 'L = %-6s maximum resident set %s kB, DXF %s bytes\n' "$L" "$kb" "$(stat -c %s "$dxf")"
  done
else
  echo "skipped: /usr/bin/time not found (apt-get install time)"
fi
