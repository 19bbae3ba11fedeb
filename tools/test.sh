#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; ctest's summary is the last thing shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup-debian.sh"
bash "$root/tools/build.sh"
ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure --timeout 600
