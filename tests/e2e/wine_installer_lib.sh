# The installer's part of wine_game_e2e.sh's "installed" and "installed-all-users" cases, sourced
# by it once the player's Wine prefix runs: install_game_with_setup before the game,
# installed_files_checks after it (the upgrade and the uninstall). Uses that script's package,
# mode, nobody, home, WINEPREFIX, appdata, wine and as_player; sets EXE_DIR, GAME_DIR and
# SHORTCUT_TARGET.

version=$(basename "$package")
version=${version#schetovik-}
version=${version%-setup.exe}
entry_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\schetovik'
if [[ $mode == installed-all-users ]]; then
  setup_options=(/S /AllUsers)
  installed=$WINEPREFIX/drive_c/Program\ Files/schetovik
  start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
  entry=HKLM\\$entry_key
  program_files="LICENSE.txt README.txt all-users.txt schetovik.exe uninstall.exe "
else
  setup_options=(/S)
  installed=$appdata/../Local/Programs/schetovik
  start_menu=$appdata/Microsoft/Windows/Start\ Menu/Programs
  entry=HKCU\\$entry_key
fi
shortcut=$start_menu/Счетовик.lnk
program_files=${program_files:-"LICENSE.txt README.txt schetovik.exe uninstall.exe "}

# windows_path <unix path>: the path as Wine's Z: drive shows it.
windows_path() { echo "Z:${1//\//\\}"; }
# unix_path <C:\...>: a path of the prefix's C: drive as a Linux path.
unix_path() {
  local rest=${1#[Cc]:}
  echo "$WINEPREFIX/drive_c${rest//\\//}"
}
listing() { ls -A "$1" | LC_ALL=C sort | tr '\n' ' '; }
# after_uninstall <folder>: its listing without the uninstaller. Run in place (_?=), it cannot
# delete its own running exe; Windows lets it move the exe away into the temporary folder, Wine
# 8.0 does not, and there the exe waits for the next restart (Delete /REBOOTOK).
after_uninstall() { [[ -d $1 ]] && listing "$1" | sed 's/^uninstall\.exe //; s/ uninstall\.exe / /'; }
# entry_values: the "Apps and features" entry as reg exports it (UTF-16), in UTF-8; fails when
# there is none.
entry_values() {
  rm -f "$home/entry.reg"
  as_player timeout 30 "$wine" reg export "$entry" "$(windows_path "$home/entry.reg")" /y \
    >/dev/null 2>&1 || return 1
  iconv -f utf-16 -t utf-8 "$home/entry.reg" | tr -d '\r'
}
# run_setup: the installer, silently, as the player; it must end with status 0.
run_setup() {
  as_player timeout 120 "$wine" "$(windows_path "$E2E_TMP/$(basename "$package")")" \
    "${setup_options[@]}" >>"$E2E_TMP/setup.log" 2>&1 || fail "the installer ended with status $?"
}

install_game_with_setup() {
  # Where the player may read it.
  cp "$package" "$E2E_TMP/"
  chmod 0644 "$E2E_TMP/$(basename "$package")"
  run_setup
  [[ $(listing "$installed") == "$program_files" ]] ||
    fail "the installed folder holds: $(listing "$installed")"
  cmp -s "$installed/schetovik.exe" <(unzip -p "$(dirname "$package")"/schetovik-"$version"-windows-x64.zip "schetovik-$version/schetovik.exe") ||
    fail "the installed schetovik.exe is not the zip's"
  [[ -f $shortcut ]] || fail "no Start-menu shortcut at $shortcut"
  local desktop
  for desktop in "$WINEPREFIX"/drive_c/users/*/Desktop; do
    [[ ! -e $desktop/Счетовик.lnk ]] || fail "a desktop shortcut nobody asked for: $desktop"
  done
  # The shortcut's target, the exe's full Windows path, is the one path in it that ends so (its
  # UTF-16 string, after the length that strings may take for a character).
  SHORTCUT_TARGET=$(strings -el "$shortcut" | grep -m1 -oi '[a-z]:\\.*\\schetovik\.exe$' || true)
  [[ -n $SHORTCUT_TARGET ]] || fail "no target in the shortcut: $(strings -el "$shortcut")"
  [[ $(realpath "$(unix_path "$SHORTCUT_TARGET")") == $(realpath "$installed/schetovik.exe") ]] ||
    fail "the shortcut points at $SHORTCUT_TARGET"
  local values
  values=$(entry_values) || fail "no entry $entry"
  local expected
  for expected in '"DisplayName"="Счетовик"' "\"DisplayVersion\"=\"$version\"" \
    '"DisplayIcon"="C:\\.*\\schetovik\.exe,0"' '"UninstallString"="\\"C:\\.*\\uninstall\.exe\\".*"' \
    '"QuietUninstallString"="\\"C:\\.*\\uninstall\.exe\\" /S _\?=C:\\.*"' '"EstimatedSize"=dword:0000[0-9a-f]{4}'; do
    grep -Eqx -- "$expected" <<<"$values" || fail "the entry lacks $expected: $values"
  done
  echo "installed by the player into $SHORTCUT_TARGET; entry $entry"

  EXE_DIR=$installed
  GAME_DIR=$installed
  game_settings
  if [[ $mode == installed-all-users ]]; then
    # Program Files as an administrator meets it (Wine answers every user as one): writable, and
    # yet the game keeps the player's files in %APPDATA%\schetovik, since the installer marked the
    # folder as for all users. The settings there are what the school set up.
    chown -R "$nobody:$nobody" "$installed"
    GAME_DIR=$appdata/schetovik
  else
    chown "$nobody:$nobody" "$GAME_DIR/Программа.ini"
  fi
}

installed_files_checks() {
  local kept=$E2E_TMP/kept
  mkdir -p "$kept"
  cp "$GAME_DIR/Программа.ini" "$GAME_DIR/История.txt" "$kept/"
  if [[ $mode == installed-all-users ]]; then
    [[ $(listing "$installed") == "${program_files}Программа.ini " ]] ||
      fail "Program Files changed: $(listing "$installed")"
    [[ ! -e $appdata/../Local/Programs/schetovik ]] || fail "a per-user install beside the all-users one"
  else
    [[ ! -e $appdata/schetovik ]] || fail "the installed game used %APPDATA% beside a writable folder"
    # An older install stood in for: another program under the exe's name and an older version in
    # the entry. The installer over it replaces both and keeps the player's files.
    cp "$installed/schetovik.exe" "$E2E_TMP/new.exe"
    cp "$installed/uninstall.exe" "$installed/schetovik.exe"
    as_player timeout 30 "$wine" reg add "$entry" /v DisplayVersion /d 0.9 /f >/dev/null 2>&1 ||
      fail "could not make the entry older"
    entry_values | grep -qx '"DisplayVersion"="0.9"' || fail "the entry did not take the older version"
    run_setup
    cmp -s "$installed/schetovik.exe" "$E2E_TMP/new.exe" || fail "the upgrade left the older program"
    entry_values | grep -qx "\"DisplayVersion\"=\"$version\"" || fail "the upgrade left the older version"
    [[ $(listing "$installed") == "${program_files}История.txt Программа.ini " ]] ||
      fail "the upgraded folder holds: $(listing "$installed")"
    cmp -s "$installed/Программа.ini" "$kept/Программа.ini" &&
      cmp -s "$installed/История.txt" "$kept/История.txt" || fail "the upgrade changed the player's files"
    echo "upgrade over an older install: program and entry new, the player's files as they were"
  fi

  # The silent uninstall, by the entry's quiet command, as "Apps and features" and deployment
  # tools run it: in place (_?=), so it ends when everything is gone, with its exit code.
  quiet_uninstall || fail "the uninstaller ended with status $?"
  local left=$kept
  if [[ $mode == installed-all-users ]]; then
    [[ $(after_uninstall "$installed") == "Программа.ini " ]] ||
      fail "the uninstall left or took other files: $(listing "$installed")"
  else
    [[ $(after_uninstall "$installed") == "История.txt Программа.ini " ]] ||
      fail "the uninstall left or took other files: $(listing "$installed")"
  fi
  [[ ! -e $shortcut ]] || fail "the uninstall left the shortcut"
  ! entry_values >/dev/null || fail "the uninstall left the entry $entry"
  cmp -s "$GAME_DIR/Программа.ini" "$left/Программа.ini" &&
    cmp -s "$GAME_DIR/История.txt" "$left/История.txt" || fail "the uninstall changed the player's files"
  echo "silent uninstall: program, shortcut and entry gone; the player's files in $GAME_DIR kept"
  [[ $mode == installed-all-users ]] || chosen_folder_checks
}

# quiet_uninstall: runs the entry's QuietUninstallString as a deployment tool does and gives its
# exit code. Split at its blanks, the words make Wine's command line the entry's exactly (the
# folder after _?= is NSIS's to read unquoted, to the line's end).
quiet_uninstall() {
  local quiet program
  quiet=$(entry_values | sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g; s/\\"/"/g')
  program=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$quiet")
  [[ -n $program && $quiet == *" /S _?="* ]] || fail "no quiet uninstall command in the entry: [$quiet]"
  local -a words
  read -r -a words <<<"${quiet#\"$program\" }"
  as_player timeout 60 "$wine" "$program" "${words[@]}" >>"$E2E_TMP/setup.log" 2>&1
}

# A folder chosen with /D= that holds the player's own files (a read-me and a licence of theirs):
# the game goes into a folder "schetovik" inside it, and the install and the uninstall leave the
# player's files byte for byte. Then a second copy elsewhere: the first one's uninstaller leaves
# the entry and the shortcut, which are the second one's.
chosen_folder_checks() {
  local games=$WINEPREFIX/drive_c/Игры
  mkdir -p "$games"
  printf 'мои заметки\r\n' >"$games/README.txt"
  printf 'моя лицензия\r\n' >"$games/LICENSE.txt"
  chown -R "$nobody:$nobody" "$games"
  setup_options=(/S '/D=C:\Игры')
  run_setup
  [[ $(listing "$games") == "LICENSE.txt README.txt schetovik " ]] ||
    fail "the install into C:\Игры wrote beside the player's files: $(listing "$games")"
  [[ $(listing "$games/schetovik") == "$program_files" ]] ||
    fail "C:\Игры\schetovik holds: $(listing "$games/schetovik")"
  entry_values | grep -qx '"InstallLocation"="C:\\\\Игры\\\\schetovik"' ||
    fail "the entry names another folder: $(entry_values | grep InstallLocation)"
  # The second copy, into a folder of its own; the entry and the shortcut are now its.
  setup_options=(/S '/D=C:\GameB')
  run_setup
  entry_values | grep -qx '"InstallLocation"="C:\\\\GameB"' || fail "the second copy did not take the entry"
  as_player timeout 60 "$wine" 'C:\Игры\schetovik\uninstall.exe' /S '_?=C:\Игры\schetovik' \
    >>"$E2E_TMP/setup.log" 2>&1 || fail "the first copy's uninstaller ended with status $?"
  [[ -z $(after_uninstall "$games/schetovik") ]] || fail "the first copy's uninstall left: $(listing "$games/schetovik")"
  [[ $(cat "$games/README.txt") == $'мои заметки\r' && $(cat "$games/LICENSE.txt") == $'моя лицензия\r' ]] ||
    fail "the player's files in C:\Игры changed"
  entry_values | grep -qx '"InstallLocation"="C:\\\\GameB"' || fail "the first copy's uninstall took the second's entry"
  [[ -f $shortcut ]] || fail "the first copy's uninstall took the second's shortcut"
  quiet_uninstall || fail "the second copy's uninstaller ended with status $?"
  [[ -z $(after_uninstall "$WINEPREFIX/drive_c/GameB") && ! -e $shortcut ]] ||
    fail "the second copy's uninstall left files or the shortcut"
  ! entry_values >/dev/null || fail "the second copy's uninstall left the entry"
  echo "a chosen folder with the player's files: game in C:\Игры\schetovik, the player's files kept;" \
    "an uninstall leaves another copy's entry and shortcut"
}
