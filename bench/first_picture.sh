#!/usr/bin/env bash
# The first-picture benchmark on a private Xvfb: the game against a bare Qt window.
# Usage: first_picture.sh <build folder> [runs=11] [bare|desktop]
source "$(dirname "$0")/../tests/e2e/e2e_lib.sh"
build=$(cd "$1" && pwd)
runs=${2:-11}
start_xvfb
[[ ${3:-bare} == desktop ]] && start_desktop
install_game "$build/desktop/app/schetovik"
"$build/bench/first_picture_bench" "$GAME_DIR/schetovik" "$build/bench/bare_window" \
  "$(dirname "$0")/../resources/pictures/splash.bmp" "$runs"
