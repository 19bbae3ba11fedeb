#!/usr/bin/env bash
# The game on a desktop (openbox and xcompmgr), as a player meets it: a name that looks like
# markup, the game window as a normal window centred with its frame, the author window 400
# pixels wide with its frame, the game window closed by the window manager's close, and the
# splash fading step by step until the program ends.
# The name prompt, the parameters dialog and the help window open centred with their frames
# too, at the same place at every opening.
# Usage: desktop_e2e.sh <schetovik>
source "$(dirname "$0")/e2e_lib.sh"

# outer_place <window>: "x y width height" of the window with its frame, once the window manager
# has announced the frame and the window has been centred again with it.
outer_place() {
  local left right top bottom x y width height
  read -r left right top bottom <<<"$(wait_frame "$1")"
  sleep 0.5  # the re-centring that follows the frame
  read -r x y width height <<<"$(client_geometry "$1")"
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# expect_centred <what> <x y width height>: the outer rectangle sits in the middle of the
# 1280 x 1024 screen, within 2 pixels.
expect_centred() {
  local what=$1 x y width height
  read -r x y width height <<<"$2"
  local dx=$((2 * x + width - 1280)) dy=$((2 * y + height - 1024))
  echo "$what: outer $x,$y ${width}x$height"
  ((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4)) ||
    fail "$what's frame is off centre by $((dx / 2)), $((dy / 2)) px"
}

E2E_DESKTOP=1 start_xvfb
install_game "$1"
start_game

# The name prompt stays a modal dialog.
prompt=$(wait_window "Ввод имени" 15)
xprop -id "$prompt" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the name prompt is not modal"
expect_centred "the name prompt" "$(outer_place "$prompt")"
name='<u>abc</u><br>zz'
type_text "$prompt" "$name"
keys "$prompt" Return
wait_window_gone "Ввод имени"
# The name is kept as typed.
wait_journal "<u>abc</u><br>zz :> "

game=$(wait_window "Счетовик")
# A normal top-level window: type NORMAL only, not modal, no transient-for.
type=$(xprop -id "$game" _NET_WM_WINDOW_TYPE | sed -n 's/.*= *//p')
[[ $type == _NET_WM_WINDOW_TYPE_NORMAL ]] || fail "the game window's type is \"$type\""
xprop -id "$game" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL && fail "the game window is modal"
xprop -id "$game" WM_TRANSIENT_FOR | grep -q "window id" && fail "the game window is transient"
xprop -id "$game" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE ||
  fail "the game window cannot be minimised"
xprop -id "$game" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE &&
  fail "the game window can be maximised"

# Centred on the 1280 x 1024 screen with its frame, within 2 pixels.
read -r left right top bottom <<<"$(wait_frame "$game")"
sleep 0.5  # the re-centring that follows the frame
read -r x y width height <<<"$(client_geometry "$game")"
outer_x=$((x - left)) outer_y=$((y - top))
outer_w=$((width + left + right)) outer_h=$((height + top + bottom))
dx=$((2 * outer_x + outer_w - 1280)) dy=$((2 * outer_y + outer_h - 1024))
echo "game window: frame $left $right $top $bottom, outer $outer_x,$outer_y ${outer_w}x$outer_h"
((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4)) ||
  fail "the game window's frame is off centre by $((dx / 2)), $((dy / 2)) px"

# The parameters dialog and the help window stay modal dialogs over the game window, centred
# with their frames at the same place at every opening.
places=()
for opening in 1 2; do
  keys "$game" F5
  dialog=$(wait_window "Параметры игры \(настройки игры\)")
  xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the parameters dialog is not modal"
  places+=("$(outer_place "$dialog")")
  expect_centred "the parameters dialog, opening $opening" "${places[-1]}"
  wmctrl -c "Параметры игры (настройки игры)"
  wait_window_gone "Параметры игры \(настройки игры\)"
done
[[ ${places[0]} == "${places[1]}" ]] || fail "the parameters dialog moved: ${places[0]} then ${places[1]}"
places=()
for opening in 1 2; do
  keys "$game" F1
  help=$(wait_window 'Справка по программе "Счетовик"')
  xprop -id "$help" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the help window is not modal"
  places+=("$(outer_place "$help")")
  expect_centred "the help window, opening $opening" "${places[-1]}"
  click_at "$help" 48 380
  wait_window_gone 'Справка по программе "Счетовик"'
done
[[ ${places[0]} == "${places[1]}" ]] || fail "the help window moved: ${places[0]} then ${places[1]}"

# The author window: 400 pixels wide with its frame.
G=g K=k U=u B=b I=i
xdotool windowfocus --sync "$game"
hold shift "$G"
for key in "$K" "$U" "$B" "$I" "$K" "$I" 1 1 2 3 5 8 1 3; do hold "$key"; done
author=$(wait_window "Мастер Кубик" 5)
read -r left right top bottom <<<"$(wait_frame "$author")"
sleep 0.5
read -r x y width height <<<"$(client_geometry "$author")"
echo "author window: frame $left $right $top $bottom, client ${width}x$height"
[[ $((width + left + right)) -eq 400 ]] ||
  fail "the author window is $((width + left + right)) px wide with its frame, not 400"
xdotool windowfocus --sync "$author"
hold shift Escape
wait_window_gone "Мастер Кубик" 5

# The window manager's close (the close box) ends the game; the splash comes back and fades:
# its opacity falls at every look, about every 100 ms, and is below 0.2 before the end.
wmctrl -c "Счетовик" || fail "wmctrl could not close the game window"
splash=$(wait_other_window "Счетовик" "$game")
levels=() looked=()
while kill -0 "$GAME_PID" 2>/dev/null; do
  level=$(opacity "$splash")
  if [[ -n "$level" ]]; then
    levels+=("$level")
    looked+=("$(date +%s.%N)")
  fi
  sleep 0.1
done
ended=$(date +%s.%N)
echo "opacity seen: ${levels[*]}"
((${#levels[@]} >= 5)) || fail "only ${#levels[@]} looks at the fade"
for ((i = 1; i < ${#levels[@]}; ++i)); do
  ((levels[i] < levels[i - 1])) || fail "the opacity did not fall between looks $i and $((i + 1))"
done
# Below 0.2 at the last look; or, where that look came early (a look takes longer on a busy
# machine), the game lived on after it at least four fifths of what the 1.27 s fade needed from
# there. A game that ended in the middle of its fade fails either way.
after_last=$(awk -v at="${looked[-1]}" -v end="$ended" 'BEGIN { printf "%.2f", end - at }')
((levels[-1] < 858993459)) ||
  awk -v level="${levels[-1]}" -v after="$after_last" \
    'BEGIN { exit !(after >= 0.8 * 1.27 * level / 4294967295) }' ||
  fail "the last opacity seen, ${levels[-1]}, is not below 0.2, and the game ended within $after_last s of it"
wait_exit 5
echo "PASS"
