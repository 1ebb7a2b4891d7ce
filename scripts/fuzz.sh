#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang into build-fuzz/ and runs each for
# a bounded time on a copy of its seed corpus. Usage: scripts/fuzz.sh [seconds]
# Exits non-zero when a target finds a crash, a hang, a leak or a wrong result.
set -euo pipefail
cd "$(dirname "$0")/.."

# Clang and its fuzzer runtime come with the project's packages.
bash scripts/install-deps.sh

seconds=${1:-60}
build=${FUZZ_BUILD:-build-fuzz}
targets=(${FUZZ_TARGETS:-fuzz_parse fuzz_calculate fuzz_softext fuzz_soft_sampler fuzz_checks fuzz_report})

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp -r "tests/fuzz/corpus/$t/." "$work/$t/corpus/"
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  status=0
  "$build/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$t/artifacts/" \
      "$work/$t/corpus" >"$work/$t/log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$t: ${runs:-?} executions in ${seconds} s, no finding"
    passed=$((passed + 1))
  else
    echo "$t: FAILED (exit $status) after ${runs:-?} executions"
    tail -n 60 "$work/$t/log"
    for a in "$work/$t/artifacts"/*; do
      [ -e "$a" ] || continue
      mkdir -p "$build/findings"
      cp "$a" "$build/findings/"
      echo "$t: input kept as $build/findings/$(basename "$a") ($(od -An -c "$a" | tr -s ' ' | head -c 300))"
    done
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
