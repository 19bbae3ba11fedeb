#!/usr/bin/env bash
# Cross-builds GoogleTest and GoogleMock for 64-bit Windows from the sources that Debian's
# googletest package ships in /usr/src/googletest, and keeps them in the same cache as the Qt:
#   ${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/googletest-<version>-<hash>
# When that folder already holds a finished install it only prints the path. The install prefix is
# always the last line on stdout. Building happens in a temporary folder and the finished install
# is renamed into place, so an interrupted run leaves nothing half-done under the final name.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}
jobs=${SCHETOVIK_WINDOWS_JOBS:-2}
log() { echo "build-googletest: $*" >&2; }

packages=(googletest g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake ninja-build)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  log "installing ${missing[*]}"
  apt-get update >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi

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
prefix=$cache/googletest-$version-$key
marker=$prefix/.schetovik-complete

if [[ -f $marker ]]; then
  log "already built"
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock-googletest"
flock 9
if [[ -f $marker ]]; then
  echo "$prefix"
  exit 0
fi

name=googletest-$version-$key
work=$cache/.build-$name
stage=$cache/.stage-$name
rm -rf "$work" "$stage" "$prefix"
trap 'rm -rf "$work" "$stage"' EXIT
mkdir -p "$work" "$stage"
# A copy, so that editing the toolchain file during a build cannot make CMake rerun midway.
cp "$toolchain" "$work/toolchain.cmake"

start=$SECONDS
cmake -S "$source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${cmake_options[@]}" >&2
cmake --build "$work/build" --parallel "$jobs" >&2
DESTDIR=$stage cmake --install "$work/build" >&2
log "built in $((SECONDS - start)) s"

# The marker last, then one rename: the final folder is either absent or complete.
touch "$stage$marker"
mv "$stage$prefix" "$prefix"
log "installed $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
