#!/usr/bin/env bash
# CPU time of the idle game on its welcome screen: the real program under Xvfb (with openbox
# and xcompmgr when "desktop" is given), the name prompt answered, then the process's user +
# system time (/proc/PID/stat) over a fixed wall time. Prints one line per run and the median.
# Usage: idle_cpu.sh <schetovik> [runs=5] [seconds=15] [bare|desktop]
source "$(dirname "$0")/../tests/e2e/e2e_lib.sh"

runs=${2:-5}
seconds=${3:-15}
mode=${4:-desktop}
ticks=$(getconf CLK_TCK)

start_xvfb
[[ $mode == desktop ]] && start_desktop
install_game "$1"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

percents=()
for run in $(seq "$runs"); do
  start_game
  prompt=$(wait_window "Ввод имени" 15)
  type_text "$prompt" "idle"
  keys "$prompt" Return
  wait_window "Счетовик" >/dev/null
  sleep 2  # let the first welcome ticks and the window manager settle
  before=$(cpu_ticks "$GAME_PID")
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks "$GAME_PID")
  end=$(date +%s.%N)
  percent=$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$start" -v e="$end" \
    'BEGIN { printf "%.2f", 100 * t / hz / (e - s) }')
  echo "run $run: $((after - before)) ticks of 1/${ticks} s in ${seconds} s = ${percent} % of one core"
  percents+=("$percent")
  kill "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=
  rm -f "$GAME_DIR/История.txt"
done
printf '%s\n' "${percents[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "median over %d runs: %.2f %% of one core (%s)\n", NR, m, "'"$mode"'" }'
