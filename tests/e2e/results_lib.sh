# The results window as the end-to-end tests look at it, on Linux and under Wine: a known journal,
# what --results prints for it, and the chart of the player's games found on the screen. Sourced
# after e2e_lib.sh.

# The colours of the right total and of the answer (desktop/results/results_chart.h).
RIGHT_TOTAL='#1F77B4'
ANSWER='#FF7F0E'

# write_known_journal <player>: $GAME_DIR's journal, in Windows-1251 with CR LF: Петя and Игорь a
# hundred games each; one line of another program; then the player: 30 defeats with 60 cubes
# answered 20, then 10 victories of 60.
write_known_journal() {
  {
    echo 'Петя :> 01.02.2024 10:00:00'
    for i in $(seq 100); do echo '   Победа! Всего "12"'; done
    echo 'Игорь :> 02.02.2024 10:00:00'
    for i in $(seq 100); do echo '   Поражение! Правильный ответ 9, а не 8!'; done
    echo 'чужая строка'
    echo "$1 :> 03.02.2024 10:00:00"
    for i in $(seq 30); do echo '   Поражение! Правильный ответ 60, а не 20!'; done
    for i in $(seq 10); do echo '   Победа! Всего "60"'; done
  } | sed 's/$/\r/' | iconv -f utf-8 -t cp1251 >"$GAME_DIR/История.txt"
}
# Its lines.
KNOWN_JOURNAL_LINES=244

# known_results <player>: what --results prints for that journal.
known_results() {
  printf '%s\n' $'Игрок\tПосещений\tИгр\tПобед\tДоля побед, %\tПоследнее посещение' \
    $'Петя\t1\t100\t100\t100.0\t01.02.2024' $'Игорь\t1\t100\t0\t0.0\t02.02.2024' \
    "$1"$'\t1\t40\t10\t25.0\t03.02.2024'
}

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

# look_at_results <game window> [modal]: the window "Итоги" over the game window with the known
# journal's player's two series where they belong; with "modal", the window manager must be told
# that it is modal (Wine does not tell it). Prints the results window's id last.
look_at_results() {
  local game=$1 modal=${2:-} results x y width height
  results=$(wait_window "Итоги" 10)
  xprop -id "$results" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$game")" ||
    fail "the results window is not over the game window: $(xprop -id "$results" WM_TRANSIENT_FOR)"
  if [[ $modal == modal ]]; then
    xprop -id "$results" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the results window is not modal"
  fi
  sleep 0.5  # drawn
  read -r x y width height <<<"$(client_geometry "$results")"
  # The charts fill the lower part of the window, under the table.
  local chart_top=$((y + height / 3))
  pixels_of "$x" "$chart_top" "$width" $((height * 2 / 3))
  read -r right_row right_count <<<"$(rows_of "$RIGHT_TOTAL" "$chart_top" | most_common)"
  read -r answer_row answer_count <<<"$(rows_of "$ANSWER" "$chart_top" | most_common)"
  echo "right total: row $right_row, $right_count px; answer: row $answer_row, $answer_count px" >&2
  # Thirty games drawn as a level line each: hundreds of pixels in one row.
  [[ -n "$right_row" && $right_count -ge 150 ]] || fail "no line of the right total ($RIGHT_TOTAL) in the chart"
  [[ -n "$answer_row" && $answer_count -ge 150 ]] || fail "no line of the answers ($ANSWER) in the chart"
  # 60 above 20: the answers' line lies lower, by some 40 cubes' worth of the axis.
  ((answer_row - right_row >= 40)) ||
    fail "the answers (row $answer_row) do not lie well below the right totals (row $right_row)"
  echo "$results"
}
