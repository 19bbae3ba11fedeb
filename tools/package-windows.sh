#!/usr/bin/env bash
# Makes the Windows packages in build-windows/packages/:
#   schetovik-<version>-windows-x64.zip, holding a folder schetovik-<version>/ with schetovik.exe
#     (one static, stripped 64-bit GUI program that needs no DLL beside it), the licence and a
#     read-me in Russian;
#   schetovik-<version>-setup.exe, the installer of the same three files (packaging/windows/
#     schetovik.nsi, made with Debian's NSIS).
# Cross-built here on Debian 12 with MinGW-w64 against the static Qt and Qt Charts that
# tools/windows/ builds once into its cache (outside the clone). Installs what is missing from
# Debian first, like the other commands; nothing else is downloaded but Debian's qt6-base and
# qt6-charts source packages (Qt Charts may come from a checked tarball instead, see
# tools/windows/build-qt-charts.sh). The installer's path and then the zip's are the last two
# lines on stdout.
#
# build-windows/ is configured with the tests and benchmarks off, by plain cache variables only:
# the Windows test layer configures the same folder again with them on, and the two steps must
# not undo each other beyond those variables.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/install-missing.sh"
source "$root/tools/ccache.sh"
build=$root/build-windows
log() { echo "package-windows: $*" >&2; }

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n cmake ninja-build zip nsis ccache
)
install_missing "${packages[@]}"
ccache_setup "$root"

start=$SECONDS
# Qt and Qt Charts from the cache (each built there once); build-qt-charts.sh takes its Qt from
# build-qt.sh too, so both name the same Qt. A caller that has asked the scripts already (the test
# command, which may build from a copy of the clone) gives their folders in SCHETOVIK_WINDOWS_QT and
# SCHETOVIK_WINDOWS_QT_CHARTS.
qt=${SCHETOVIK_WINDOWS_QT:-$(bash "$root/tools/windows/build-qt.sh" | tail -n1)}
# Qt Charts draws the results window; without it there is no Windows game (the configure of
# desktop/results stops too), and build-qt-charts.sh has said how to supply its source.
charts=${SCHETOVIK_WINDOWS_QT_CHARTS:-$(bash "$root/tools/windows/build-qt-charts.sh" | tail -n1)}
[[ -n $charts ]] || { log "build-qt-charts.sh gave no Qt Charts"; exit 1; }
log "Qt Charts: $charts"
log "Qt: $qt"

# Everything the build prints goes to stderr, so that stdout ends with the zip's path alone.
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DSCHETOVIK_WINDOWS_QT="$qt" -DSCHETOVIK_WINDOWS_QT_CHARTS="$charts" \
  -DSCHETOVIK_TESTS=OFF -DSCHETOVIK_BENCH=OFF "${ccache_cmake_args[@]}" >&2
build_start=$SECONDS
cmake --build "$build" --target schetovik --parallel "${SCHETOVIK_WINDOWS_JOBS:-2}" >&2
log "game built in $((SECONDS - build_start)) s"

# The version is the one project() declares, as CMake read it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[^=]*=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { log "no project version in $build/CMakeCache.txt"; exit 1; }
exe=$build/desktop/app/schetovik.exe
[[ -f $exe ]] || { log "the build left no $exe"; exit 1; }

# --- Checks of the exe -------------------------------------------------------------------------
objdump=x86_64-w64-mingw32-objdump
headers=$("$objdump" -p "$exe")
# Subsystem 2 is the Windows GUI: no console window opens beside the game.
subsystem=$(awk '$1 == "Subsystem" { print $2 }' <<<"$headers")
if [[ $subsystem != 00000002 ]]; then
  log "schetovik.exe has subsystem $subsystem, not 2 (Windows GUI): it would open a console"
  exit 1
fi
# Only DLLs that every Windows has: MinGW-w64 carries an import library for each of those (and
# for no other), and API set names (api-ms-win-*, ext-ms-win-*) are mapped to them by the loader.
# MinGW's runtime (libgcc_s_seh-1, libstdc++-6, libwinpthread-1) or a Qt DLL here would need a
# file beside the exe.
imports=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$headers" | sort -u)
for dll in $imports; do
  [[ $dll == api-ms-win-* || $dll == ext-ms-win-* ]] && continue
  if [[ ! -f /usr/x86_64-w64-mingw32/lib/lib${dll%.*}.a ]]; then
    log "schetovik.exe imports $dll, which is not part of Windows"
    exit 1
  fi
done
log "imports: $(echo $imports)"
# The icon of resources/pictures/icon.ico and the version, from packaging/windows/schetovik.rc.in.
resources=$(x86_64-w64-mingw32-windres --input-format=coff --output-format=rc -i "$exe" 2>/dev/null || true)
if ! grep -q 'RT_GROUP_ICON' <<<"$resources" || ! grep -q 'VERSIONINFO' <<<"$resources"; then
  log "schetovik.exe lacks its icon or its version resource"
  exit 1
fi

# --- The zip -----------------------------------------------------------------------------------
name=schetovik-$version
stage=$build/packages/stage
zip=$build/packages/$name-windows-x64.zip
rm -rf "$stage" "$zip"
mkdir -p "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/schetovik.exe" "$exe"
stripped_size=$(stat -c %s "$stage/$name/schetovik.exe")
# The licence keeps its plain text; CR LF as for the read-me, so that every editor shows it whole.
sed 's/$/\r/' "$root/LICENSE" >"$stage/$name/LICENSE.txt"
# The read-me is kept in UTF-8 in the clone and goes into the zip as UTF-8 with a byte-order mark
# and CR LF line ends. With that mark every Notepad shows it right (the Notepad of Windows 7 to
# Windows 10 1809 reads a file without one in the ANSI code page, and Windows-1251 would show right
# only where the system's code page is Russian); older Notepads join lines that end in LF alone.
# Its file name is ASCII: Explorer's own zip folders read the names in the OEM code page on many
# Windows versions, where a Cyrillic name comes out garbled.
readme=$stage/$name/README.txt
printf '\xef\xbb\xbf' >"$readme"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' \
  "$root/packaging/windows/README.ru.txt" >>"$readme"
touch -d "@$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)" \
  "$stage/$name" "$stage/$name"/*
# -X: no Unix owners or extra times, which Windows has no use for.
(cd "$stage" && zip -q -X -r "$zip" "$name")

# --- The installer -----------------------------------------------------------------------------
# The same three files. NSIS wants a four-part version for the file's version resource.
setup=$build/packages/$name-setup.exe
version4=$version
while [[ $(tr -cd . <<<"$version4" | wc -c) -lt 3 ]]; do version4+=.0; done
rm -f "$setup"
makensis -V2 -WX -DVERSION="$version" -DVERSION4="$version4" -DSTAGE="$stage/$name" \
  -DICON="$root/resources/pictures/icon.ico" -DOUTFILE="$setup" \
  "$root/packaging/windows/schetovik.nsi" >&2
[[ -f $setup ]] || { log "makensis left no $setup"; exit 1; }
rm -rf "$stage"

log "schetovik.exe: $(stat -c %s "$exe") bytes built, $stripped_size stripped;" \
  "zip: $(stat -c %s "$zip") bytes; installer: $(stat -c %s "$setup") bytes"
log "done in $((SECONDS - start)) s"
echo "$setup"
echo "$zip"
