#!/usr/bin/env bash
# A player starts the game, gives a name, plays one game and closes the program. With every cell
# a cube (trud=1, all ten rows, two series) the total is exactly 280.
# With a fourth argument, that answer is handed in first: one the program must reject with its
# error box, leaving the game waiting for the answer with nothing decided or journalled.
# Usage: play_game_e2e.sh <schetovik> <answer> <expected journal line> [<rejected answer>]
source "$(dirname "$0")/e2e_lib.sh"

answer=$2
expected=$3
rejected=${4:-}

start_xvfb
install_game "$1"
write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
  "seria=2" "strok=10" "timeri=300" "trud=1"
start_game

prompt=$(wait_window "Ввод имени" 15)
type_text "$prompt" "masha"
keys "$prompt" Return
wait_window_gone "Ввод имени"
wait_journal "Masha :> "

game=$(wait_window "Счетовик")
keys "$game" F2
# Two series of 300 ms, then the field is cleared and the answer panel opens (after about 0.7 s;
# the margin is for a loaded machine).
sleep 2.5
if [[ -n "$rejected" ]]; then
  type_text "$game" "$rejected"
  keys "$game" Return
  # The error box has the title for its caption, like the game window.
  box=$(wait_other_window "Счетовик" "$game")
  keys "$box" Return
  sleep 1
  [[ $(journal | wc -l) -eq 1 ]] || fail "a result was journalled for a rejected answer"
  # The answer panel is still there, its edit still holding the rejected text.
  keys "$game" ctrl+a BackSpace
fi
type_text "$game" "$answer"
keys "$game" Return
wait_journal "$expected" 10

keys "$game" alt+F4
wait_window_gone "Счетовик"
wait_exit 10

lines=$(journal | wc -l)
[[ $lines -eq 2 ]] || fail "expected 2 journal lines, found $lines"
settings | grep -qx "seria=2" || fail "settings lost seria=2"
echo "PASS"
