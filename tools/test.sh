#!/usr/bin/env bash
# Installs what is missing, then runs every layer of the tests in turn and stops at the first
# failure with a non-zero status:
#   1. the normal build (build/) and all its tests, end-to-end ones included;
#   2. the unit and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan/), leak detection on: any report fails its test;
#   3. every libFuzzer target (build-fuzz/, clang) for SCHETOVIK_FUZZ_SECONDS (30) each, on a
#      scratch copy of its seed corpus;
#   4. the Windows build (build-windows/, MinGW-w64 and the static Qt of tools/windows): the
#      packages (zip and installer), then the tests cross-built and run under Wine, then the
#      zip's game played under Wine, and the installer's game installed, played, upgraded and
#      uninstalled.
# SCHETOVIK_LAYERS picks layers for a quick local run (e.g. "normal", or "sanitizers fuzz"); CI
# runs them all, the default. The time of each stage is the last thing shown.
#
# Both cores are kept at work: every build goes through ccache (tools/ccache.sh) with Ninja, ctest
# runs SCHETOVIK_TEST_JOBS (2) tests at a time (the end-to-end tests that depend on exact timing
# run alone: RUN_SERIAL in tests/CMakeLists.txt), the fuzz targets run two at a time, and the
# Windows libraries (static Qt, Qt Charts, GoogleTest, kept once in the cache outside the clone)
# are restored there from the prebuilt tarballs beside the clone (tools/windows/cache.sh); only
# what has no prebuilt builds, in the background, niced, from the start of the run, on the core
# that the single-threaded stages leave; the Windows layer waits for that job.
# The unit and widget tests are built and run in the sanitizer build (they would only run twice);
# the normal build holds the program, the end-to-end tests, which play it optimised, and the
# benchmarks.
# This file holds the settings, the stages and the four layers in order; the Windows layer's parts
# are in tools/windows/layer.sh and the chain of background builds in tools/background-builds.sh,
# both sourced below.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
layers=" ${SCHETOVIK_LAYERS:-normal sanitizers fuzz windows} "
fuzz_seconds=${SCHETOVIK_FUZZ_SECONDS:-30}
test_jobs=${SCHETOVIK_TEST_JOBS:-2}
for layer in $layers; do
  case $layer in
    normal | sanitizers | fuzz | windows) ;;
    *)
      echo "unknown layer in SCHETOVIK_LAYERS: $layer" >&2
      exit 2
      ;;
  esac
done

times=()
# The builds that run in the background (tools/background-builds.sh) note their times here.
background_logs=$root/build-logs
show_background_times() {
  [[ -f $background_logs/times ]] && cat "$background_logs/times"
  return 0
}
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
  show_background_times
  echo "whole run                        $SECONDS s"
}
# What a layer leaves running (the Windows layer's wineserver) is stopped however the run ends.
cleanups=()
finish() {
  local cleanup
  for cleanup in "${cleanups[@]}"; do
    $cleanup || true
  done
  show_times
}
trap finish EXIT
# Ended by a signal, the run still stops what it started (the EXIT trap runs on exit only).
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# shellcheck source-path=SCRIPTDIR source=background-builds.sh
source "$root/tools/background-builds.sh"
# shellcheck source-path=SCRIPTDIR source=windows/layer.sh
source "$root/tools/windows/layer.sh"
# The sanitizers' settings, for the sanitizer build (it runs each test program to list its tests)
# and for the sanitizer layer's tests.
sanitized() {
  ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp \
    "$@"
}

stage "install missing packages" bash "$root/tools/setup-debian.sh"
# The Windows layer's start: its packages, the cache and the folder it works in, and its libraries,
# whose build (where one is missing) goes on in the background from here.
if [[ $layers == *" windows "* ]]; then
  stage "windows packages" windows_packages
  windows_cache_reachable || exit 1
  windows_layer_folder
  stage "windows libraries (restore)" windows_libraries_restore
  if ((${#windows_libraries_missing[@]} > 0)); then
    windows_libraries_start
  fi
fi

# The background chain: the build of each layer that runs, in the layers' order.
[[ $layers != *" sanitizers "* ]] || background_builds+=(sanitizer_build)
[[ $layers != *" fuzz "* ]] || background_builds+=(fuzz_build)
[[ $layers != *" windows "* ]] ||
  background_builds+=(windows_libraries_wait windows_package windows_test_build)

# 1. The normal build (the program, the benchmarks) and the end-to-end tests; the unit and widget
# tests are built and run in the sanitizer layer.
if [[ $layers == *" normal "* ]]; then
  stage "build" bash "$root/tools/build.sh" -DSCHETOVIK_UNIT_TESTS=OFF
fi
background_start
if [[ $layers == *" normal "* ]]; then
  stage "tests" ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure --timeout 600 \
    --parallel "$test_jobs"
fi

# 2. Sanitizers. Reports end the process with a failure; library noise only is suppressed, each
# entry with its reason (tests/sanitizers/lsan.supp). The end-to-end tests play the real program
# under Xvfb with fixed waits, and run in the normal build only.
if [[ $layers == *" sanitizers "* ]]; then
  stage "sanitizer build (wait)" background_wait sanitizer_build
  stage "sanitizer tests" sanitized ctest --test-dir "$root/build-asan" --output-on-failure \
    --timeout 600 --exclude-regex '^e2e_' --parallel "$test_jobs"
fi

# 3. Fuzzing, with clang and libFuzzer.
if [[ $layers == *" fuzz "* ]]; then
  stage "fuzz build (wait)" background_wait fuzz_build
  stage "fuzzing" bash "$root/fuzz/run_fuzzers.sh" "$root/build-fuzz" "$fuzz_seconds"
fi

# 4. Windows: the package, the tests under Wine, the packaged game under Wine.
if [[ $layers == *" windows "* ]]; then
  stage "windows builds (wait)" background_wait windows_test_build
  stage "wine prefix and server" start_wine
  stage "windows tests under wine" windows_tests
  stage "windows game under wine" windows_game
  stage "windows installer under wine" windows_installer
  stage "wine server stop" stop_wine
fi
