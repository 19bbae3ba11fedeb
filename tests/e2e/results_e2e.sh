#!/usr/bin/env bash
# A player with a journal of three players' games presses F3 at the welcome screen and again in
# the middle of a game: the window "Итоги" opens over the game window, and its chart draws the
# player's right totals and answers in their two colours where they must be; closing it leaves
# the game at its welcome screen. The same journal through --results gives the same counts.
# Usage: results_e2e.sh <schetovik>
source "$(dirname "$0")/e2e_lib.sh"

# The colours of the right total and of the answer (desktop/results/results_chart.h).
RIGHT_TOTAL='#1F77B4'
ANSWER='#FF7F0E'

command -v import >/dev/null || fail "ImageMagick is not installed (tools/setup-debian.sh)"

start_xvfb
install_game "$1"

# Masha: 30 defeats with 60 cubes answered 20, then 10 victories of 60; Петя and Игорь a hundred
# games each before her; one line of another program.
{
  echo 'Петя :> 01.02.2024 10:00:00'
  for i in $(seq 100); do echo '   Победа! Всего "12"'; done
  echo 'Игорь :> 02.02.2024 10:00:00'
  for i in $(seq 100); do echo '   Поражение! Правильный ответ 9, а не 8!'; done
  echo 'чужая строка'
  echo 'Masha :> 03.02.2024 10:00:00'
  for i in $(seq 30); do echo '   Поражение! Правильный ответ 60, а не 20!'; done
  for i in $(seq 10); do echo '   Победа! Всего "60"'; done
} | sed 's/$/\r/' | iconv -f utf-8 -t cp1251 >"$GAME_DIR/История.txt"
write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
  "seria=20" "strok=5" "timeri=400" "trud=3"

expected=$'Игрок\tПосещений\tИгр\tПобед\tДоля побед, %\tПоследнее посещение
Петя\t1\t100\t100\t100.0\t01.02.2024
Игорь\t1\t100\t0\t0.0\t02.02.2024
Masha\t1\t40\t10\t25.0\t03.02.2024'
out=$("$GAME_DIR/schetovik" --results 2>/dev/null) || fail "--results exited with $?"
[[ "$out" == "$expected" ]] || fail "--results printed: $out"

start_game
prompt=$(wait_window "Ввод имени" 15)
type_text "$prompt" "masha"
keys "$prompt" Return
wait_journal "Masha :> "
game=$(wait_window "Счетовик")
sleep 0.5

# pixels_of <x> <y> <width> <height>: the screen's pixels inside the rectangle as text, one a
# line ("x,y: (r,g,b)  #RRGGBB ..."), in $E2E_TMP/pixels.txt.
pixels_of() {
  import -window root -crop "${3}x${4}+${1}+${2}" -depth 8 txt:"$E2E_TMP/pixels.txt"
}

# rows_of <colour> <top>: the rows, one a pixel, of the pixels of exactly that colour, in screen
# coordinates.
rows_of() {
  awk -v colour="$1" -v top="$2" 'index($0, colour) { split($1, at, /[,:]/); print at[2] + top }' \
    "$E2E_TMP/pixels.txt"
}

# most_common <numbers...>: the value that occurs most often, and how often: "value count".
most_common() { sort -n | uniq -c | sort -k1,1nr -k2,2n | awk 'NR == 1 { print $2, $1 }'; }

# look_at_results: the window over the game window with the two series where they belong.
look_at_results() {
  local results x y width height
  results=$(wait_window "Итоги" 10)
  xprop -id "$results" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$game")" ||
    fail "the results window is not over the game window: $(xprop -id "$results" WM_TRANSIENT_FOR)"
  if [[ ${E2E_DESKTOP:-0} == 1 ]]; then
    xprop -id "$results" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the results window is not modal"
  fi
  sleep 0.5  # drawn
  read -r x y width height <<<"$(client_geometry "$results")"
  # The charts fill the lower part of the window, under the table.
  local chart_top=$((y + height / 3))
  pixels_of "$x" "$chart_top" "$width" $((height * 2 / 3))
  read -r right_row right_count <<<"$(rows_of "$RIGHT_TOTAL" "$chart_top" | most_common)"
  read -r answer_row answer_count <<<"$(rows_of "$ANSWER" "$chart_top" | most_common)"
  echo "right total: row $right_row, $right_count px; answer: row $answer_row, $answer_count px"
  # Thirty games drawn as a level line each: hundreds of pixels in one row.
  [[ -n "$right_row" && $right_count -ge 150 ]] || fail "no line of the right total ($RIGHT_TOTAL) in the chart"
  [[ -n "$answer_row" && $answer_count -ge 150 ]] || fail "no line of the answers ($ANSWER) in the chart"
  # 60 above 20: the answers' line lies lower, by some 40 cubes' worth of the axis.
  ((answer_row - right_row >= 40)) ||
    fail "the answers (row $answer_row) do not lie well below the right totals (row $right_row)"
}

# The welcome screen's title box on the field, at (110, 170) of the field under the menu.
welcome_shown() {
  local x y width height menu
  read -r x y width height <<<"$(client_geometry "$game")"
  menu=$((height - 400))
  import -window root -crop "1x1+$((x + 110))+$((y + menu + 170))" -depth 8 txt:- | grep -q '#00FF00'
}

# At the welcome screen; closed with Esc.
keys "$game" F3
look_at_results
keys "$(wait_window "Итоги")" Escape
wait_window_gone "Итоги"
welcome_shown || fail "the welcome screen is not shown after the results"

# In the middle of a game: the game is abandoned for the welcome screen, as by the help.
keys "$game" F2
sleep 1.5
keys "$game" F3
look_at_results
keys "$(wait_window "Итоги")" Return
wait_window_gone "Итоги"
sleep 0.6  # one series interval: a running game would have painted its next series by now
welcome_shown || fail "the game went on behind the results"
[[ $(journal | wc -l) -eq 245 ]] || fail "the journal changed: $(journal | tail -n 3)"

keys "$game" alt+F4
wait_exit 10
echo "PASS"
