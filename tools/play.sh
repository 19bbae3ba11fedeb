#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the current display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup-debian.sh"
bash "$root/tools/build.sh"
exec "${BUILD_DIR:-$root/build}/desktop/app/schetovik"
