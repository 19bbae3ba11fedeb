#!/usr/bin/env bash
# Configures and builds the project in build/ (set BUILD_DIR to use another folder) with Ninja,
# through ccache where it is installed (tools/ccache.sh). Arguments go to the configure step (e.g.
# -DSCHETOVIK_SANITIZE=ON); BUILD_TARGET builds that target only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
source "$root/tools/ccache.sh"
ccache_setup "$root"
# A folder configured earlier with another generator cannot switch: its cache is made afresh.
if [[ -f $build/CMakeCache.txt ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
  echo "build.sh: $build was configured for another generator; configuring it afresh for Ninja" >&2
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ccache_cmake_args[@]}" "$@"
cmake --build "$build" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
