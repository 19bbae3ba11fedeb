#!/usr/bin/env bash
# Cross-builds GoogleTest and GoogleMock for 64-bit Windows from the sources that Debian's
# googletest package ships in /usr/src/googletest, and keeps them in the same cache as the Qt:
#   ${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/googletest-<version>-<hash>
# When that folder already holds a finished install it only prints the path. The install prefix is
# always the last line on stdout. Building happens in a temporary folder and the finished install
# is renamed into place, so an interrupted run leaves nothing half-done under the final name.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/install-missing.sh"
source "$root/tools/windows/cache.sh"
source "$root/tools/ccache.sh"
cache=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}
jobs=${SCHETOVIK_WINDOWS_JOBS:-2}
log() { echo "build-googletest: $*" >&2; }

packages=(googletest g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake ninja-build ccache)
install_missing "${packages[@]}"

deb_version=$(dpkg-query -W -f='${Version}' googletest)
version=${deb_version%%-*}
source=/usr/src/googletest
toolchain=$root/cmake/mingw-w64-x86_64.cmake
compiler=x86_64-w64-mingw32-g++-posix
# gtest_disable_pthreads: on Windows GoogleTest has its own Win32 threading; finding MinGW's
# winpthreads would only add a dependency.
cmake_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF
  -Dgtest_disable_pthreads=ON
)
key=$(
  {
    printf '%s\n' "${cmake_options[@]}"
    echo "googletest $deb_version"
    echo "$compiler $("$compiler" -dumpfullversion)"
    grep -E '^set\(CMAKE_(SYSTEM_NAME|SYSTEM_PROCESSOR|C_COMPILER|CXX_COMPILER|EXE_LINKER_FLAGS_INIT) ' "$toolchain"
  } | sha256sum | cut -c1-12
)
cache_claim "googletest-$version-$key"

# Through ccache (tools/ccache.sh), which is no part of the key: it changes no result.
ccache_setup "$work"
start=$SECONDS
cmake -S "$source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${cmake_options[@]}" "${ccache_cmake_args[@]}" >&2
cmake --build "$work/build" --parallel "$jobs" >&2
DESTDIR=$stage cmake --install "$work/build" >&2
log "built in $((SECONDS - start)) s"

cache_publish
