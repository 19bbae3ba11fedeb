#!/usr/bin/env bash
# A player starts the game, gives a name, plays one game and closes the program. With every cell
# a cube (trud=1, all ten rows, two series) the total is exactly 280.
# Usage: play_game_e2e.sh <schetovik> <answer> <expected journal line>
source "$(dirname "$0")/e2e_lib.sh"

answer=$2
expected=$3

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
