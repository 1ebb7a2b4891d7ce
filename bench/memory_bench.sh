#!/usr/bin/env bash
# Peak memory (maximum resident set, kB) of menutrave-calc for each output
# alone, for spans of 10³ to 10⁶ m: every output streams, so each column
# should stay flat as the span grows.
#
#   bench/memory_bench.sh [path/to/menutrave-calc]   (default: build/src/cli/menutrave-calc)
#   SPANS="1000 10000" bench/memory_bench.sh
#
# The plain DXF of a 10⁶ m span is about 9 GB, written into a temporary
# folder and removed after its run; a run of 10⁶ m takes seconds to a minute
# per output. Needs /usr/bin/time (Debian package "time").
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
calc=${1:-$root/build/src/cli/menutrave-calc}
spans=${SPANS:-1000 10000 100000 1000000}
if [ ! -x "$calc" ]; then
  echo "no executable at $calc: build first (make build) or pass its path" >&2
  exit 1
fi
if [ ! -x /usr/bin/time ]; then
  echo "/usr/bin/time not found (apt-get install time)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
example=$root/docs/esempi/tre-campate.csv

# The window's default load and end actions, with a comma whatever the locale.
outputs=(
  "riepilogo|"
  "--dxf|--dxf $work/out"
  "--png|--png $work/out"
  "--dxf-quotato|--dxf-quotato $work/out"
  "--tabella (passo 2 m)|--tabella $work/out --passo 2"
  "--relazione|--relazione $work/out"
  "--controlli|--controlli"
  "--combinazioni|--combinazioni $example --ei 50000 --appoggio-sinistro 0,3 --distanza-d 0,45"
  "--combinazioni --tabella --dxf-quotato|--combinazioni $example --ei 50000 --tabella $work/out --passo 2 --dxf-quotato $work/out2"
)

# Peak kB of one run, or its first line of failure.
peak() {
  local L=$1 options=$2 status=0
  local data=(1000 70,75 37,31 129,19)
  data[0]=$L
  local args=(--sep ,)
  # shellcheck disable=SC2206 # the options are words without blanks
  args+=($options)
  if [[ $options == --combinazioni* ]]; then
    printf '# menutrave: dati della trave\nL = %s\nQ = 35\nMs = 68,75\nMd = 68,75\nTs = 87,5\nTd = 87,5\n' \
      "$L" >"$work/d.trave"
    args+=(--dati "$work/d.trave")
  else
    args+=(-- "${data[@]}")
  fi
  /usr/bin/time -f 'peak %M' -o "$work/time" "$calc" "${args[@]}" >/dev/null 2>"$work/err" || status=$?
  rm -f "$work/out" "$work/out2"
  # 3: a check beyond its tolerance, which is a result.
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "failed($status)"
    sed 's/^/  /' "$work/err" >>"$work/failures"
  else
    awk '/^peak/ {print $2}' "$work/time"
  fi
}

printf '%-40s' "output \\ L (m)"
for L in $spans; do printf ' %12s' "$L"; done
printf '\n'
for entry in "${outputs[@]}"; do
  name=${entry%%|*}
  options=${entry#*|}
  printf '%-40s' "$name"
  for L in $spans; do printf ' %12s' "$(peak "$L" "$options")"; done
  printf '\n'
done
echo "(peak resident set in kB)"
if [ -s "$work/failures" ]; then
  echo "failures:"
  sort -u "$work/failures"
fi
