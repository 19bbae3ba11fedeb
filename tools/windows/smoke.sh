#!/usr/bin/env bash
# Proves the Windows cross chain end to end: builds (or takes from the cache) the static Qt and
# GoogleTest, cross-builds tools/windows/smoke with cmake/mingw-w64-x86_64.cmake, checks that the
# exes import only DLLs that Windows itself has, and runs them under Wine: the test headless on the
# offscreen platform (through ctest), the window both offscreen and on the native windows platform
# on an Xvfb display of its own. SMOKE_BUILD_DIR keeps the build (default: a temporary folder).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/install-missing.sh"
cache=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}
log() { echo "smoke: $*" >&2; }

# wine64 brings the 64-bit loader and server (in /usr/lib/wine); DejaVu gives the offscreen
# platform, which reads font files itself, a font with Cyrillic letters.
packages=(wine64 xvfb fonts-dejavu-core binutils-mingw-w64-x86-64 cmake ninja-build)
install_missing "${packages[@]}"

qt=$(bash "$root/tools/windows/build-qt.sh" | tail -n1)
gtest=$(bash "$root/tools/windows/build-googletest.sh" | tail -n1)
log "Qt: $qt"
log "GoogleTest: $gtest"

if [[ -n ${SMOKE_BUILD_DIR:-} ]]; then
  build=$SMOKE_BUILD_DIR
  mkdir -p "$build"
else
  build=$(mktemp -d /tmp/schetovik-windows-smoke.XXXXXX)
fi

start=$SECONDS
cmake -S "$root/tools/windows/smoke" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DSCHETOVIK_WINDOWS_QT="$qt" -DSCHETOVIK_WINDOWS_GTEST="$gtest"
cmake --build "$build" --parallel "${SCHETOVIK_WINDOWS_JOBS:-2}"
log "built in $((SECONDS - start)) s"

# --- Wine --------------------------------------------------------------------------------------
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# A prefix of our own, kept in the cache: creating one takes a quarter of a minute.
export WINEPREFIX=$cache/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no menu entries on the host.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY

xvfb_pid=
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then
    "$wineserver" -k 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# One persistent server for all the runs below: without it every start of a Wine process costs
# seconds. -f keeps it in the foreground of a background job, so we know its process id.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -f -p >/dev/null 2>&1 &
server_pid=$!
# setarch -R, as for every Wine process here: Debian's Wine has no preloader, and with address
# randomisation a mapping now and then takes the page of Windows' shared user data, so that Wine
# gives up before the program starts (docs/windows.md). A prefix that wineboot did not finish is
# no prefix to test in.
if ! setarch -R timeout 120 "$wine" wineboot --init >"$build/wineboot.log" 2>&1; then
  log "wineboot did not finish: $(tail -n5 "$build/wineboot.log")"
  exit 1
fi

# --- What the exes import ----------------------------------------------------------------------
# Every DLL they name must be one that Windows itself has; Wine's system32 holds a stand-in for each
# of those, and never for MinGW's runtime DLLs (libgcc_s_seh-1, libstdc++-6, libwinpthread-1).
system32=$WINEPREFIX/drive_c/windows/system32
failed=0
for exe in "$build"/smoke_window.exe "$build"/smoke_test.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }' | sort -fu)
  echo "$(basename "$exe"): $(stat -c %s "$exe") bytes; imports: $(echo $dlls)"
  for dll in $dlls; do
    if [[ -z $(find "$system32" -maxdepth 1 -iname "$dll" -print -quit) ]]; then
      echo "  $dll is not a Windows system DLL" >&2
      failed=1
    fi
  done
done
if ((failed)); then
  exit 1
fi

# --- Headless runs -----------------------------------------------------------------------------
# The offscreen platform's font database reads font files from one folder, given as a Windows path.
fonts=/usr/share/fonts/truetype/dejavu
export QT_QPA_FONTDIR="Z:${fonts//\//\\}"
# setarch -R reaches the Wine processes that ctest starts: the personality is inherited.
(cd "$build" && setarch -R ctest --output-on-failure --timeout 180)

# --- The native windows platform on an Xvfb display of our own -----------------------------------
for number in $(seq 90 99); do
  if [[ ! -e /tmp/.X$number-lock && ! -e /tmp/.X11-unix/X$number ]]; then
    display=:$number
    break
  fi
done
if [[ -z ${display:-} ]]; then
  log "no free X display among :90 to :99"
  exit 1
fi
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [[ -e /tmp/.X11-unix/X${display#:} ]] && break
  sleep 0.1
done
(cd "$build" && DISPLAY=$display setarch -R timeout 180 "$wine" smoke_window.exe --grab window-xvfb.png)

log "pictures: $build/window-offscreen.png $build/window-xvfb.png"
log "passed"
