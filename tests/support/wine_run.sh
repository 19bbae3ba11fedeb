#!/usr/bin/env bash
# wine_run.sh <command...>: runs a Windows test program under Wine for ctest (the emulator of the
# Windows build's test programs: the command ends with the Wine loader, the program and its
# arguments), passing its output and status on.
#
# One net, and only for the one known way a program fails to start under Debian's Wine: with
# address randomisation on (a caller that forgot setarch -R), a mapping may land on the page of
# Windows' shared user data and Wine gives up before the program's main, printing "failed to map
# the shared user data". Such a program is started once more, and that is said on stderr and
# appended to $SCHETOVIK_WINE_RETRY_LOG when it is set, so that a run shows how often the net was
# used. Any other failure stands as it is, whether the program printed anything or not: a failing
# test is never tried again, nor a program that failed silently for another reason.
set -uo pipefail
output=$(mktemp "${TMPDIR:-/tmp}/schetovik-wine-run.XXXXXX")
trap 'rm -f "$output"' EXIT
# Wine's own error messages are on, so that a program that never ran says why.
export WINEDEBUG=-all,err+all
never_ran='failed to map the shared user data'

# The output is shown as it comes and kept to tell why a program failed.
run() {
  "$@" 2>&1 | tee "$output"
  return "${PIPESTATUS[0]}"
}

start=$(date +%s.%N)
run "$@"
status=$?
if [[ $status != 0 ]] && grep -qF "$never_ran" "$output"; then
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
  note="wine_run: ${*: -2} ended with status $status after $took s: Wine could not map the shared user data, so it never ran; starting it once more"
  echo "$note" >&2
  if [[ -n ${SCHETOVIK_WINE_RETRY_LOG:-} ]]; then
    { echo "$(date '+%F %T') $note"; sed 's/^/    /' "$output"; } >>"$SCHETOVIK_WINE_RETRY_LOG" || true
  fi
  run "$@"
  status=$?
fi
exit "$status"
