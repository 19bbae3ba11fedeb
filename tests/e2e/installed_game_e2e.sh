#!/usr/bin/env bash
# The installed game as a player meets it. The install tree goes into a scratch root (DESTDIR);
# its desktop entry, icons and metainfo must be where menus look and pass their validators; then
# an ordinary user (nobody, uid 65534) with a fresh home starts the installed executable under
# Xvfb and gives a name. The folder of an installed program cannot be written by that user, so
# both files must appear in the user's data folder, the journal holding the arrival line.
# Usage: installed_game_e2e.sh <cmake> <build folder> <application id>
source "$(dirname "$0")/e2e_lib.sh"

cmake_command=$1
build=$2
app_id=$3
nobody=65534

umask 022
# nobody must reach the installed files inside our scratch folder.
chmod 0755 "$E2E_TMP"
root=$E2E_TMP/root
DESTDIR=$root "$cmake_command" --install "$build" >"$E2E_TMP/install.log" 2>&1 ||
  { cat "$E2E_TMP/install.log" >&2; fail "the install into $root failed"; }
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[[ -n "$prefix" ]] || fail "no install prefix in $build/CMakeCache.txt"
share=$root$prefix/share

# --- where menus and software centres look ---
desktop=$share/applications/$app_id.desktop
[[ -f "$desktop" ]] || fail "no desktop entry at $desktop"
validation=$(desktop-file-validate --no-hints "$desktop" 2>&1) ||
  fail "desktop-file-validate failed: $validation"
[[ -z "$validation" ]] || fail "desktop-file-validate: $validation"
grep -qx "Type=Application" "$desktop" || fail "the desktop entry is not an application"
grep -qx "Name\[ru\]=Счетовик" "$desktop" || fail "the desktop entry has no Russian name"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not $app_id"
exe=$(sed -n 's/^Exec=//p' "$desktop")
[[ "$exe" == /* && -x "$root$exe" ]] || fail "Exec=$exe does not name the installed executable"

# png_size <file>: "WIDTHxHEIGHT" from the PNG header.
png_size() {
  [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || return 1
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N 8 "$1")
  echo "$(((bytes[2] << 8) | bytes[3]))x$(((bytes[6] << 8) | bytes[7]))"
}
for size in 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [[ -f "$icon" ]] || fail "no icon at $icon"
  [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "$icon is not a ${size}x${size} PNG"
done

metainfo=$share/metainfo/$app_id.metainfo.xml
[[ -f "$metainfo" ]] || fail "no metainfo at $metainfo"
appstreamcli validate --no-net --pedantic "$metainfo" >"$E2E_TMP/appstream.log" 2>&1 ||
  { cat "$E2E_TMP/appstream.log" >&2; fail "appstreamcli rejects $metainfo"; }
grep -q "Validation was successful\.$" "$E2E_TMP/appstream.log" ||
  { cat "$E2E_TMP/appstream.log" >&2; fail "appstreamcli has remarks on $metainfo"; }
[[ -f "$share/man/man6/schetovik.6.gz" ]] || fail "no manual page in section 6"

# --- the installed game, started by an ordinary user ---
make_player_home "$nobody"
GAME_DIR=$home/.local/share/schetovik

start_xvfb
# As a desktop would start it: no QT_QPA_PLATFORM of ours, a clean environment.
setpriv --reuid=$nobody --regid=$nobody --clear-groups \
  env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 "$root$exe" \
  >"$E2E_TMP/game.log" 2>&1 &
GAME_PID=$!

setxkbmap us,ru
prompt=$(wait_window "Ввод имени" 15)
type_text "$prompt" "маша"
keys "$prompt" Return
wait_window_gone "Ввод имени"
wait_journal "Маша :> "

# The journal: exactly the arrival line, in Windows-1251, ending in CR LF.
journal_file=$GAME_DIR/История.txt
[[ $(head -c 4 "$journal_file" | od -An -tx1 | tr -d ' \n') == cce0f8e0 ]] ||
  fail "the journal does not begin with Маша in Windows-1251"
[[ $(tail -c 2 "$journal_file" | od -An -tx1 | tr -d ' \n') == 0d0a ]] ||
  fail "the arrival line does not end in CR LF"
[[ $(journal | wc -l) -eq 1 ]] || fail "the journal holds more than the arrival line"
journal | grep -Eqx "Маша :> [0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}" ||
  fail "not an arrival line: $(journal)"
[[ $(settings | head -n1) == "[Программа: Счетовик]" ]] || fail "the settings file is not in the data folder"
settings | grep -qx "seria=5" || fail "the settings file lacks seria=5"
[[ $(stat -c '%u %a' "$GAME_DIR") == "$nobody 700" ]] ||
  fail "the data folder is $(stat -c '%u %a' "$GAME_DIR"), not the player's own 0700"
leftovers=$(find "$root$(dirname "$exe")" -mindepth 1 ! -name "$(basename "$exe")")
[[ -z "$leftovers" ]] || fail "files appeared beside the installed executable: $leftovers"

game=$(wait_window "Счетовик")
keys "$game" alt+F4
wait_window_gone "Счетовик"
wait_exit 15
echo "PASS"
