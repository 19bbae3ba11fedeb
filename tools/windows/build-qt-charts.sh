#!/usr/bin/env bash
# Builds Qt Charts for 64-bit Windows, static and release, of the installed Qt's version, against
# the Windows Qt of tools/windows/build-qt.sh, and keeps it in a folder of its own in the same
# cache:
#   ${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/qtcharts-<version>-<hash>
# The source is Debian's qt6-charts source package where the machine's archive serves it, else
# the upstream tarball qtcharts-everywhere-src-<version>.tar.xz, from ../shared/sources/ beside
# the clone or wherever SCHETOVIK_QT_CHARTS_SOURCE names it, unpacked only when its sha256 is
# known (see "The source" below). The hash covers the Qt it was built against (its cache folder,
# whose name is that build's key), the source and its sha256, the options and the compiler. When
# that folder already holds a finished install it only prints the path. The install prefix is
# always the last line on stdout. Without any source it stops and says how to supply one.
#
# A consumer gives both prefixes to cmake/mingw-w64-x86_64.cmake:
#   -DSCHETOVIK_WINDOWS_QT=<build-qt.sh's prefix> -DSCHETOVIK_WINDOWS_QT_CHARTS=<this prefix>
# and find_package(Qt6 COMPONENTS Charts) then finds this one (through Qt's
# QT_ADDITIONAL_PACKAGES_PREFIX_PATH, which the toolchain file sets).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/install-missing.sh"
source "$root/tools/windows/cache.sh"
source "$root/tools/ccache.sh"
source "$root/tools/windows/debian-source.sh"
cache=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}
jobs=${SCHETOVIK_WINDOWS_JOBS:-2}
log() { echo "build-qt-charts: $*" >&2; }

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  qt6-base-dev qt6-base-dev-tools
  cmake ninja-build dpkg-dev perl xz-utils ccache
)
install_missing "${packages[@]}"

# The Windows Qt first: its prefix names its key, and this build is only valid against it.
qtbase=$(bash "$root/tools/windows/build-qt.sh" | tail -n1)
[[ -f $qtbase/lib/cmake/Qt6/Qt6Config.cmake ]] || { log "build-qt.sh gave no Qt: '$qtbase'"; exit 1; }

# The qt6-charts source of the installed Qt's version (the module must match qtbase exactly).
# Its Debian revision is its own: taken from the installed qt6-charts-dev when that is of this Qt
# version, else from the newest qt6-charts-dev of that version that apt knows about.
base_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${base_version%%+*}
qt_version=${qt_version%%-*}
upstream_of() { local v=${1#*:}; v=${v%%+*}; echo "${v%-*}"; }
charts_version=
if installed=$(dpkg-query -W -f='${source:Version}' qt6-charts-dev 2>/dev/null) &&
  [[ -n $installed && $(upstream_of "$installed") == "$qt_version" ]]; then
  charts_version=$installed
else
  for v in $(apt-cache show qt6-charts-dev 2>/dev/null | sed -n 's/^Version: //p'); do
    v=${v%+b[0-9]*} # a binary-only rebuild has the source version without its +bN
    [[ $(upstream_of "$v") == "$qt_version" ]] || continue
    if [[ -z $charts_version ]] || dpkg --compare-versions "$v" gt "$charts_version"; then
      charts_version=$v
    fi
  done
fi
[[ -n $charts_version ]] || log "apt knows no qt6-charts of Qt $qt_version: only a tarball will do"

# Static and release like the Qt it links; no examples, tests or documentation. OpenGL is off in
# that Qt (-no-opengl), so the charts' OpenGL acceleration drops out by itself; the QML plugin
# needs Qt Quick, which that Qt lacks, and drops out too.
cmake_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
)
compiler=x86_64-w64-mingw32-g++-posix
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# --- The source ------------------------------------------------------------------------------
# Debian's source package where the archive serves it (apt checks what it downloads against the
# archive's signed index). Some archives list it but answer 404 for its tarballs; then the
# upstream tarball of the same version: one named by SCHETOVIK_QT_CHARTS_SOURCE, or the one kept
# beside the clone in ../shared/sources/. A tarball is unpacked only when its sha256 is one known
# here for this version (the upstream tarball's below) or the archive's own for the orig tarball.
# An explicit SCHETOVIK_QT_CHARTS_SOURCE is always the source; otherwise a finished build from a
# source at hand, or a prebuilt one of it (tools/windows/cache.sh), is used without asking the
# archive again.
shared_tarball=$(dirname "$root")/shared/sources/qtcharts-everywhere-src-$qt_version.tar.xz
declare -A known_tarball_sha256=(
  # git archive of the public Qt Charts repository at tag v6.4.2
  # (commit 445119bc19232067452594cfca454175b9ac1a83); see ../shared/sources/README.md.
  [6.4.2]=8470c7527a0363ef8d3cc18ca1dd979e7f42c92b1d6616a9991005b26589d1ab
)
no_source() {
  log "no source of Qt Charts $qt_version: the machine's Debian archive does not serve" \
    "qt6-charts $charts_version. Supply it one of two ways: let apt reach an archive that serves" \
    "the source package qt6-charts=$charts_version, or put the upstream tarball" \
    "qtcharts-everywhere-src-$qt_version.tar.xz at $shared_tarball (or name it in" \
    "SCHETOVIK_QT_CHARTS_SOURCE); its sha256 must be the one this script knows or the archive's" \
    "own for qt6-charts_$qt_version.orig.tar.xz"
  exit 1
}
# The sha256 of the orig tarball as the archive's Sources index gives it; empty when the archive
# cannot be asked.
archive_orig_sha256() {
  [[ -n $charts_version ]] || return 0
  debian_source_apt "$cache/src/.apt-qt6-charts" >&2 || return 0
  apt-get "${apt_private[@]}" update >&2 || return 0
  apt-get "${apt_private[@]}" source --print-uris "qt6-charts=$charts_version" 2>/dev/null |
    awk '$2 ~ /\.orig\.tar\.[a-z0-9]+$/ { sub(/^SHA256:/, "", $4); print $4; exit }'
}
# take_tarball <file>: the tarball as the source, once its sha256 is one of the accepted.
take_tarball() {
  local file=$1 sum
  [[ -f $file ]] || { log "no tarball at $file"; no_source; }
  sum=$(sha256sum "$file" | cut -d' ' -f1)
  if [[ $sum != "${known_tarball_sha256[$qt_version]:-}" && $sum != "$(archive_orig_sha256)" ]]; then
    log "$file has sha256 $sum, which is neither the upstream tarball's of Qt Charts" \
      "$qt_version known here nor the archive's orig tarball's: not unpacked"
    exit 1
  fi
  source_kind=tarball
  source_file=$file
  source_sha256=$sum
}
# take_debian: the downloaded Debian source package as the source; its orig tarball's sha256
# from its .dsc.
take_debian() {
  source_kind=debian
  source_file=$(ls "$src_dir"/qt6-charts_*.dsc)
  source_sha256=$(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 }
    on && $3 ~ /\.orig\.tar\./ { print $1; exit }' "$source_file")
  [[ -n $source_sha256 ]] || { log "no orig tarball in $source_file"; exit 1; }
}
# The Qt by its folder's name, which is its key: the cache folder that holds it is no part of the
# result, so the same Charts serves (and a prebuilt one restores into) a cache anywhere.
key_of() {
  {
    echo "qtbase $(basename "$qtbase")"
    printf '%s\n' "${cmake_options[@]}"
    echo "source $source_kind $source_sha256"
    [[ $source_kind != debian ]] || echo "qt6-charts $charts_version"
    echo "$compiler $("$compiler" -dumpfullversion)"
    grep -E '^set\(CMAKE_(SYSTEM_NAME|SYSTEM_PROCESSOR|C_COMPILER|CXX_COMPILER|RC_COMPILER) ' "$toolchain"
  } | sha256sum | cut -c1-12
}
# Built already, or to be restored from a prebuilt tarball (tools/windows/cache.sh).
built() {
  local name
  name=qtcharts-$qt_version-$(key_of)
  [[ -f $cache/$name/.schetovik-complete ]] || prebuilt_available "$name"
}

mkdir -p "$cache/src"
# One look at the sources at a time: the archive's lists and downloads are shared.
exec 8>"$cache/.lock-qtcharts-source"
flock 8
src_dir=$cache/src/qt6-charts_$charts_version
if [[ -n ${SCHETOVIK_QT_CHARTS_SOURCE:-} ]]; then
  take_tarball "$SCHETOVIK_QT_CHARTS_SOURCE"
elif [[ -f $src_dir/.complete ]]; then
  take_debian
elif [[ -f $shared_tarball ]] && take_tarball "$shared_tarball" && built; then
  :
elif [[ -n $charts_version ]] &&
  debian_source_fetch qt6-charts "$charts_version" "$cache/src/.apt-qt6-charts"; then
  take_debian
elif [[ -f $shared_tarball ]]; then
  take_tarball "$shared_tarball"
else
  no_source
fi
exec 8>&-
log "source: $source_kind $source_file (sha256 $source_sha256)"
cache_claim "qtcharts-$qt_version-$(key_of)"

log "unpacking"
if [[ $source_kind == debian ]]; then
  dpkg-source --no-check -x "$source_file" "$work/src" >&2
else
  mkdir -p "$work/src"
  tar -xJf "$source_file" -C "$work/src" --strip-components=1 --no-same-owner
fi
[[ -f $work/src/CMakeLists.txt ]] || { log "the source has no CMakeLists.txt at its top"; exit 1; }

# A Qt module built on its own against an installed Qt: find_package(Qt6 BuildInternals) in its
# CMakeLists takes qtbase's build rules. An explicit CMAKE_INSTALL_PREFIX is honoured (otherwise
# it would install into qtbase's folder, which must stay as its key says).
# Through ccache (tools/ccache.sh), which is no part of the key: it changes no result.
ccache_setup "$work"
start=$SECONDS
log "configuring against $qtbase"
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DSCHETOVIK_WINDOWS_QT="$qtbase" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${cmake_options[@]}" "${ccache_cmake_args[@]}" >&2
log "building with $jobs jobs"
cmake --build "$work/build" --parallel "$jobs" >&2
DESTDIR=$stage cmake --install "$work/build" >&2
log "built in $((SECONDS - start)) s"

cache_publish
