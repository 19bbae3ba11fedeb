#!/usr/bin/env bash
# Configures and builds the project in build/ (set BUILD_DIR to use another folder). Arguments go
# to the configure step (e.g. -DSCHETOVIK_SANITIZE=ON); BUILD_TARGET builds that target only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
