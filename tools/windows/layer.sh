# Sourced by tools/test.sh: the Windows layer's parts. The layer's stages under Wine run at the end
# of the run; its libraries are restored, and what is missing starts building, at the beginning;
# its package and test builds run in the background chain (tools/background-builds.sh).
# Needs root (the clone), cleanups (what the run stops however it ends) and stop_group
# (tools/background-builds.sh). Sourcing it removes the link that an earlier run made of the
# clone's build-windows, and settles the Windows cache and the user that runs Wine.
#
#   at the start:  windows_packages, windows_cache_reachable, windows_layer_folder,
#                  windows_libraries_restore, and windows_libraries_start when
#                  windows_libraries_missing names any
#   in the chain:  windows_libraries_wait, windows_package, windows_test_build
#   at the end:    start_wine, windows_tests, windows_game, windows_installer, stop_wine
# shellcheck shell=bash disable=SC2154  # root: set by tools/test.sh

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
  # background chain (tools/background-builds.sh), which is no parent of this job and so cannot
  # wait for it.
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
