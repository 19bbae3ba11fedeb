#!/usr/bin/env bash
# wine_run.sh <command...>: runs a Windows test program under Wine for ctest (the emulator of the
# Windows build's test programs: the command ends with the Wine loader, the program and its
# arguments), passing its output and status on.
#
# One net, and only for a program that never ran: one that ended with a failure without printing
# a single line (a GoogleTest program prints its first line before any test starts) is started
# once more, and that is said on stderr and appended to $SCHETOVIK_WINE_RETRY_LOG when it is set,
# so that a run shows how often the net was used. A program that printed anything ran: whatever its
# verdict, it stands, and a failing test is never tried again.
set -uo pipefail
output=$(mktemp "${TMPDIR:-/tmp}/schetovik-wine-run.XXXXXX")
trap 'rm -f "$output"' EXIT
# Wine's own error messages are on, so that a program that never ran leaves the reason; they are
# not the program's output (lines "[<thread>:]err:<channel>:...", without the thread before the
# process has one).
export WINEDEBUG=-all,err+all
wine_line='^([0-9a-f]{4}:)?(err|fixme|warn|trace):'

# The output is shown as it comes and kept to tell whether the program printed anything.
run() {
  "$@" 2>&1 | tee "$output"
  return "${PIPESTATUS[0]}"
}

start=$(date +%s.%N)
run "$@"
status=$?
if [[ $status != 0 ]] && ! grep -qvE "$wine_line" "$output"; then
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
  note="wine_run: ${*: -2} ended with status $status after $took s without a line of output: it never ran; starting it once more"
  echo "$note" >&2
  if [[ -n ${SCHETOVIK_WINE_RETRY_LOG:-} ]]; then
    { echo "$(date '+%F %T') $note"; sed 's/^/    /' "$output"; } >>"$SCHETOVIK_WINE_RETRY_LOG" || true
  fi
  run "$@"
  status=$?
fi
exit "$status"
