#!/usr/bin/env bash
# --version and --help answer on standard output and exit 0 without a display: Qt is told to use
# X11 and no X server is named, so a program that made its application object would abort.
# Usage: command_line_e2e.sh <schetovik> <version>
set -euo pipefail
game=$1
version=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$game" "$@" 2>&1; }

out=$(run --version) || fail "--version exited with $?: $out"
[[ "$out" == "schetovik $version" ]] || fail "--version printed: $out"

out=$(run --help) || fail "--help exited with $?: $out"
lines=$(printf '%s\n' "$out" | wc -l)
[[ $lines -ge 1 && $lines -le 2 ]] || fail "--help printed $lines lines: $out"
[[ "$out" == Usage:* ]] || fail "--help printed: $out"

# Other arguments are ignored, also before the question.
out=$(run -x file --version) || fail "-x file --version exited with $?: $out"
[[ "$out" == "schetovik $version" ]] || fail "-x file --version printed: $out"

# The control: without either question the game wants its display.
if out=$(run -x); then fail "the game started without a display: $out"; fi
echo "PASS"
