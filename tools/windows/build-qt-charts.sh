#!/usr/bin/env bash
# Builds Qt Charts for 64-bit Windows, static and release, from Debian's own qt6-charts source
# package of the installed Qt's version, against the Windows Qt of tools/windows/build-qt.sh, and
# keeps it in a folder of its own in the same cache:
#   ${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/qtcharts-<version>-<hash>
# The hash covers the Qt it was built against (its cache folder, whose name is that build's key),
# the Debian source version, the options and the compiler. When that folder already holds a
# finished install it only prints the path. The install prefix is always the last line on stdout.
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
if [[ -z $charts_version ]]; then
  log "apt knows no qt6-charts of Qt $qt_version (run apt-get update?)"
  exit 1
fi

# Static and release like the Qt it links; no examples, tests or documentation. OpenGL is off in
# that Qt (-no-opengl), so the charts' OpenGL acceleration drops out by itself; the QML plugin
# needs Qt Quick, which that Qt lacks, and drops out too.
cmake_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
)
compiler=x86_64-w64-mingw32-g++-posix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
key=$(
  {
    echo "qtbase $qtbase"
    printf '%s\n' "${cmake_options[@]}"
    echo "qt6-charts $charts_version"
    echo "$compiler $("$compiler" -dumpfullversion)"
    grep -E '^set\(CMAKE_(SYSTEM_NAME|SYSTEM_PROCESSOR|C_COMPILER|CXX_COMPILER|RC_COMPILER) ' "$toolchain"
  } | sha256sum | cut -c1-12
)
cache_claim "qtcharts-$qt_version-$key"

debian_source_fetch qt6-charts "$charts_version" "$work/apt"
log "unpacking"
dpkg-source --no-check -x "$(ls "$src_dir"/qt6-charts_*.dsc)" "$work/src" >&2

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
