#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, each on a scratch copy of its seed
# corpus so that the checkout is never written, two at a time (SCHETOVIK_FUZZ_JOBS). Stops at the
# first target that finds a fault; the input that caused it is kept in
# <build>/fuzz-crashes/<target>/ and its path is printed.
# Usage: run_fuzzers.sh <fuzz build folder> [seconds per target, default 30]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_fuzzers.sh <fuzz build folder> [seconds]}" && pwd)
seconds=${2:-30}

if [[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../tests/sanitizers/lsan.supp}

# A target without a seed corpus would be skipped without a word.
for program in "$build"/fuzz/*_fuzzer; do
  [[ -d $here/corpus/$(basename "$program") ]] || {
    echo "fuzz target without a seed corpus: $program" >&2
    exit 1
  }
done

scratch=$(mktemp -d)
# Targets still running when the script ends early (a fault found, Ctrl-C) are stopped.
declare -A running=()
stop_running() {
  local pid
  for pid in "${!running[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap stop_running EXIT

# SCHETOVIK_FUZZ_JOBS targets at a time (default 2, one a core here), each for its full time: a
# target runs one process, so two of them keep two cores at work.
jobs=${SCHETOVIK_FUZZ_JOBS:-2}
fuzz_one() {
  local target=$1 program=$2 crashes=$3
  # -timeout: an input that takes this long is a hang; -rss_limit_mb: one that takes this much
  # memory is a fault too. exec: the background job is the fuzzer itself, so stopping the job
  # stops the fuzzer.
  exec "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 "$scratch/$target" \
    >"$scratch/$target.log" 2>&1
}
# Waits for one target to end; reports it, and stops the run at a fault.
finish_one() {
  local pid status=0 target
  wait -n -p pid "${!running[@]}" || status=$?
  target=${running[$pid]}
  unset "running[$pid]"
  if [[ $status != 0 ]]; then
    tail -n 60 "$scratch/$target.log"
    echo "FUZZ FAILURE in $target (status $status); the input is in $build/fuzz-crashes/$target/" >&2
    exit 1
  fi
  echo "=== $target: done"
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)' \
    "$scratch/$target.log" || true
}

for corpus in "$here"/corpus/*/; do
  target=$(basename "$corpus")
  program="$build/fuzz/$target"
  [[ -x $program ]] || { echo "missing fuzz target: $program" >&2; exit 1; }
  cp -r "$corpus" "$scratch/$target"
  crashes="$build/fuzz-crashes/$target"
  mkdir -p "$crashes"
  while ((${#running[@]} >= jobs)); do finish_one; done
  echo "=== $target: ${seconds} s"
  fuzz_one "$target" "$program" "$crashes" &
  running[$!]=$target
done
while ((${#running[@]} > 0)); do finish_one; done
echo "All fuzz targets ran ${seconds} s each without a fault."
