#!/usr/bin/env bash
# The portable .tar.gz as a player uses it: CPack makes it from the build, an ordinary user
# (nobody, uid 65534) unpacks it into a folder of their own, starts the executable under Xvfb
# and gives a name; both files must appear beside the executable, none in the data folder.
# Usage: portable_folder_e2e.sh <cpack> <build folder>
source "$(dirname "$0")/e2e_lib.sh"

cpack_command=$1
build=$2
nobody=65534

umask 022
chmod 0755 "$E2E_TMP"
"$cpack_command" --config "$build/CPackConfig.cmake" -G TGZ -B "$E2E_TMP/packages" \
  >"$E2E_TMP/cpack.log" 2>&1 || { cat "$E2E_TMP/cpack.log" >&2; fail "cpack failed"; }
archive=$(ls "$E2E_TMP"/packages/*-portable.tar.gz)
[[ -f "$archive" ]] || fail "no portable archive"
[[ $(tar tzf "$archive" | grep -v '/$') == */schetovik && $(tar tzf "$archive" | grep -vc '/$') -eq 1 ]] ||
  fail "the archive is not a folder with the executable at its top: $(tar tzf "$archive")"

make_player_home "$nobody"
as_nobody() { setpriv --reuid=$nobody --regid=$nobody --clear-groups "$@"; }
as_nobody tar xzf "$archive" -C "$home" || fail "nobody could not unpack the archive"
exe=$(find "$home" -name schetovik -type f)
GAME_DIR=$(dirname "$exe")

start_xvfb
as_nobody env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 "$exe" \
  >"$E2E_TMP/game.log" 2>&1 &
GAME_PID=$!
prompt=$(wait_window "Ввод имени" 15)
type_text "$prompt" "masha"
keys "$prompt" Return
wait_window_gone "Ввод имени"
wait_journal "Masha :> "
[[ $(settings | head -n1) == "[Программа: Счетовик]" ]] || fail "no settings file beside the executable"
[[ ! -e "$home/.local/share/schetovik" ]] || fail "the portable game used the data folder"
[[ $(stat -c %u "$GAME_DIR/История.txt") == "$nobody" ]] || fail "the journal is not the player's"

game=$(wait_window "Счетовик")
keys "$game" alt+F4
wait_window_gone "Счетовик"
wait_exit 15
echo "PASS"
