#!/usr/bin/env bash
# Installs what is missing, then runs every layer of the tests in turn and stops at the first
# failure with a non-zero status:
#   1. the normal build (build/) and all its tests, end-to-end ones included;
#   2. the unit and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan/), leak detection on: any report fails its test;
#   3. every libFuzzer target (build-fuzz/, clang) for SCHETOVIK_FUZZ_SECONDS (30) each, on a
#      scratch copy of its seed corpus.
# SCHETOVIK_LAYERS picks layers for a quick local run (e.g. "normal", or "sanitizers fuzz"); CI
# runs them all, the default. The time of each stage is the last thing shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
layers=" ${SCHETOVIK_LAYERS:-normal sanitizers fuzz} "
fuzz_seconds=${SCHETOVIK_FUZZ_SECONDS:-30}
for layer in $layers; do
  case $layer in
    normal | sanitizers | fuzz) ;;
    *)
      echo "unknown layer in SCHETOVIK_LAYERS: $layer" >&2
      exit 2
      ;;
  esac
done

times=()
stage() {
  local name=$1
  shift
  local start=$SECONDS status=0
  echo "=== $name"
  "$@" || status=$?
  times+=("$(printf '%-32s %5d s' "$name" $((SECONDS - start)))$([[ $status == 0 ]] || echo "  FAILED")")
  return "$status"
}
show_times() {
  echo "=== Stage times"
  printf '%s\n' "${times[@]}"
}
trap show_times EXIT

stage "install missing packages" bash "$root/tools/setup-debian.sh"

# 1. The normal build and every test.
if [[ $layers == *" normal "* ]]; then
  stage "build" bash "$root/tools/build.sh"
  stage "tests" ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure --timeout 600
fi

# 2. Sanitizers. Reports end the process with a failure; library noise only is suppressed, each
# entry with its reason (tests/sanitizers/lsan.supp). The end-to-end tests play the real program
# under Xvfb with fixed waits, and run in the normal build only.
sanitized() {
  ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp \
    "$@"
}
if [[ $layers == *" sanitizers "* ]]; then
  stage "sanitizer build" sanitized env BUILD_DIR="$root/build-asan" \
    bash "$root/tools/build.sh" -DSCHETOVIK_SANITIZE=ON -DSCHETOVIK_BENCH=OFF
  stage "sanitizer tests" sanitized ctest --test-dir "$root/build-asan" --output-on-failure \
    --timeout 600 --exclude-regex '^e2e_'
fi

# 3. Fuzzing, with clang and libFuzzer.
if [[ $layers == *" fuzz "* ]]; then
  stage "fuzz build" env CC=clang CXX=clang++ BUILD_DIR="$root/build-fuzz" BUILD_TARGET=fuzzers \
    bash "$root/tools/build.sh" -DSCHETOVIK_FUZZ=ON -DSCHETOVIK_TESTS=OFF -DSCHETOVIK_BENCH=OFF
  stage "fuzzing" bash "$root/fuzz/run_fuzzers.sh" "$root/build-fuzz" "$fuzz_seconds"
fi
