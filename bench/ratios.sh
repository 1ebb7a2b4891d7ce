#!/usr/bin/env bash
# Every speed target in one run, each as a ratio against a floor measured
# here and now, so that a slow or busy machine slows both sides alike:
#
#   1. start-up: menutrave-calc --version against /bin/true (whole process,
#      median of interleaved runs);
#   2. the sampling loop with the software extended type against the x87
#      (menutrave_bench's BM_SampleLoopSoftOverX87, minimum of repetitions);
#   3. menutrave-calc --dxf at L = 10000 against menutrave_floor, which
#      writes the same bytes with the least work (minimum of interleaved
#      runs; no ratio unless both files are identical), on the working
#      folder's file system and, where there is one, in memory (tmpfs);
#      and at L = 1000, the whole process against the same rules written
#      the plain way (bench/straightforward.cpp);
#   4. the page in headless Chromium against menutrave-calc at L = 1000 with
#      its DXF (bench/web_bench.js), when the page is built;
#   5. the samples split between two cores: menutrave-calc --dxf at L = 10000
#      with one thread against two (--nuclei 1 and 2; minimum of interleaved
#      runs; no ratio unless both files are identical), where the machine has
#      two cores or more;
#   6. the window's start to its first paint (bench/first_paint.cpp) against
#      the same with the report's libraries loaded, as when they were linked.
#
#   bench/ratios.sh [BUILD_DIR]          (default: build)
#   START_RUNS=200 DXF_RUNS=7 WEB_RUNS=5 CORE_RUNS=7 bench/ratios.sh
#   WEB_SITE=path/to/build-web bench/ratios.sh
#
# Exits 0 when every figure was measured, whether its target is met or not.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || {
  echo "ratios.sh: no build folder at ${1:-$root/build}: build first (make build)" >&2
  exit 1
}
calc=$build/src/cli/menutrave-calc
bench=$build/bench/menutrave_bench
floor=$build/bench/menutrave_floor
site=${WEB_SITE:-$root/build-web}
start_runs=${START_RUNS:-200}
dxf_runs=${DXF_RUNS:-7}
web_runs=${WEB_RUNS:-5}
core_runs=${CORE_RUNS:-7}

for program in "$calc" "$bench" "$floor"; do
  if [ ! -x "$program" ]; then
    echo "ratios.sh: $program is missing: build with -DMENUTRAVE_BENCH=ON (make build)" >&2
    exit 1
  fi
done
for tool in python3 cmp; do
  command -v "$tool" >/dev/null || { echo "ratios.sh: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Times commands in turn, RUNS times each after one unrecorded run of each,
# each process started directly (posix_spawn, standard output to /dev/null).
# Each command comes after the file it writes, or "-": that file is removed
# after each run, untimed, so that every run creates its file afresh and
# leaves no dirty pages to be written back during another's run.
# Prints the medians, then the minima, in nanoseconds, in the commands' order.
#   interleaved RUNS FILE cmd... [-- FILE cmd...]...
interleaved() {
  python3 - "$@" <<'PY'
import os, statistics, sys, time

runs = int(sys.argv[1])
groups, group = [], []
for word in sys.argv[2:] + ['--']:
    if word == '--':
        groups.append((None if group[0] == '-' else group[0], group[1:]))
        group = []
    else:
        group.append(word)
null = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
times = [[] for _ in groups]
for k in range(runs + 1):
    for which, (output, argv) in enumerate(groups):
        started = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=null)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter_ns() - started
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"ratios.sh: {' '.join(argv)} failed")
        if output and os.path.exists(output):
            os.remove(output)
        if k > 0:
            times[which].append(elapsed)
print(*(int(statistics.median(t)) for t in times), *(min(t) for t in times))
PY
}

# The table's rows: figure, measured, target, met.
rows=()
row() { rows+=("$(printf '%-34s %-15s %-7s %s' "$1" "$2" "$3" "$4")"); }
# "yes" when NUMERATOR / DENOMINATOR <= LIMIT, unrounded.
met() { python3 -c "import sys; a, b, c = map(float, sys.argv[1:]); print('yes' if a / b <= c else 'no')" "$@"; }
ms() { python3 -c "import sys; print(f'{int(sys.argv[1]) / 1e6:.{sys.argv[2]}f} ms')" "$1" "${2:-1}"; }
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
all_measured=1

echo "menutrave speed ratios, $(uname -m), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build: $build"
echo

# 1. Start-up.
read -r calc_med true_med calc_min true_min < <(interleaved "$start_runs" - "$calc" --version -- - /bin/true)
r=$(ratio "$calc_med" "$true_med")
echo "1. start-up, median of $start_runs interleaved runs: menutrave-calc --version $(ms "$calc_med" 3)," \
     "/bin/true $(ms "$true_med" 3) (minima $(ms "$calc_min" 3), $(ms "$true_min" 3))"
row "start-up: --version / /bin/true" "$r" "<= 1.3" "$(met "$calc_med" "$true_med" 1.3)"

# 2. The sampling loop, software type over the x87.
json=$work/loop.json
if ! "$bench" --benchmark_filter='^BM_SampleLoopSoftOverX87$' --benchmark_repetitions=5 \
    --benchmark_format=json >"$json" 2>"$work/bench.err"; then
  echo "ratios.sh: $bench failed:" >&2
  cat "$work/bench.err" >&2
  exit 1
fi
# No such benchmark where the processor has no x87 extended type.
read -r loop_ratio x87_ns soft_ns x87_text soft_text < <(python3 - "$json" <<'PY'
import json, sys
try:
    runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b.get('run_type') == 'iteration']
except (ValueError, KeyError):
    runs = []
if not runs:
    print('- - - - -')
else:
    x87 = min(b['x87_ns'] for b in runs)
    soft = min(b['soft_ns'] for b in runs)
    print(f'{soft / x87:.2f} {x87} {soft} {x87:.2f} {soft:.2f}')
PY
)
if [ "$loop_ratio" = "-" ]; then
  echo "2. sampling loop: skipped, this processor has no x87 extended type"
  row "sampling: soft / x87 per sample" "skipped" "<= 2" "-"
else
  echo "2. sampling loop per sample, minima of 5 repetitions (thread time): x87 $x87_text ns," \
       "software type $soft_text ns"
  row "sampling: soft / x87 per sample" "$loop_ratio" "<= 2" "$(met "$soft_ns" "$x87_ns" 2)"
fi

# 3. The batch command's DXF at L = 10000 against the floor.
inputs=(10000 '70,75' '37,31' '129,19')
calc_dxf=$work/calc.dxf
floor_dxf=$work/floor.dxf
"$calc" --sep , --dxf "$calc_dxf" "${inputs[@]}" >/dev/null
"$floor" "$floor_dxf" "${inputs[@]}"
if cmp -s "$calc_dxf" "$floor_dxf"; then
  size=$(stat -c %s "$calc_dxf")
  rm -f "$calc_dxf" "$floor_dxf"
  read -r calc_med floor_med sync_med calc_min floor_min sync_min < <(
    interleaved "$dxf_runs" "$calc_dxf" "$calc" --sep , --dxf "$calc_dxf" "${inputs[@]}" \
      -- "$floor_dxf" "$floor" "$floor_dxf" "${inputs[@]}" \
      -- "$floor_dxf" "$floor" --sync "$floor_dxf" "${inputs[@]}")
  r=$(ratio "$calc_min" "$floor_min")
  r_sync=$(ratio "$calc_min" "$sync_min")
  echo "3. DXF at L = 10000 ($size identical bytes, $(stat -f -c %T "$work") file system at $work)," \
       "minima of $dxf_runs interleaved runs (medians in brackets):"
  echo "   menutrave-calc $(ms "$calc_min") ($(ms "$calc_med")), menutrave_floor $(ms "$floor_min")" \
       "($(ms "$floor_med")), menutrave_floor --sync $(ms "$sync_min") ($(ms "$sync_med"))"
  row "DXF L=10000: calc / floor" "$r" "<= 1.3" "$(met "$calc_min" "$floor_min" 1.3)"
  row "  the same, floor with fsync" "$r_sync" "<= 1.3" "$(met "$calc_min" "$sync_min" 1.3)"
  # Again where a file costs no disk work: the command's fsync, which the
  # floor skips, then waits for nothing, and what is left is each program's
  # own work per sample, on one core and on two.
  if [ "$(stat -f -c %T /dev/shm 2>/dev/null || true)" = tmpfs ]; then
    memory=$(mktemp -d -p /dev/shm)
    trap 'rm -rf "$work" "$memory"' EXIT
    read -r one_med two_med mfloor_med one_min two_min mfloor_min < <(
      interleaved "$dxf_runs" "$memory/calc.dxf" "$calc" --sep , --nuclei 1 --dxf "$memory/calc.dxf" "${inputs[@]}" \
        -- "$memory/calc.dxf" "$calc" --sep , --dxf "$memory/calc.dxf" "${inputs[@]}" \
        -- "$memory/floor.dxf" "$floor" "$memory/floor.dxf" "${inputs[@]}")
    echo "   in memory (tmpfs at /dev/shm): menutrave-calc --nuclei 1 $(ms "$one_min") ($(ms "$one_med")), by default" \
         "$(ms "$two_min") ($(ms "$two_med")), menutrave_floor $(ms "$mfloor_min") ($(ms "$mfloor_med"))"
    row "  in memory, one core" "$(ratio "$one_min" "$mfloor_min")" "<= 1.3" "$(met "$one_min" "$mfloor_min" 1.3)"
    row "  in memory, by default" "$(ratio "$two_min" "$mfloor_min")" "<= 1.3" "$(met "$two_min" "$mfloor_min" 1.3)"
  fi
else
  echo "3. DXF at L = 10000: NOT REPORTED, menutrave_floor's file differs from menutrave-calc's" \
       "($(stat -c %s "$calc_dxf") and $(stat -c %s "$floor_dxf") bytes, first difference: $(cmp "$calc_dxf" "$floor_dxf" 2>&1 | head -1 || true))"
  row "DXF L=10000: calc / floor" "outputs differ" "<= 1.3" "-"
  all_measured=0
fi

# 3b. The whole process at L = 1000 with the DXF against the same rules
# written the plain way (bench/straightforward.cpp).
plain=$build/bench/menutrave_straightforward
small=(1000 '70,75' '37,31' '129,19')
if [ -x "$plain" ]; then
  "$calc" --sep , --dxf "$work/calc.dxf" "${small[@]}" >/dev/null
  "$plain" "$work/plain.dxf" "${small[@]}" >/dev/null
  if cmp -s "$work/calc.dxf" "$work/plain.dxf"; then
    rm -f "$work/calc.dxf" "$work/plain.dxf"
    read -r calc_med plain_med calc_min plain_min < <(
      interleaved "$dxf_runs" "$work/calc.dxf" "$calc" --sep , --dxf "$work/calc.dxf" "${small[@]}" \
        -- "$work/plain.dxf" "$plain" "$work/plain.dxf" "${small[@]}")
    echo "   L = 1000, whole process: menutrave-calc $(ms "$calc_min") ($(ms "$calc_med")), written the plain way" \
         "$(ms "$plain_min") ($(ms "$plain_med"))"
    row "DXF L=1000: plain / calc" "$(ratio "$plain_min" "$calc_min")" ">= 30" \
        "$(python3 -c "import sys; print('yes' if float(sys.argv[1]) >= 30 * float(sys.argv[2]) else 'no')" "$plain_min" "$calc_min")"
  else
    echo "   L = 1000: NOT REPORTED, menutrave_straightforward's file differs from menutrave-calc's"
    row "DXF L=1000: plain / calc" "outputs differ" ">= 30" "-"
    all_measured=0
  fi
fi

# 4. The page against the batch command.
modules=${NODE_PATH:-$build/tests/web/npm/node_modules}
chromium=${MENUTRAVE_CHROMIUM:-/usr/bin/chromium}
skip=
if [ ! -f "$site/index.html" ]; then skip="page not built ($site)"
elif ! command -v node >/dev/null; then skip="node not installed"
elif [ ! -x "$chromium" ]; then skip="no Chromium at $chromium"
elif [ ! -d "$modules/puppeteer-core" ]; then skip="puppeteer-core not in $modules (make bench-web installs it)"
fi
if [ -n "$skip" ]; then
  echo "4. page: skipped: $skip"
  row "page L=1000: page / calc" "skipped" "<= 1.3" "-"
else
  web_out=$work/web.txt
  if ! RUNS=$web_runs NODE_PATH=$modules node "$root/bench/web_bench.js" "$site" "$calc" >"$web_out" 2>&1; then
    echo "4. page: web_bench.js failed:"
    sed 's/^/   /' "$web_out"
    row "page L=1000: page / calc" "failed" "<= 1.3" "-"
    all_measured=0
  else
    page_ms=$(sed -n 's/.*page (Chromium):.*= \([0-9]*\) ms.*/\1/p' "$web_out")
    native_ms=$(sed -n 's/.*menutrave-calc: *\([0-9]*\) ms.*/\1/p' "$web_out")
    r=$(ratio "$page_ms" "$native_ms")
    echo "4. page, median of $web_runs runs (bench/web_bench.js):"
    grep -v 'ratio:' "$web_out" | sed 's/^/   /'
    row "page L=1000: page / calc" "$r" "<= 1.3" "$(met "$page_ms" "$native_ms" 1.3)"
  fi
fi

# 5. Two cores against one.
if [ "$(nproc)" -lt 2 ]; then
  echo "5. two cores: skipped, this machine has $(nproc)"
  row "2 cores, DXF L=10000: 1 / 2 thr." "skipped" "-" "-"
else
  one_dxf=$work/one.dxf
  two_dxf=$work/two.dxf
  "$calc" --nuclei 1 --sep , --dxf "$one_dxf" "${inputs[@]}" >/dev/null
  "$calc" --nuclei 2 --sep , --dxf "$two_dxf" "${inputs[@]}" >/dev/null
  if cmp -s "$one_dxf" "$two_dxf"; then
    rm -f "$one_dxf" "$two_dxf"
    read -r one_med two_med one_min two_min < <(
      interleaved "$core_runs" "$one_dxf" "$calc" --nuclei 1 --sep , --dxf "$one_dxf" "${inputs[@]}" \
        -- "$two_dxf" "$calc" --nuclei 2 --sep , --dxf "$two_dxf" "${inputs[@]}")
    r=$(ratio "$one_min" "$two_min")
    echo "5. two cores, DXF at L = 10000, minima of $core_runs interleaved runs (medians in brackets):"
    echo "   --nuclei 1 $(ms "$one_min") ($(ms "$one_med")), --nuclei 2 $(ms "$two_min") ($(ms "$two_med"))," \
         "speed-up of the medians $(ratio "$one_med" "$two_med")"
    row "2 cores, DXF L=10000: 1 / 2 thr." "$r" "-" "-"
  else
    echo "5. two cores: NOT REPORTED, the files of one and two threads differ"
    row "2 cores, DXF L=10000: 1 / 2 thr." "outputs differ" "-" "-"
    all_measured=0
  fi
fi

# 6. The window's start to its first paint, against the same start with the
# libraries that only the report's module needs loaded beside it, as they
# were when the programs linked them.
first_paint=$build/bench/menutrave_first_paint
module=$build/src/lib/menutrave/menutrave-relazione.so
if [ ! -x "$first_paint" ] || [ ! -f "$module" ] || ! command -v ldd >/dev/null; then
  echo "6. window: skipped: no $first_paint or $module (a build with the window and the report)"
  row "window first paint: now / linked" "skipped" "<= 1" "-"
else
  preload=$(comm -23 <(ldd "$module" | awk '$3 ~ /^\// {print $3}' | sort) \
                     <(ldd "$first_paint" | awk '$3 ~ /^\// {print $3}' | sort) | paste -sd: -)
  runs=$((start_runs / 4 > 10 ? start_runs / 4 : 10))
  read -r now_med linked_med now_min linked_min < <(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work \
    interleaved "$runs" - /usr/bin/env LD_PRELOAD= "$first_paint" -- - /usr/bin/env "LD_PRELOAD=$preload" "$first_paint")
  echo "6. window start to first paint (offscreen), median of $runs interleaved runs: $(ms "$now_med")," \
       "with the report's $(tr ':' '\n' <<<"$preload" | grep -c .) libraries loaded $(ms "$linked_med")" \
       "(minima $(ms "$now_min"), $(ms "$linked_min"))"
  row "window first paint: now / linked" "$(ratio "$now_med" "$linked_med")" "<= 1" "$(met "$now_med" "$linked_med" 1)"
fi

echo
printf '%-34s %-15s %-7s %s\n' figure measured target met
printf '%s\n' "${rows[@]}"
[ "$all_measured" = 1 ]
