#!/usr/bin/env bash
# The Windows package as a player meets it, under Wine on an Xvfb display of its own with openbox
# and xcompmgr: the zip of tools/package-windows.sh unpacked into a fresh folder, its schetovik.exe
# started there by an ordinary user (nobody). The splash, the name prompt about three seconds
# later, a Cyrillic name typed in the Russian layout, the game window; F2 with every cell a cube
# (one series, all ten rows, trud=1) paints all 140 cubes where the window's geometry puts the
# field, read from a screenshot; the answer 140 wins; Alt+F4 brings the splash back, which fades,
# and the program ends with status 0. The settings file and the journal are then beside the exe,
# in Windows-1251 with CR LF, the journal holding the arrival line of the typed name and the
# victory. With "read-only", the folder is someone else's and cannot be written: the two files
# must be in %APPDATA%\schetovik instead, the settings started from the folder's own file, and the
# folder left as it was. Without a case, a journal of earlier games is there first (Ёжик's 40
# among others' 200), and F3 at the welcome screen shows them in the window "Итоги" over the game
# window, the chart's two series where their values put them, as on Linux (results_lib.sh).
#
# With "installed" the package is the installer: run silently by the player, it must leave the
# program, its Start-menu shortcut and its "Apps and features" entry for the player alone; the
# game is started from the shortcut's target and its files are beside it. Then an older install
# is stood in for (another exe, an older version in the entry) and the installer run over it: the
# program and the entry are new, the player's files as they were. The silent uninstall then
# removes the program, the shortcut and the entry, and nothing of the player's. With
# "installed-all-users" the installer runs with /AllUsers (Wine answers every user as an
# administrator, so no elevated prompt is needed): the program goes to Program Files, the shortcut
# to the common Start menu, the entry to HKLM; the folder is then made someone else's and
# read-only, as Program Files is for a player, with the settings a school put there, and the
# player's files must go to %APPDATA%\schetovik; the uninstall leaves those and that settings file.
#
# With "scaled", the zip is played at 150 %, as most Windows laptops run: the prefix's LogPixels
# is 144 and the screen 1920 x 1200. Every window is half as large again in pixels: the splash
# 600 x 450, the game window's client area 1290 wide, the field's cells 60 pixels, each with its
# cube; the rest as at 100 %, F3 and its window "Итоги" included.
#
# Wine runs in a prefix of the test's own: a copy of the cache's prefix (tools/windows/smoke.sh
# makes it; a copy takes a second or less, warm), or a new one where there is none (about 20 s),
# with a persistent wineserver for it, stopped at the end.
#
# Usage: wine_game_e2e.sh <schetovik-<version>-windows-x64.zip> [read-only|scaled]
#        wine_game_e2e.sh <schetovik-<version>-setup.exe> installed|installed-all-users
# WINE_E2E_SHOTS=<folder> keeps the screenshots there.
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/results_lib.sh"

package=${1:?usage: wine_game_e2e.sh <zip> [read-only|scaled] or <setup.exe> installed[-all-users]}
mode=${2:-}
[[ -f $package ]] || fail "no package at $package"
case $mode in
  "" | read-only | scaled) [[ $package == *.zip ]] || fail "the ${mode:-default} case plays the zip" ;;
  installed | installed-all-users) [[ $package == *-setup.exe ]] || fail "the $mode case installs" ;;
  *) fail "unknown case \"$mode\"" ;;
esac
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
for tool in "$wine" "$wineserver"; do
  [[ -x $tool ]] || fail "$tool is missing (Debian package wine64)"
done
for tool in unzip xdotool xwininfo xprop import convert iconv setxkbmap; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
shots=${WINE_E2E_SHOTS:-$E2E_TMP/shots}
mkdir -p "$shots"

# The scale of the case: LogPixels 144 is 3/2 of Windows' 96.
scale_num=1 scale_den=1
[[ $mode != scaled ]] || scale_num=3 scale_den=2
# px <pixels at 100 %>: the pixels of the same length at the case's scale.
px() { echo $(($1 * scale_num / scale_den)); }

# elapsed <since>: seconds since a `date +%s.%N` reading, to two places.
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }
# shot <name>: the whole screen as $shots/<name>.png.
shot() { import -window root "$shots/$1.png" || fail "no screenshot $1"; }

# --- The package -------------------------------------------------------------------------------
# The player is an ordinary user (nobody), as on Windows, where the program folder's rights are
# the player's and not an administrator's; root would be let write anywhere.
nobody=65534
chmod 0755 "$E2E_TMP"
make_player_home "$nobody"
# The settings of every case: one series with a cube in every cell, 140 cubes, shown for two
# seconds. In a folder the player cannot write, the game starts its data folder's settings from it.
game_settings() {
  write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
    "seria=1" "strok=10" "timeri=2000" "trud=1"
}
# The zip unpacked; the installer's cases install once Wine is up, below.
if [[ $mode != installed* ]]; then
  unzip -q "$package" -d "$E2E_TMP/unpacked" || fail "could not unpack $package"
  folders=("$E2E_TMP"/unpacked/*)
  [[ ${#folders[@]} -eq 1 && -d ${folders[0]} ]] ||
    fail "the zip does not hold one folder: $(ls "$E2E_TMP/unpacked")"
  others=$(cd "${folders[0]}" && ls -A | grep -vx -e schetovik.exe -e LICENSE.txt -e README.txt || true)
  [[ -f ${folders[0]}/schetovik.exe && -z $others ]] ||
    fail "the folder does not hold just the exe, the licence and the read-me: $(ls -A "${folders[0]}")"
  if [[ $mode == read-only ]]; then
    # Unpacked by someone else and not writable: the files must go to %APPDATA%\schetovik.
    EXE_DIR=$E2E_TMP/$(basename "${folders[0]}")
  else
    EXE_DIR=$home/$(basename "${folders[0]}")
  fi
  mv "${folders[0]}" "$EXE_DIR"
  GAME_DIR=$EXE_DIR
  game_settings
  if [[ $mode == read-only ]]; then
    chmod -R a-w "$EXE_DIR"
  else
    # Earlier games of the player and of others, for the results window.
    write_known_journal "Ёжик"
    chown -R "$nobody:$nobody" "$EXE_DIR"
  fi
fi

# --- The display -------------------------------------------------------------------------------
# A desktop (openbox and xcompmgr), as Windows always has one with its compositor: without a
# window manager Wine waits 5 s for every window it hides to be confirmed withdrawn (the splash then
# stays 5 s instead of 3), and without a compositor the closing fade cannot be seen. It is up before
# Wine's first process, which takes the screen's size from it (a prefix made without a display
# thinks it 1024 x 768) and the keyboard layout: Russian, so that the name is typed by its Cyrillic
# keys, as a player types it.
screen_size=1280x1024
[[ $mode != scaled ]] || screen_size=1920x1200
E2E_DESKTOP=1 E2E_SCREEN=$screen_size start_xvfb
setxkbmap ru

# --- Wine ----------------------------------------------------------------------------------------
WINEPREFIX=$home/wine-prefix
# as_player <command>...: runs the command as the player, with Wine's settings and nothing else
# from this environment. UTF-8 is Wine's locale whatever the caller's: window titles reach X in it.
as_player() {
  setpriv --reuid="$nobody" --regid="$nobody" --clear-groups \
    env -i HOME="$home" USER=nobody LANG=C.UTF-8 PATH=/usr/bin:/bin DISPLAY="${DISPLAY:-}" \
    WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=" \
    setarch -R "$@"
}
SERVER_PID=
e2e_cleanup_hook() {
  [[ -n $SERVER_PID ]] || return 0
  as_player "$wineserver" -k 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
  # Debian's Wine keeps the server's socket in a folder of /tmp named in the prefix's file
  # "wineserver"; it is this run's alone.
  local folder
  folder=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
  [[ $folder =~ ^wine-[A-Za-z0-9]+$ ]] && rm -rf "/tmp/$folder"
}

cached_prefix=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/wine-prefix
started=$(date +%s.%N)
if [[ -f $cached_prefix/system.reg && -d $cached_prefix/drive_c/windows/system32 ]]; then
  # A copy, never the cache's own prefix: Wine writes its registry back into the prefix, and
  # another run may use the cache's at the same time. The copy gets its own server folder.
  cp -a "$cached_prefix" "$WINEPREFIX" || fail "could not copy the Wine prefix $cached_prefix"
  rm -f "$WINEPREFIX/wineserver"
  chown -R "$nobody:$nobody" "$WINEPREFIX"
  prefix_kind="a copy of $cached_prefix"
else
  # An empty folder of the player's: the server needs it, and wineboot makes the prefix in it.
  mkdir -m 0700 "$WINEPREFIX"
  chown "$nobody:$nobody" "$WINEPREFIX"
  prefix_kind="a new one"
fi
# -f keeps the server in the foreground of a background job, so its process id is known.
as_player "$wineserver" -f -p >"$E2E_TMP/wineserver.log" 2>&1 &
SERVER_PID=$!
# Nothing of Wine starts before the server listens: a program that finds no server starts one of
# its own, the two race for the prefix, and the persistent one may lose (it then ends at once,
# without a word). Debian's Wine names its socket's folder in the prefix; upstream's is
# /tmp/.wine-<uid>.
read -r prefix_dev prefix_ino < <(stat -c '%d %i' "$WINEPREFIX")
socket_folder=$(printf 'server-%x-%x' "$prefix_dev" "$prefix_ino")
for _ in $(seq 200); do
  server_name=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
  [[ -S /tmp/${server_name:-.wine-$nobody}/$socket_folder/socket ]] && break
  kill -0 "$SERVER_PID" 2>/dev/null || fail "the wineserver ended at its start: $(tail -n5 "$E2E_TMP/wineserver.log")"
  sleep 0.05
done
# Every Wine process before the game's: a new prefix is made here, a copied one starts its
# services and makes the player's profile; then Wine's desktop process, which the game's first
# window would otherwise wait for (5 s and more).
as_player timeout 120 "$wine" wineboot --init >"$E2E_TMP/wineboot.log" 2>&1 ||
  fail "wineboot did not finish: $(tail -n5 "$E2E_TMP/wineboot.log")"
as_player timeout 60 "$wine" rundll32.exe user32.dll,GetDesktopWindow >>"$E2E_TMP/wineboot.log" 2>&1 ||
  fail "Wine's desktop did not start: $(tail -n5 "$E2E_TMP/wineboot.log")"
kill -0 "$SERVER_PID" 2>/dev/null || fail "the wineserver did not stay up: $(tail -n5 "$E2E_TMP/wineserver.log")"
appdata=$WINEPREFIX/drive_c/users/nobody/AppData/Roaming
[[ -d $appdata ]] || fail "Wine made no %APPDATA% for the player"
echo "Wine prefix: $prefix_kind, ready in $(elapsed "$started") s ($("$wine" --version))"
if [[ $mode == read-only ]]; then
  GAME_DIR=$appdata/schetovik
fi
if [[ $mode == scaled ]]; then
  # The player's scale, as Windows' display settings leave it; the server holds the registry, so
  # the game started next reads it.
  as_player timeout 60 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d 144 /f >>"$E2E_TMP/wineboot.log" 2>&1 || fail "could not set LogPixels: $(tail -n3 "$E2E_TMP/wineboot.log")"
fi
if [[ $mode == installed* ]]; then
  source "$(dirname "$0")/wine_installer_lib.sh"
  install_game_with_setup
fi

# --- The game ------------------------------------------------------------------------------------
# The journal's lines before the game: the earlier games' where they were written.
earlier=0
[[ -n $mode && $mode != scaled ]] || earlier=$KNOWN_JOURNAL_LINES
cd "$EXE_DIR"
launched=$(date +%s.%N)
start_game as_player "$wine" "${SHORTCUT_TARGET:-schetovik.exe}"

# The splash is the first window, titled like the game window; the name prompt follows when its
# three seconds are over.
splash=$(wait_window "Счетовик" 20)
splash_after=$(elapsed "$launched")
splash_seen=$(date +%s.%N)
read -r sx sy sw sh <<<"$(client_geometry "$splash")"
shot splash
# The splash hides itself when its three seconds are over, then the game window asks for the name.
for _ in $(seq 400); do
  xwininfo -id "$splash" 2>/dev/null | grep -q "IsViewable" || break
  sleep 0.05
done
splash_shown=$(elapsed "$splash_seen")
prompt=$(wait_window "Ввод имени" 20)
prompt_after=$(elapsed "$splash_seen")
echo "splash ${sw}x$sh at $sx,$sy after ${splash_after} s, shown for ${splash_shown} s;" \
  "name prompt ${prompt_after} s after the splash"
awk -v t="$prompt_after" 'BEGIN { exit !(t >= 2.5 && t <= 5) }' ||
  fail "the name prompt came ${prompt_after} s after the splash, not about 3 s"
[[ $sw -eq $(px 400) && $sh -eq $(px 300) ]] || fail "the splash is ${sw}x$sh, not $(px 400)x$(px 300)"
# Centred on the screen, within 2 pixels.
screen_w=${screen_size%x*} screen_h=${screen_size#*x}
off_x=$((2 * sx + sw - screen_w)) off_y=$((2 * sy + sh - screen_h))
((off_x >= -4 && off_x <= 4 && off_y >= -4 && off_y <= 4)) ||
  fail "the splash is not centred on the $screen_size screen: $sx,$sy"
shot prompt

# "ёжик", typed in the Russian layout; the prompt's mask makes the first letter a capital.
keys "$prompt" Cyrillic_io Cyrillic_zhe Cyrillic_i Cyrillic_ka
keys "$prompt" Return
wait_window_gone "Ввод имени"
# The arrival line, after the earlier games' lines where there are some.
for _ in $(seq 100); do
  [[ -f $GAME_DIR/История.txt && $(journal | wc -l) -gt $earlier ]] && break
  sleep 0.1
done
journal | tail -n1 | grep -q "^Ёжик :> " || fail "no arrival line at the journal's end: $(journal | tail -n2)"
game=$(wait_window "Счетовик" 10)
[[ $game != "$splash" ]] || fail "the splash and the game window are one window"

# The field is the 560 x 400 pixels at the bottom left of the window's client area, under the
# menu bar; the right 300 pixels hold the labels and the answer. All of it at the case's scale.
read -r x y width height <<<"$(client_geometry "$game")"
menu=$((height - $(px 400)))
echo "game window: ${width}x$height at $x,$y, menu bar $menu px"
[[ $width -eq $(px 860) ]] || fail "the game window's client area is $width px wide, not $(px 860)"
# A fixed-size window, as on Linux: it can be minimised, not maximised.
actions=$(xprop -id "$game" _NET_WM_ALLOWED_ACTIONS)
[[ $actions == *_NET_WM_ACTION_MINIMIZE* ]] || fail "the game window cannot be minimised"
[[ $actions != *_NET_WM_ACTION_MAXIMIZE* ]] || fail "the game window can be maximised"
((menu >= $(px 15) && menu <= $(px 40))) || fail "a menu bar of $menu px above the field"
shot welcome

if [[ -z $mode || $mode == scaled ]]; then
  keys "$game" F3
  results=$(look_at_results "$game")
  shot results
  keys "$results" Escape
  wait_window_gone "Итоги"
fi

# field_full: true when the screen shows a cube in each of the 14 x 10 cells of the field: fuchsia
# at the cell's centre (20, 20 into it), blue on its left border (1, 20); and no fuchsia in the
# 40 pixels right of the field. ImageMagick's -sample with an offset picks exactly those pixels.
# Scaled, the border is a pixel and a half, blended with its neighbours: the centres and the
# right of the field are looked at.
field_full() {
  local field=$E2E_TMP/field.miff field_w field_h
  field_w=$(px 560) field_h=$(px 400)
  import -window root -crop "$(px 600)x$(px 420)+$x+$((y + menu))" +repage "$field" 2>/dev/null || return 1
  [[ $(convert "$field" -crop "${field_w}x$field_h+0+0" +repage -define sample:offset=50 \
    -sample '14x10!' -depth 8 txt:- | grep -c '#FF00FF') -eq 140 ]] || return 1
  if [[ $mode != scaled ]]; then
    [[ $(convert "$field" -crop 560x400+1+20 +repage -define sample:offset=0 -sample '14x10!' \
      -depth 8 txt:- | grep -c '#0000FF') -eq 140 ]] || return 1
  fi
  ! convert "$field" -crop "$(px 40)x$field_h+$field_w+0" +repage -depth 8 txt:- | grep -q '#FF00FF'
}
keys "$game" F2
series_start=$(date +%s.%N)
painted=
for _ in $(seq 50); do
  looked=$(elapsed "$series_start")
  if field_full; then
    painted=$looked
    break
  fi
  sleep 0.05
done
shot series
[[ -n $painted ]] || fail "no field of 140 cubes within 5 s of F2 (screen in $shots/series.png)"
echo "140 cubes on the screen ${painted} s after F2"

# The series ends: the field is cleared and the answer panel opens.
cleared=
for _ in $(seq 100); do
  if import -window root -crop "1x1+$((x + $(px 20)))+$((y + menu + $(px 20)))" -depth 8 txt:- |
    grep -q '#FFFFFF'; then
    cleared=1
    break
  fi
  sleep 0.1
done
[[ -n $cleared ]] || fail "the field was not cleared within 10 s of the series"
sleep 0.3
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
  # In the background: a screenshot takes longer than the looks' pace.
  if ((${#levels[@]} == 3)) && [[ -z ${fade_shot:-} ]]; then shot fade & fade_shot=$!; fi
  sleep 0.1
done
wait_exit 10
fade_time=$(elapsed "$fade_start")
[[ -z ${fade_shot:-} ]] || wait "$fade_shot" || true
echo "splash back until the end: ${fade_time} s; opacity seen: ${levels[*]:-none}"
awk -v t="$fade_time" 'BEGIN { exit !(t >= 1.0 && t <= 8) }' ||
  fail "the closing fade took ${fade_time} s"
((${#levels[@]} >= 3)) || fail "only ${#levels[@]} looks at the fade's opacity"
for ((i = 1; i < ${#levels[@]}; ++i)); do
  ((levels[i] < levels[i - 1])) || fail "the opacity did not fall between looks $i and $((i + 1))"
done
((levels[-1] < 2147483648)) || fail "the last opacity seen, ${levels[-1]}, is not below one half"

# --- The files --------------------------------------------------------------------------------
# crlf_only <file>: every line ends in CR LF, the last one included.
crlf_only() {
  [[ $(tail -c2 "$1" | od -An -tx1 | tr -d ' \n') == 0d0a ]] &&
    LC_ALL=C awk '!/\r$/ { bad = 1 } END { exit bad }' "$1"
}
for file in "Программа.ini" "История.txt"; do
  [[ -f $GAME_DIR/$file ]] || fail "no $file in $GAME_DIR"
  crlf_only "$GAME_DIR/$file" || fail "$file has a line that does not end in CR LF"
  # Windows-1251: the Cyrillic bytes are single bytes, not UTF-8.
  iconv -f utf-8 -t utf-8 "$GAME_DIR/$file" >/dev/null 2>&1 &&
    fail "$file is UTF-8, not Windows-1251"
done
[[ $(settings) == "$(printf '%s\n' "[Программа: Счетовик]" "" \
  "[Настройки пользователя программы]" "seria=1" "strok=10" "timeri=2000" "trud=1")" ]] ||
  fail "the settings file holds: $(settings)"
journal | tail -n2 | grep -Eqx 'Ёжик :> [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}.[0-9]{2}.[0-9]{2}' ||
  fail "no arrival line for Ёжик in the journal: $(journal)"
[[ $(journal | wc -l) -eq $((earlier + 2)) ]] || fail "the journal holds other lines: $(journal | tail -n 5)"
if [[ $mode == installed* ]]; then
  installed_files_checks
elif [[ $mode == read-only ]]; then
  [[ $(ls -A "$EXE_DIR" | LC_ALL=C sort | tr '\n' ' ') == "LICENSE.txt README.txt schetovik.exe Программа.ini " ]] ||
    fail "the read-only folder changed: $(ls -A "$EXE_DIR")"
else
  [[ ! -e $appdata/schetovik ]] || fail "the game used %APPDATA% although its own folder is writable"
  [[ $(stat -c %u "$GAME_DIR/История.txt") == "$nobody" ]] || fail "the journal is not the player's"
fi
echo "journal's last lines: $(journal | tail -n 2 | tr '\n' '|')"
echo "screenshots: $shots"
echo "PASS"
