#!/usr/bin/env bash
# The Windows package as a player meets it, under Wine on an Xvfb display of its own: the zip of
# tools/package-windows.sh unpacked into a fresh folder, its schetovik.exe started there. The
# splash, the name prompt about three seconds later, a Cyrillic name typed in the Russian layout,
# the game window; F2 with every cell a cube (one series, all ten rows, trud=1) paints all 140
# cubes where the window's geometry puts the field, read from a screenshot; the answer 140 wins;
# Alt+F4 brings the splash back, which fades, and the program ends with status 0. The settings
# file and the journal are then beside the exe, in Windows-1251 with CR LF, the journal holding
# the arrival line of the typed name and the victory.
#
# Wine runs in a prefix of the test's own: a copy of the cache's prefix (tools/windows/smoke.sh
# makes it; a copy takes a second or less, warm), or a new one where there is none (about 20 s),
# with a persistent wineserver for it, stopped at the end.
#
# Usage: wine_game_e2e.sh <schetovik-<version>-windows-x64.zip>
# WINE_E2E_SHOTS=<folder> keeps the screenshots there.
source "$(dirname "$0")/e2e_lib.sh"

zip=${1:?usage: wine_game_e2e.sh <zip>}
[[ -f $zip ]] || fail "no zip at $zip"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
for tool in "$wine" "$wineserver"; do
  [[ -x $tool ]] || fail "$tool is missing (Debian package wine64)"
done
for tool in unzip xdotool xwininfo import iconv setxkbmap; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
shots=${WINE_E2E_SHOTS:-$E2E_TMP/shots}
mkdir -p "$shots"

# elapsed <since>: seconds since a `date +%s.%N` reading, to two places.
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }
# shot <name>: the whole screen as $shots/<name>.png.
shot() { import -window root "$shots/$1.png" || fail "no screenshot $1"; }

# --- The package -------------------------------------------------------------------------------
unzip -q "$zip" -d "$E2E_TMP/unpacked" || fail "could not unpack $zip"
folders=("$E2E_TMP"/unpacked/*)
[[ ${#folders[@]} -eq 1 && -d ${folders[0]} ]] ||
  fail "the zip does not hold one folder: $(ls "$E2E_TMP/unpacked")"
GAME_DIR=${folders[0]}
[[ -f $GAME_DIR/schetovik.exe ]] || fail "no schetovik.exe in $(basename "$GAME_DIR")"
others=$(cd "$GAME_DIR" && ls -A | grep -vx -e schetovik.exe -e LICENSE.txt -e README.txt || true)
[[ -z $others ]] || fail "the folder holds more than the exe, the licence and the read-me: $others"
# One series with a cube in every cell: 140 cubes, shown for two seconds.
write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
  "seria=1" "strok=10" "timeri=2000" "trud=1"

# --- Wine ----------------------------------------------------------------------------------------
export WINEPREFIX=$E2E_TMP/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no menu entries on the host.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset WAYLAND_DISPLAY
SERVER_PID=
e2e_cleanup_hook() {
  [[ -n $SERVER_PID ]] || return 0
  "$wineserver" -k 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
}

cached_prefix=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/wine-prefix
started=$(date +%s.%N)
if [[ -f $cached_prefix/system.reg && -d $cached_prefix/drive_c/windows/system32 ]]; then
  # A copy, never the cache's own prefix: Wine writes its registry back into the prefix, and
  # another run may use the cache's at the same time.
  cp -a "$cached_prefix" "$WINEPREFIX" || fail "could not copy the Wine prefix $cached_prefix"
  prefix_kind="a copy of $cached_prefix"
else
  prefix_kind="a new one"
fi
# -f keeps the server in the foreground of a background job, so its process id is known.
"$wineserver" -f -p >"$E2E_TMP/wineserver.log" 2>&1 &
SERVER_PID=$!
# Every Wine process before the game's: a new prefix is made here, a copied one starts its
# services. Then the game's start costs what it costs on Windows, or close to it.
timeout 120 "$wine" wineboot --init >"$E2E_TMP/wineboot.log" 2>&1 ||
  fail "wineboot did not finish: $(tail -n5 "$E2E_TMP/wineboot.log")"
kill -0 "$SERVER_PID" 2>/dev/null || fail "the wineserver did not stay up"
echo "Wine prefix: $prefix_kind, ready in $(elapsed "$started") s ($("$wine" --version))"

# --- The game ------------------------------------------------------------------------------------
start_xvfb
# The Russian layout before Wine's first process on this display reads it: the name is typed by
# its Cyrillic keys, as a player types it.
setxkbmap ru
cd "$GAME_DIR"
launched=$(date +%s.%N)
start_game "$wine" schetovik.exe

# The splash is the first window, titled like the game window; the name prompt follows when its
# three seconds are over.
splash=$(wait_window "Счетовик" 20)
splash_after=$(elapsed "$launched")
splash_seen=$(date +%s.%N)
read -r sx sy sw sh <<<"$(client_geometry "$splash")"
shot splash
prompt=$(wait_window "Ввод имени" 20)
prompt_after=$(elapsed "$splash_seen")
echo "splash ${sw}x$sh at $sx,$sy after ${splash_after} s; name prompt ${prompt_after} s later"
awk -v t="$prompt_after" 'BEGIN { exit !(t >= 2.5) }' ||
  fail "the name prompt came ${prompt_after} s after the splash, before its three seconds were over"
[[ $sw -eq 400 && $sh -eq 300 ]] || fail "the splash is ${sw}x$sh, not 400x300"
shot prompt

# "ёжик", typed in the Russian layout; the prompt's mask makes the first letter a capital.
keys "$prompt" Cyrillic_io Cyrillic_zhe Cyrillic_i Cyrillic_ka
keys "$prompt" Return
wait_window_gone "Ввод имени"
wait_journal "Ёжик :> " 10
game=$(wait_window "Счетовик" 10)
[[ $game != "$splash" ]] || fail "the splash and the game window are one window"

# The field is the 560 x 400 pixels at the bottom left of the window's client area, under the
# menu bar; the right 300 pixels hold the labels and the answer.
read -r x y width height <<<"$(client_geometry "$game")"
menu=$((height - 400))
echo "game window: ${width}x$height at $x,$y, menu bar $menu px"
[[ $width -eq 860 ]] || fail "the game window's client area is $width px wide, not 860"
((menu >= 15 && menu <= 40)) || fail "a menu bar of $menu px above the field"
shot welcome

# field_full: true when the screen shows a cube in each of the 14 x 10 cells: fuchsia inside,
# blue on the left edge; and no fuchsia right of the field.
field_full() {
  import -window root -crop "600x400+$x+$((y + menu))" -depth 8 txt:"$E2E_TMP/field.txt" ||
    return 1
  awk '
    /^#/ { next }
    match($0, /#[0-9A-Fa-f]{6}/) { split($1, at, /[,:]/); colour[at[1] "," at[2]] = substr($0, RSTART, 7) }
    END {
      for (c = 0; c < 14; c++) for (r = 0; r < 10; r++) {
        if (colour[(c * 40 + 20) "," (r * 40 + 20)] != "#FF00FF") exit 1
        if (colour[(c * 40 + 1) "," (r * 40 + 20)] != "#0000FF") exit 1
      }
      for (r = 0; r < 10; r++) if (colour[(580) "," (r * 40 + 20)] == "#FF00FF") exit 1
    }' "$E2E_TMP/field.txt"
}
keys "$game" F2
series_start=$(date +%s.%N)
painted=
for _ in $(seq 50); do
  if field_full; then
    painted=$(elapsed "$series_start")
    break
  fi
  sleep 0.1
done
shot series
[[ -n $painted ]] || fail "no field of 140 cubes within 5 s of F2 (screen in $shots/series.png)"
echo "140 cubes painted ${painted} s after F2"

# The series ends, the field is cleared, the answer panel opens.
sleep 3
type_text "$game" "140"
keys "$game" Return
wait_journal '   Победа! Всего "140"' 15
shot victory

keys "$game" alt+F4
# The splash comes back and fades: its opacity, where Wine hands it to X, falls; the program
# ends by itself when the fade is over (1.27 s).
back=$(wait_other_window "Счетовик" "$game")
fade_start=$(date +%s.%N)
levels=()
for _ in $(seq 100); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  level=$(opacity "$back")
  [[ -n $level ]] && levels+=("$level")
  ((${#levels[@]} == 3)) && shot fade
  sleep 0.1
done
wait_exit 10
fade_time=$(elapsed "$fade_start")
echo "splash back until the end: ${fade_time} s; opacity seen: ${levels[*]:-none}"
awk -v t="$fade_time" 'BEGIN { exit !(t >= 1.0 && t <= 8) }' ||
  fail "the closing fade took ${fade_time} s"
for ((i = 1; i < ${#levels[@]}; ++i)); do
  ((levels[i] <= levels[i - 1])) || fail "the splash's opacity rose during the fade: ${levels[*]}"
done

# --- The files beside the exe ----------------------------------------------------------------------
# crlf_only <file>: every line ends in CR LF, the last one included.
crlf_only() {
  [[ $(tail -c2 "$1" | od -An -tx1 | tr -d ' \n') == 0d0a ]] &&
    LC_ALL=C awk '!/\r$/ { bad = 1 } END { exit bad }' "$1"
}
for file in "Программа.ini" "История.txt"; do
  [[ -f $GAME_DIR/$file ]] || fail "no $file beside the exe"
  crlf_only "$GAME_DIR/$file" || fail "$file has a line that does not end in CR LF"
  # Windows-1251: the Cyrillic bytes are single bytes, not UTF-8.
  iconv -f utf-8 -t utf-8 "$GAME_DIR/$file" >/dev/null 2>&1 &&
    fail "$file is UTF-8, not Windows-1251"
done
[[ $(settings) == "$(printf '%s\n' "[Программа: Счетовик]" "" \
  "[Настройки пользователя программы]" "seria=1" "strok=10" "timeri=2000" "trud=1")" ]] ||
  fail "the settings file holds: $(settings)"
journal | grep -Eqx 'Ёжик :> [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}.[0-9]{2}.[0-9]{2}' ||
  fail "no arrival line for Ёжик in the journal: $(journal)"
[[ $(journal | wc -l) -eq 2 ]] || fail "the journal holds other lines: $(journal)"
appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -iname schetovik 2>/dev/null)
[[ -z $appdata ]] || fail "the game used a data folder although its own folder is writable: $appdata"
echo "journal: $(journal | tr '\n' '|')"
echo "screenshots: $shots"
echo "PASS"
