#!/usr/bin/env bash
# A player opens the parameters dialog (F5) and changes the number of series, opens the help
# (F1), and types the hidden key sequence that opens the author window, then closes it with
# Shift+Esc. The key sequence goes by physical keys, so it must work in either keyboard layout.
# Usage: windows_e2e.sh <schetovik> <us|ru>
source "$(dirname "$0")/e2e_lib.sh"

layout=$2

start_xvfb
install_game "$1"
start_game

prompt=$(wait_window "Ввод имени" 15)
type_text "$prompt" "Tester"
keys "$prompt" Return
wait_journal "Tester :> "
game=$(wait_window "Счетовик")

# F5: the series edit sits at (280, 8) in the dialog; Enter in it acts as "OK".
keys "$game" F5
dialog=$(wait_window "Параметры игры \(настройки игры\)")
click_at "$dialog" 296 18
keys "$dialog" ctrl+a
type_text "$dialog" "7"
keys "$dialog" Return
wait_window_gone "Параметры игры \(настройки игры\)"
wait_journal "   Параметры: seria = 7; strok = 5; timeri = 1500; trud = 3"
settings | grep -qx "seria=7" || fail "the settings file does not hold seria=7"

# F1: the help window, closed by its "Понятно!" button at (8, 368), 81 x 25.
keys "$game" F1
help=$(wait_window 'Справка по программе "Счетовик"')
click_at "$help" 48 380
wait_window_gone 'Справка по программе "Счетовик"'

# The hidden sequence: Shift+G, then K U B I K I, then 1 1 2 3 5 8 1 3 (keypad for two of them,
# which counts with Num Lock on). In the Russian layout the same physical keys carry Cyrillic
# letters, so they are pressed by those keysyms.
setxkbmap "$layout"
if [[ $layout == ru ]]; then
  G=Cyrillic_pe K=Cyrillic_el U=Cyrillic_ghe B=Cyrillic_i I=Cyrillic_sha
else
  G=g K=k U=u B=b I=i
fi
numlockx_on() { xdotool key Num_Lock; }
xdotool windowfocus --sync "$game"
hold shift "$G"
for key in "$K" "$U" "$B" "$I" "$K" "$I" 1 1 2 3; do hold "$key"; done
numlockx_on
for key in KP_5 KP_8; do hold "$key"; done
for key in 1 3; do hold "$key"; done
author=$(wait_window "Мастер Кубик" 5)

# Shift alone or Esc alone leaves it open; Shift+Esc closes it.
hold shift
hold Escape
sleep 0.3
xdotool search --onlyvisible --name "^Мастер Кубик\$" >/dev/null || fail "the author window closed without Shift+Esc"
xdotool windowfocus --sync "$author"
hold shift Escape
wait_window_gone "Мастер Кубик" 5

setxkbmap us
keys "$game" alt+F4
wait_exit 10
echo "PASS"
