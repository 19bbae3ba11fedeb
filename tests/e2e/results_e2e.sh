#!/usr/bin/env bash
# A player with a journal of three players' games presses F3 at the welcome screen and again in
# the middle of a game: the window "Итоги" opens over the game window, and its chart draws the
# player's right totals and answers in their two colours where they must be; closing it leaves
# the game at its welcome screen. The same journal through --results gives the same counts.
# Usage: results_e2e.sh <schetovik>
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/results_lib.sh"

command -v import >/dev/null || fail "ImageMagick is not installed (tools/setup-debian.sh)"

start_xvfb
install_game "$1"

write_known_journal Masha
write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
  "seria=20" "strok=5" "timeri=400" "trud=3"

out=$("$GAME_DIR/schetovik" --results 2>/dev/null) || fail "--results exited with $?"
[[ "$out" == "$(known_results Masha)" ]] || fail "--results printed: $out"

start_game
prompt=$(wait_window "Ввод имени" 15)
type_text "$prompt" "masha"
keys "$prompt" Return
wait_journal "Masha :> "
game=$(wait_window "Счетовик")
sleep 0.5

# The welcome screen's title box on the field, at (110, 170) of the field under the menu.
welcome_shown() {
  local x y width height menu
  read -r x y width height <<<"$(client_geometry "$game")"
  menu=$((height - 400))
  import -window root -crop "1x1+$((x + 110))+$((y + menu + 170))" -depth 8 txt:- | grep -q '#00FF00'
}

# At the welcome screen; closed with Esc.
modal=
[[ ${E2E_DESKTOP:-0} != 1 ]] || modal=modal
keys "$game" F3
results=$(look_at_results "$game" $modal)
keys "$results" Escape
wait_window_gone "Итоги"
welcome_shown || fail "the welcome screen is not shown after the results"

# In the middle of a game: the game is abandoned for the welcome screen, as by the help.
keys "$game" F2
sleep 1.5
keys "$game" F3
results=$(look_at_results "$game" $modal)
keys "$results" Return
wait_window_gone "Итоги"
sleep 0.6  # one series interval: a running game would have painted its next series by now
welcome_shown || fail "the game went on behind the results"
# The known lines and Masha's arrival, nothing more.
[[ $(journal | wc -l) -eq $((KNOWN_JOURNAL_LINES + 1)) ]] || fail "the journal changed: $(journal | tail -n 3)"

keys "$game" alt+F4
wait_exit 10
echo "PASS"
