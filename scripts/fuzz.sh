#!/usr/bin/env bash
# Builds the libFuzzer targets (build/fuzz, clang 14) and runs each for a while on its seeds:
#   scripts/fuzz.sh [seconds] [target...]        (default: 60 seconds, every target)
# Runs FUZZ_JOBS targets at a time (default 1), niced. The grown corpus goes to
# build/fuzz-corpus/<target>/, findings to build/fuzz-findings/<target>/, logs to
# build/fuzz-logs/; the seeds in fuzz/corpus/ are only read. Fails when any target finds a fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[[ $# -gt 0 ]] && shift
jobs=${FUZZ_JOBS:-1}

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build="$root/build/fuzz"
# -O1 without debug information keeps the instrumented build cheap; asserts stay on.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKOR_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_RELEASE=-O1 >/dev/null
cmake --build "$build" --parallel "$(nproc)"

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for seeds in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
  done
fi

mkdir -p "$root/build/fuzz-logs"
run_one() {
  local t=$1
  local corpus="$root/build/fuzz-corpus/$t" findings="$root/build/fuzz-findings/$t"
  mkdir -p "$corpus" "$findings"
  # -timeout: one input that runs for 10 s counts as a hang.
  if nice -n 10 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$t" \
    >"$root/build/fuzz-logs/$t.log" 2>&1; then
    echo "fuzz $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$root/build/fuzz-logs/$t.log" |
      grep -o '[0-9]*$') runs in ${seconds} s, no finding"
  else
    echo "fuzz $t: FINDING, see build/fuzz-logs/$t.log and build/fuzz-findings/$t/"
    grep -E 'ERROR|runtime error|fuzz: |SUMMARY' "$root/build/fuzz-logs/$t.log" | head -5 || true
    return 1
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  if [[ ! -x "$build/fuzz/fuzz_$t" ]]; then
    echo "fuzz: no target $t" >&2
    status=1
    continue
  fi
  run_one "$t" &
  pids+=($!)
  if [[ ${#pids[@]} -ge $jobs ]]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
