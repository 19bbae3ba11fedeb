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
# Windows libraries (static Qt, Qt Charts, GoogleTest, built once into the cache outside the
# clone) build in the background, niced, from the start of the run, on the core that the
# single-threaded stages leave; the Windows layer waits for that job.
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

# --- The Windows layer's parts (run at the end; its libraries' build starts at the beginning) ---
windows_build=$root/build-windows
wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver64
# A prefix of the run's own, made afresh: the tests leave files in its temporary folder, and a
# prefix shared with other runs (the cache's, smoke.sh's) would share their wineserver too. It
# starts as a copy of the cache's prefix where smoke.sh has made one (half a second, then 4 s to
# the first program) rather than from nothing (16 s).
wine_prefix=$windows_build/wine-prefix
cached_wine_prefix=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/wine-prefix
wine_server_pid=
wine_keeper_fd=
windows_packages() {
  source "$root/tools/install-missing.sh"
  # wine64 runs the programs, wine brings winepath and the wrappers; DejaVu and Liberation give
  # the offscreen platform its fonts, Xvfb the game's display.
  # The rest is what tools/windows/ and tools/package-windows.sh install: all of it here, before
  # the libraries' build starts in the background, so that no two apt-get runs meet.
  install_missing wine wine64 xvfb fonts-dejavu-core fonts-liberation2 g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools cmake ninja-build ccache \
    util-linux unzip zip openbox xcompmgr xdotool x11-utils x11-xkb-utils imagemagick nsis binutils \
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest dpkg-dev perl python3 xz-utils
}
# The libraries that the Windows build links, from tools/windows/ into the cache outside the clone:
# on a machine that has built them before each script only prints its folder; on a new one the
# static Qt takes most of the run. So they start right after the package stages, in the background
# and niced (the single-threaded stages leave a core to them), in a process group of their own that
# an early end of the run stops whole. The Windows layer waits for the job by its process id: the
# cache's lock alone would let package-windows.sh start the build again in the foreground.
windows_libraries_log=$windows_build/windows-libraries.log
windows_libraries_pid=
windows_libraries_start() {
  mkdir -p "$windows_build"
  # setsid: a background job of a script is no group leader, so setsid makes the group without a
  # fork and the job's id is its group's id.
  setsid nice -n 10 bash -c '
    set -e
    bash "$1/tools/windows/build-qt.sh"
    bash "$1/tools/windows/build-googletest.sh"
    bash "$1/tools/windows/build-qt-charts.sh"
  ' windows-libraries "$root" >"$windows_libraries_log" 2>&1 </dev/null &
  windows_libraries_pid=$!
  cleanups+=(windows_libraries_stop)
  echo "Windows libraries: building in the background (pid $windows_libraries_pid, log $windows_libraries_log)"
}
windows_libraries_stop() {
  [[ -n $windows_libraries_pid ]] || return 0
  kill -- "-$windows_libraries_pid" 2>/dev/null || true
  wait "$windows_libraries_pid" 2>/dev/null || true
  windows_libraries_pid=
}
windows_libraries_wait() {
  [[ -n $windows_libraries_pid ]] || return 0
  local status=0
  wait "$windows_libraries_pid" || status=$?
  windows_libraries_pid=
  if [[ $status != 0 ]]; then
    echo "The build of the Windows libraries failed (status $status); its log ends:" >&2
    tail -n 80 "$windows_libraries_log" >&2
    return 1
  fi
  grep -E '^build-[a-z-]+: (built in|installed|already built)' "$windows_libraries_log" || true
}
windows_package() {
  bash "$root/tools/package-windows.sh"
}
# Root may write any file whatever its mode, so Wine would let root's programs write files that
# have the READONLY attribute: root runs the Windows tests as the ordinary user 65534.
wine_user=
as_wine_user=()
if [[ $(id -u) -eq 0 ]]; then
  wine_user=65534
  as_wine_user=(setpriv --reuid="$wine_user" --regid="$wine_user" --clear-groups)
fi
windows_test_build() {
  local gtest
  gtest=$(bash "$root/tools/windows/build-googletest.sh" | tail -n1)
  source "$root/tools/ccache.sh"
  ccache_setup "$root"
  cmake -S "$root" -B "$windows_build" -DSCHETOVIK_TESTS=ON -DSCHETOVIK_WINDOWS_GTEST="$gtest" \
    -DSCHETOVIK_WINDOWS_TEST_USER="$wine_user" "${ccache_cmake_args[@]}"
  nice -n 10 cmake --build "$windows_build" --parallel "${SCHETOVIK_WINDOWS_JOBS:-2}"
}
wine_environment() {
  export WINEPREFIX=$wine_prefix WINEDEBUG=-all
  # No Mono or Gecko installer dialogs, no menu entries on the host.
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
}
stop_wine() {
  [[ -n $wine_server_pid ]] || return 0
  # The server's end takes every Wine process of the prefix with it: the desktop and its keeper.
  (wine_environment && "${as_wine_user[@]}" "$wine_server" -k) 2>/dev/null || true
  wait "$wine_server_pid" 2>/dev/null || true
  wine_server_pid=
  if [[ -n $wine_keeper_fd ]]; then
    exec {wine_keeper_fd}>&-
    wine_keeper_fd=
  fi
}
# A Wine process of the run's own, without a display (the tests run on Qt's offscreen platform;
# DISPLAY would only have Wine open windows on one), as the run's Wine user, with the addresses
# not randomised: Debian's Wine has no preloader, and a random mapping on Windows' shared user
# data page (0x7ffe0000) now and then kept a program from starting at all (see tests/CMakeLists.txt).
as_wine() {
  env -u DISPLAY -u WAYLAND_DISPLAY "${as_wine_user[@]}" setarch -R "$@"
}
# Waits until the run's server listens. A Wine program that starts before finds no server and
# starts one of its own; the two then race for the prefix, and the persistent one can lose.
wait_for_wine_server() {
  local dev ino folder name
  read -r dev ino < <(stat -c '%d %i' "$wine_prefix")
  folder=$(printf 'server-%x-%x' "$dev" "$ino")
  for _ in $(seq 200); do
    # Debian's Wine names its folder in the prefix; upstream's is /tmp/.wine-<uid>.
    name=$(cat "$wine_prefix/wineserver" 2>/dev/null || true)
    if [[ -S /tmp/${name:-.wine-${wine_user:-$(id -u)}}/$folder/socket ]]; then
      return 0
    fi
    kill -0 "$wine_server_pid" 2>/dev/null || { echo "the wineserver ended at its start" >&2; return 1; }
    sleep 0.05
  done
  echo "the wineserver does not listen after 10 s" >&2
  return 1
}
start_wine() {
  wine_environment
  rm -rf "$wine_prefix"
  if [[ -f $cached_wine_prefix/system.reg ]]; then
    cp -a "$cached_wine_prefix" "$wine_prefix"
    # Debian's Wine keeps the name of its server's folder in the prefix: the copy gets its own.
    rm -f "$wine_prefix/wineserver"
  else
    # The server needs the folder; wineboot fills it.
    mkdir -p "$wine_prefix"
  fi
  # Wine runs a prefix only for its owner.
  [[ -z $wine_user ]] || chown -R "$wine_user:$wine_user" "$wine_prefix"
  # One persistent server for the whole run: without it every Wine process waits seconds for the
  # last one's server to go. -f keeps it in the foreground of a job, so its end can be waited for.
  as_wine "$wine_server" -f -p >/dev/null 2>&1 &
  wine_server_pid=$!
  cleanups+=(stop_wine)
  wait_for_wine_server
  as_wine timeout 120 "$wine_loader" wineboot --init </dev/null >/dev/null 2>&1
  # Wine's desktop process (explorer.exe /desktop) is started by the first program that needs the
  # desktop window, inherits that program's standard output and error, and ends one second after
  # the last program using the desktop has ended. Started by a test program, it held that test's
  # output pipe open past the program's end, and ctest waited for the pipe until the time-out
  # (the "hang after the verdict" of the first test of windows); two tests at a time keep the
  # desktop in use, so it could live for most of the run. So the run starts the desktop itself,
  # its output on /dev/null, and keeps it for the whole run with a keeper: cmd.exe reading a pipe
  # that stays open until stop_wine, a user of the desktop that needs no window.
  local fifo=$windows_build/wine-desktop-keeper
  rm -f "$fifo"
  mkfifo "$fifo"
  as_wine "$wine_loader" cmd.exe <"$fifo" >/dev/null 2>&1 &
  exec {wine_keeper_fd}>"$fifo"
  as_wine timeout 60 "$wine_loader" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
}
windows_tests() {
  wine_environment
  # Each test program runs through tests/support/wine_run.sh, which starts once more only a
  # program that never ran (no line of output) and notes it in this log; a test that ran and
  # failed is never tried again.
  local retries=$windows_build/wine-retries.log status=0
  : >"$retries"
  SCHETOVIK_WINE_RETRY_LOG=$retries env -u DISPLAY -u WAYLAND_DISPLAY \
    ctest --test-dir "$windows_build" --output-on-failure --timeout 600 --parallel 2 || status=$?
  echo "Programs that never ran and were started once more: $(wc -l <"$retries")"
  cat "$retries"
  return "$status"
}
windows_game() {
  local zip
  zip=$(ls -t "$windows_build"/packages/schetovik-*-windows-x64.zip 2>/dev/null | head -n1)
  [[ -n $zip ]] || { echo "no Windows package in $windows_build/packages" >&2; return 1; }
  # Beside the exe, then with the exe's folder read-only (the files go to %APPDATA%\schetovik).
  bash "$root/tests/e2e/wine_game_e2e.sh" "$zip" &&
    bash "$root/tests/e2e/wine_game_e2e.sh" "$zip" read-only
}
windows_installer() {
  local setup
  setup=$(ls -t "$windows_build"/packages/schetovik-*-setup.exe 2>/dev/null | head -n1)
  [[ -n $setup ]] || { echo "no Windows installer in $windows_build/packages" >&2; return 1; }
  # For the player alone, then for all users; each installed, played, upgraded or uninstalled.
  bash "$root/tests/e2e/wine_game_e2e.sh" "$setup" installed &&
    bash "$root/tests/e2e/wine_game_e2e.sh" "$setup" installed-all-users
}
stage "install missing packages" bash "$root/tools/setup-debian.sh"
if [[ $layers == *" windows "* ]]; then
  stage "windows packages" windows_packages
  windows_libraries_start
fi

# 1. The normal build and every test.
if [[ $layers == *" normal "* ]]; then
  stage "build" bash "$root/tools/build.sh"
  stage "tests" ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure --timeout 600 \
    --parallel "$test_jobs"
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
    --timeout 600 --exclude-regex '^e2e_' --parallel "$test_jobs"
fi

# 3. Fuzzing, with clang and libFuzzer.
if [[ $layers == *" fuzz "* ]]; then
  stage "fuzz build" env CC=clang CXX=clang++ BUILD_DIR="$root/build-fuzz" BUILD_TARGET=fuzzers \
    bash "$root/tools/build.sh" -DSCHETOVIK_FUZZ=ON -DSCHETOVIK_TESTS=OFF -DSCHETOVIK_BENCH=OFF
  stage "fuzzing" bash "$root/fuzz/run_fuzzers.sh" "$root/build-fuzz" "$fuzz_seconds"
fi

# 4. Windows: the package, the tests under Wine, the packaged game under Wine.
if [[ $layers == *" windows "* ]]; then
  stage "windows libraries (wait)" windows_libraries_wait
  stage "windows package" windows_package
  stage "windows test build" windows_test_build
  stage "wine prefix and server" start_wine
  stage "windows tests under wine" windows_tests
  stage "windows game under wine" windows_game
  stage "windows installer under wine" windows_installer
  stage "wine server stop" stop_wine
fi
