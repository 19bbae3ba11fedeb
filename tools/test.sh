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
# The builds that run in the background (below) note their times here.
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

# --- The Windows layer's parts (run at the end; its libraries' build starts at the beginning) ---
# The Windows layer's folder: the clone's own, or a copy's (windows_layer_folder, below).
windows_root=$root
windows_build=$root/build-windows
windows_layer_copies=/var/tmp/schetovik-windows-layer
# An earlier run made the clone's build-windows a link to its copy's build; the README's
# tools/package-windows.sh then met a build configured from the copy's sources. The link goes:
# the clone's build folder is the clone's own.
if [[ -L $windows_build && $(readlink "$windows_build") == "$windows_layer_copies"/* ]]; then
  rm -f "$windows_build"
fi
# An ordinary user cannot make /var/cache/schetovik-windows: the cache is then in the user's own.
if [[ -z ${SCHETOVIK_WINDOWS_CACHE:-} && $(id -u) -ne 0 ]]; then
  export SCHETOVIK_WINDOWS_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/schetovik-windows
fi
windows_cache=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}
wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver64
# A prefix of the run's own, made afresh: the tests leave files in its temporary folder, and a
# prefix shared with other runs (the cache's, smoke.sh's) would share their wineserver too. It
# starts as a copy of the cache's prefix where smoke.sh has made one (half a second, then 4 s to
# the first program) rather than from nothing (16 s).
wine_prefix=
cached_wine_prefix=$windows_cache/wine-prefix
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
# on a machine that has them each script only prints its folder; on a new one each is restored
# from its prebuilt tarball (seconds) where there is one. What is still missing then (no prebuilt
# of its key, SCHETOVIK_PREBUILT=none) builds from source, and the static Qt would take most of the
# run: so that build starts right after, in the background and niced (the single-threaded stages
# leave a core to it), in a process group of its own that an early end of the run stops whole. The
# Windows layer waits for the job by its process id: the cache's lock alone would let
# package-windows.sh start the build again in the foreground.
windows_libraries_log=
windows_libraries_pid=
windows_libraries_status=
windows_libraries_missing=()
windows_libraries_restore() {
  local script status
  windows_libraries_missing=()
  for script in build-qt.sh build-googletest.sh build-qt-charts.sh; do
    status=0
    SCHETOVIK_WINDOWS_RESTORE_ONLY=1 bash "$root/tools/windows/$script" >/dev/null || status=$?
    case $status in
      0) ;;
      3) windows_libraries_missing+=("$script") ;;
      *) return "$status" ;;
    esac
  done
  if ((${#windows_libraries_missing[@]} > 0)); then
    echo "Windows libraries to build from source: ${windows_libraries_missing[*]}"
  fi
}
windows_libraries_start() {
  mkdir -p "$windows_build"
  windows_libraries_log=$windows_build/windows-libraries.log
  # setsid: a background job of a script is no group leader, so setsid makes the group without a
  # fork and the job's id is its group's id.
  # The job writes its status into a file when it ends: the build that waits for it runs in the
  # background chain (below), which is no parent of this job and so cannot wait for it.
  windows_libraries_status=$windows_build/windows-libraries.status
  rm -f "$windows_libraries_status"
  setsid nice -n 10 bash -c '
    status=0
    {
      bash "$1/tools/windows/build-qt.sh" &&
        bash "$1/tools/windows/build-googletest.sh" &&
        bash "$1/tools/windows/build-qt-charts.sh"
    } || status=$?
    echo "$status" >"$2"
    exit "$status"
  ' windows-libraries "$root" "$windows_libraries_status" >"$windows_libraries_log" 2>&1 </dev/null &
  windows_libraries_pid=$!
  cleanups+=(windows_libraries_stop)
  echo "Windows libraries: building in the background (pid $windows_libraries_pid, log $windows_libraries_log)"
}
# stop_group <variable>: ends the process group whose leader's pid the variable holds, if any,
# and empties the variable, so that a second call does nothing.
stop_group() {
  local -n leader=$1
  [[ -n $leader ]] || return 0
  kill -- "-$leader" 2>/dev/null || true
  wait "$leader" 2>/dev/null || true
  leader=
}
windows_libraries_stop() { stop_group windows_libraries_pid; }
windows_libraries_wait() {
  [[ -n $windows_libraries_pid ]] || return 0
  local status
  while kill -0 "$windows_libraries_pid" 2>/dev/null; do
    sleep 2
  done
  status=$(cat "$windows_libraries_status" 2>/dev/null || echo "unknown: it left no status")
  if [[ $status != 0 ]]; then
    echo "The build of the Windows libraries failed (status $status); its log ends:" >&2
    tail -n 80 "$windows_libraries_log" >&2
    return 1
  fi
  grep -E '^build-[a-z-]+: (built in|installed|already built)' "$windows_libraries_log" || true
}
# The libraries' folders, as the clone's scripts name them, for the package and test builds: a
# copy of the clone (windows_layer_folder) has no ../shared beside it to take a source from.
windows_libraries_folders() {
  SCHETOVIK_WINDOWS_QT=$(bash "$root/tools/windows/build-qt.sh" | tail -n1) || return
  SCHETOVIK_WINDOWS_QT_CHARTS=$(bash "$root/tools/windows/build-qt-charts.sh" | tail -n1) || return
  SCHETOVIK_WINDOWS_GTEST=$(bash "$root/tools/windows/build-googletest.sh" | tail -n1) || return
  export SCHETOVIK_WINDOWS_QT SCHETOVIK_WINDOWS_QT_CHARTS SCHETOVIK_WINDOWS_GTEST
}
windows_package() {
  windows_libraries_folders || return
  bash "$windows_root/tools/package-windows.sh"
}
# Root may write any file whatever its mode, so Wine would let root's programs write files that
# have the READONLY attribute: root runs the Windows tests as the ordinary user 65534.
wine_user=
as_wine_user=()
if [[ $(id -u) -eq 0 ]]; then
  wine_user=65534
  as_wine_user=(setpriv --reuid="$wine_user" --regid="$wine_user" --clear-groups)
fi
# The Wine user must reach the test programs, the sources that some tests read and the prefix.
# In a clone that it cannot enter (under /root, a home of mode 0700, a folder made by mktemp -d)
# the Windows layer works in a copy of the clone's files where it can: the files git knows of and
# the new ones it does not ignore, as they are now, made readable to all. The copy's folder is
# named for the clone's path, so a later run of the same clone reuses its build. The clone's own
# build-windows is never the copy's: tools/package-windows.sh builds there from the clone.
windows_layer_folder() {
  [[ -n $wine_user ]] || return 0
  if "${as_wine_user[@]}" test -x "$root" -a -r "$root/CMakeLists.txt"; then
    return 0
  fi
  local folder=/ part blocked=$root
  local -a parts
  IFS=/ read -ra parts <<<"${root#/}"
  for part in "${parts[@]}"; do
    folder=${folder%/}/$part
    if ! "${as_wine_user[@]}" test -x "$folder"; then
      blocked=$folder
      break
    fi
  done
  local copy
  copy=$windows_layer_copies/$(printf '%s' "$root" | sha256sum | cut -c1-12)
  echo "The Wine user (uid $wine_user) cannot enter $blocked: the Windows layer works in a copy" \
    "of the clone's files at $copy, its build and packages in $copy/build-windows. To work in" \
    "the clone itself, clone where that user may enter."
  mkdir -p "$copy"
  chmod 0755 "$windows_layer_copies" "$copy"
  # Everything but the build folder goes, so that a file removed from the clone is gone here too.
  find "$copy" -mindepth 1 -maxdepth 1 ! -name build-windows -exec rm -rf {} +
  if [[ -e $root/.git ]]; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
      (cd "$root" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' listing) |
      tar -C "$root" --null -T - -cf - | tar -C "$copy" -xf -
  else
    tar -C "$root" --exclude='./build*' -cf - . | tar -C "$copy" -xf -
  fi
  chmod -R a+rX "$copy"
  windows_root=$copy
  windows_build=$copy/build-windows
}
windows_test_build() {
  windows_libraries_folders || return
  source "$root/tools/ccache.sh"
  ccache_setup "$windows_root"
  cmake -S "$windows_root" -B "$windows_build" -DSCHETOVIK_TESTS=ON \
    -DSCHETOVIK_WINDOWS_GTEST="$SCHETOVIK_WINDOWS_GTEST" \
    -DSCHETOVIK_WINDOWS_TEST_USER="$wine_user" "${ccache_cmake_args[@]}" || return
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
  wine_prefix=$windows_build/wine-prefix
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
  # What it and wineboot say is kept, and shown when they fail.
  local server_log=$windows_build/wineserver.log boot_log=$windows_build/wineboot.log
  as_wine "$wine_server" -f -p >"$server_log" 2>&1 &
  wine_server_pid=$!
  cleanups+=(stop_wine)
  if ! wait_for_wine_server; then
    echo "What the wineserver said ($server_log):" >&2
    cat "$server_log" >&2
    return 1
  fi
  if ! as_wine timeout 120 "$wine_loader" wineboot --init </dev/null >"$boot_log" 2>&1; then
    echo "wineboot --init failed; what it said ($boot_log):" >&2
    tail -n 40 "$boot_log" >&2
    return 1
  fi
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
  if ! as_wine timeout 60 "$wine_loader" rundll32.exe user32.dll,GetDesktopWindow </dev/null \
    >"$boot_log" 2>&1; then
    echo "Wine's desktop did not start; what it said ($boot_log):" >&2
    tail -n 40 "$boot_log" >&2
    return 1
  fi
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
  # Beside the exe, then with the exe's folder read-only (the files go to %APPDATA%\schetovik),
  # then at 150 %.
  bash "$root/tests/e2e/wine_game_e2e.sh" "$zip" &&
    bash "$root/tests/e2e/wine_game_e2e.sh" "$zip" read-only &&
    bash "$root/tests/e2e/wine_game_e2e.sh" "$zip" scaled
}
windows_installer() {
  local setup
  setup=$(ls -t "$windows_build"/packages/schetovik-*-setup.exe 2>/dev/null | head -n1)
  [[ -n $setup ]] || { echo "no Windows installer in $windows_build/packages" >&2; return 1; }
  # For the player alone, then for all users; each installed, played, upgraded or uninstalled.
  bash "$root/tests/e2e/wine_game_e2e.sh" "$setup" installed &&
    bash "$root/tests/e2e/wine_game_e2e.sh" "$setup" installed-all-users
}
# The Windows tests read the Windows Qt's headers in the cache as the Wine user: a cache it cannot
# enter (one under /root) would fail the layer only at its end, after half an hour's building.
windows_cache_reachable() {
  [[ -n $wine_user ]] || return 0
  mkdir -p "$windows_cache"
  "${as_wine_user[@]}" test -x "$windows_cache" && return 0
  echo "The Wine user (uid $wine_user) cannot enter the Windows cache $windows_cache, whose Qt headers" \
    "the Windows tests read: give SCHETOVIK_WINDOWS_CACHE a folder that user may enter." >&2
  return 1
}
stage "install missing packages" bash "$root/tools/setup-debian.sh"
if [[ $layers == *" windows "* ]]; then
  stage "windows packages" windows_packages
  windows_cache_reachable || exit 1
  windows_layer_folder
  stage "windows libraries (restore)" windows_libraries_restore
  if ((${#windows_libraries_missing[@]} > 0)); then
    windows_libraries_start
  fi
fi

# The builds after the normal one run in the background, one after another and at the lowest
# priority (nice 19), while the end-to-end plays, which mostly wait on the game's own timers, hold
# the foreground; each layer's tests then wait for their build. A build's output goes to its log
# under build-logs/, shown when it fails, and its time is listed with the stages. The plays that
# wait fixed times have already run beside a niced compile (the Windows Qt's, on a new machine):
# the foreground always comes first on the cores.
sanitized() {
  ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp \
    "$@"
}
sanitizer_build() {
  sanitized env BUILD_DIR="$root/build-asan" \
    bash "$root/tools/build.sh" -DSCHETOVIK_SANITIZE=ON -DSCHETOVIK_BENCH=OFF -DSCHETOVIK_UNIT_TESTS=ON
}
fuzz_build() {
  env CC=clang CXX=clang++ BUILD_DIR="$root/build-fuzz" BUILD_TARGET=fuzzers \
    bash "$root/tools/build.sh" -DSCHETOVIK_FUZZ=ON -DSCHETOVIK_TESTS=OFF -DSCHETOVIK_BENCH=OFF
}
background_pid=
background_builds=()
background_start() {
  ((${#background_builds[@]} > 0)) || return 0
  rm -rf "$background_logs"
  mkdir -p "$background_logs"
  # A process group of its own (job control for this one start), so that an early end stops it
  # whole; each build writes its status file when it ends, and the chain stops at a failure.
  set -m
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    for build in "${background_builds[@]}"; do
      start=$SECONDS status=0
      "$build" >"$background_logs/$build.log" 2>&1 </dev/null || status=$?
      printf '%-32s %5d s%s\n' "$build (background)" $((SECONDS - start)) \
        "$([[ $status == 0 ]] || echo "  FAILED")" >>"$background_logs/times"
      echo "$status" >"$background_logs/$build.status"
      [[ $status == 0 ]] || exit "$status"
    done
  ) &
  background_pid=$!
  set +m
  cleanups+=(background_stop)
  echo "Builds in the background (pid $background_pid, logs in $background_logs): ${background_builds[*]}"
}
background_stop() { stop_group background_pid; }
# background_wait <build>: waits for that build of the chain and fails, with its log's end, when
# it failed or never ran.
background_wait() {
  local build=$1 status failed
  while [[ ! -f $background_logs/$build.status ]]; do
    if ! kill -0 "$background_pid" 2>/dev/null; then
      # The chain stops at its first failure: that one's log says why.
      failed=$(grep -lvx 0 "$background_logs"/*.status 2>/dev/null | head -n1)
      if [[ -n $failed ]]; then
        failed=$(basename "$failed" .status)
        echo "$failed failed, before $build could run; its log ($background_logs/$failed.log) ends:" >&2
        tail -n 80 "$background_logs/$failed.log" >&2
      else
        echo "the background builds ended before $build" >&2
      fi
      return 1
    fi
    sleep 1
  done
  status=$(cat "$background_logs/$build.status")
  if [[ $status != 0 ]]; then
    echo "$build failed (status $status); its log ($background_logs/$build.log) ends:" >&2
    tail -n 80 "$background_logs/$build.log" >&2
    return 1
  fi
}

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
