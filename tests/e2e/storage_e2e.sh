#!/usr/bin/env bash
# The game's two files in the situations that used to lose a player's data, played by an
# ordinary user (nobody, uid 65534) under Xvfb. One case per run:
#   file-size  a 45 KB journal with LF line ends, the player's own, in a folder the player
#              cannot write, and a file-size limit of 46 KB: the arrival line cannot be added
#              (the journal would grow past the limit), yet the game goes on, the journal
#              keeps every line, and the line that waited is told in a box at the end.
#   read-only-medium  the game's folder and files read-only for the player (a 0555 folder of
#              root's with 0444 files, seria=2 stored): the player's data folder starts from
#              copies of them, the game plays seria=2 and journals there, and the files on the
#              medium stay as they were.
#   held-journal  another program holds an exclusive flock on the player's journal for several
#              seconds from the moment the name is entered: meanwhile the game answers the
#              keyboard (F1 opens the help), and within 3 s of the release the arrival line is
#              in the journal, second after the old line.
#   held-journal-at-exit  the journal stays held until after the game has closed: a box tells
#              the player before the closing fade, the game still ends when its fade ends, and
#              says on stderr, in one line naming the journal, that the arrival line could not
#              be written.
#   held-journal-first-start  a read-only medium whose journal another program holds when the
#              game first starts there: the data folder gets the settings but no journal while
#              the hold lasts, the arrival line waits, and once the journal is free the history
#              is copied and the line added behind it; a second start adds its line there.
#   held-journal-first-start-at-exit  the same hold lasting past the end of the first visit:
#              its arrival line is told in a box and on stderr, no journal is made in the data folder, and
#              the second start copies the history and adds its line behind it.
#   held-settings-apply  another program holds the settings file while the player applies new
#              parameters: a box says they could not be saved, the journal records them, and
#              the settings file keeps the old values.
#   dangling-journal  the player's journal is the player's own link into a cloud folder that
#              is not mounted: every save would refuse it, so the game keeps its files in the
#              data folder; the arrival line is there, and --results finds the visit.
#   held-settings-first-start-dialog  a read-only medium whose settings file (seria=9 strok=8
#              timeri=700 trud=5) another program holds when the game first starts there: no
#              settings file is made in the data folder meanwhile; once it is free, the
#              parameters dialog shows the stored values, and moving the difficulty slider
#              saves them with the new difficulty, never a default.
#   held-settings-start  another program holds the player's settings file (seria=12 strok=7
#              timeri=700 trud=6) through the whole start: the game plays the defaults meanwhile
#              and writes nothing over the file; once it is free, the parameters dialog shows the
#              stored values, and changing only the delay saves the other three as they were.
#   data-folder-full  a read-only medium with a 1.2 MB history, the player's data folder on a
#              512 KB file system: the history does not fit, the arrival line waits in memory;
#              once there is room (the file system grown while the game runs) the history is
#              copied and the line lands behind it, and the game ends without a word.
# Usage: storage_e2e.sh <schetovik> <case>
source "$(dirname "$0")/e2e_lib.sh"

nobody=65534
case_name=$2

umask 022
# nobody must reach the game inside our scratch folder.
chmod 0755 "$E2E_TMP"
install_game "$1"
make_player_home "$nobody"

# start_game_as_nobody [shell commands run before the game, such as a ulimit]
start_game_as_nobody() {
  (
    eval "${1:-:}"
    exec setpriv --reuid=$nobody --regid=$nobody --clear-groups \
      env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
      LANG=C.UTF-8 "$GAME_DIR/schetovik"
  ) >"$E2E_TMP/game.log" 2>&1 &
  GAME_PID=$!
}

# enter_name <name>: answers the name prompt.
enter_name() {
  local prompt
  prompt=$(wait_window "Ввод имени" 15)
  type_text "$prompt" "$1"
  keys "$prompt" Return
  wait_window_gone "Ввод имени"
}

# game_answers: the game window is there and F1 opens the help, which is closed again.
game_answers() {
  kill -0 "$GAME_PID" 2>/dev/null || { wait "$GAME_PID" || fail "the game ended with status $?"; }
  local game help
  game=$(wait_window "Счетовик")
  keys "$game" F1
  help=$(wait_window 'Справка по программе "Счетовик"' 5)
  click_at "$help" 48 380
  wait_window_gone 'Справка по программе "Счетовик"'
}

close_game() {
  local game
  game=$(wait_window "Счетовик")
  keys "$game" alt+F4
  wait_window_gone "Счетовик"
  wait_exit 15
}

# close_game_told_unwritten: closes the game, whose journal still could not take a line; before
# the closing fade a message box (captioned with the title, as the game window was) tells the
# player which lines were not written, and the game ends once it is answered.
close_game_told_unwritten() {
  local game box=""
  game=$(wait_window "Счетовик")
  keys "$game" alt+F4
  for _ in $(seq 200); do
    box=$(xdotool search --onlyvisible --name "^Счетовик\$" 2>/dev/null | grep -vx "$game" | head -n1 || true)
    [[ -n $box ]] && break
    sleep 0.05
  done
  [[ -n $box ]] || fail "no box told the lines the journal could not take"
  keys "$box" Return
  wait_window_gone "Счетовик"
  wait_exit 15
}

# hold_journal <seconds>: another process takes the journal's lock for that long, in the
# background; $holder is its pid. The holder is the process that sleeps with the lock on its own
# open file, so ending it releases the lock.
hold_journal() {
  (
    exec 9<"$journal_file"
    flock --exclusive 9
    exec sleep "$1"
  ) >/dev/null 2>&1 &
  holder=$!
  sleep 0.3
}

# results_as_nobody: what schetovik --results prints for the player.
results_as_nobody() {
  setpriv --reuid=$nobody --regid=$nobody --clear-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$E2E_TMP/game/schetovik" --results
}

# own_files <file>...: the files belong to the player, mode 0644.
own_files() {
  chown "$nobody:$nobody" "$@"
  chmod 0644 "$@"
}

journal_file=$GAME_DIR/История.txt
start_xvfb

case $case_name in
  file-size)
    limit_kb=46
    for i in $(seq 3072); do printf 'old line %05d\n' "$i"; done >"$journal_file"
    [[ $(stat -c %s "$journal_file") -eq 46080 ]] || fail "the journal is not 45 KB"
    cp "$journal_file" "$E2E_TMP/journal.before"
    write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
      "seria=2" "strok=10" "timeri=300" "trud=1"
    own_files "$journal_file" "$GAME_DIR/Программа.ini"
    start_game_as_nobody "ulimit -f $limit_kb"
    enter_name "masha"
    sleep 1
    game_answers
    cmp -s "$journal_file" "$E2E_TMP/journal.before" ||
      fail "the journal changed: $(wc -l <"$journal_file") lines, $(stat -c %s "$journal_file") bytes"
    [[ $(stat -c %s "$journal_file") -le $((limit_kb * 1024)) ]] || fail "the journal grew past the limit"
    close_game_told_unwritten
    ;;
  read-only-medium)
    write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
      "seria=2" "strok=10" "timeri=300" "trud=1"
    printf 'Маша :> 01.01.2024 10:00:00\r\n' | iconv -f utf-8 -t cp1251 >"$journal_file"
    chmod 0444 "$journal_file" "$GAME_DIR/Программа.ini"
    chmod 0555 "$GAME_DIR"
    cp -p "$journal_file" "$GAME_DIR/Программа.ini" "$E2E_TMP/"
    start_game_as_nobody
    enter_name "masha"
    GAME_DIR=$home/.local/share/schetovik
    wait_journal "Masha :> "
    [[ $(journal | head -n1) == "Маша :> 01.01.2024 10:00:00" ]] ||
      fail "the data folder's journal did not start from the medium's: $(journal)"
    [[ $(journal | wc -l) -eq 2 ]] || fail "the data folder's journal: $(journal)"
    settings | grep -qx "seria=2" || fail "the stored seria=2 did not carry over: $(settings)"
    [[ $(stat -c %u "$GAME_DIR/Программа.ini") == "$nobody" ]] || fail "the copy is not the player's"
    cmp -s "$journal_file" "$E2E_TMP/История.txt" || fail "the medium's journal changed"
    cmp -s "$E2E_TMP/game/Программа.ini" "$E2E_TMP/Программа.ini" ||
      fail "the medium's settings file changed"
    game_answers
    close_game
    chmod 0755 "$E2E_TMP/game"
    ;;
  held-journal | held-journal-at-exit)
    chown "$nobody:$nobody" "$GAME_DIR"
    printf 'Old :> 01.01.2024 10:00:00\r\n' >"$journal_file"
    own_files "$journal_file"
    start_game_as_nobody
    prompt=$(wait_window "Ввод имени" 15)
    type_text "$prompt" "masha"
    hold_seconds=6
    [[ $case_name == held-journal-at-exit ]] && hold_seconds=30
    hold_journal "$hold_seconds"
    keys "$prompt" Return
    wait_window_gone "Ввод имени"
    # The tries of one append (about 1.4 s) have run out by now; the game goes on.
    sleep 2
    kill -0 "$holder" 2>/dev/null || fail "the journal was released too early for the test"
    game_answers
    [[ $(journal | wc -l) -eq 1 ]] || fail "the journal changed while held: $(journal)"
    if [[ $case_name == held-journal ]]; then
      wait "$holder"
      wait_journal "Masha :> " 3
      [[ $(journal | sed -n 1p) == "Old :> 01.01.2024 10:00:00" ]] || fail "the old line moved: $(journal)"
      [[ $(journal | sed -n 2p) == "Masha :> "* ]] || fail "the arrival line is not second: $(journal)"
      [[ $(journal | wc -l) -eq 2 ]] || fail "the journal: $(journal)"
      close_game
    else
      close_game_told_unwritten
      kill -0 "$holder" 2>/dev/null || fail "the journal was released before the game ended"
      kill "$holder"
      wait "$holder" 2>/dev/null || true
      [[ $(grep -c "История.txt" "$E2E_TMP/game.log") -eq 1 ]] ||
        fail "no single line on stderr names the journal: $(cat "$E2E_TMP/game.log")"
      grep "История.txt" "$E2E_TMP/game.log" | grep -q "Masha :> " ||
        fail "the line on stderr does not hold the arrival line"
      [[ $(journal | wc -l) -eq 1 ]] || fail "the journal: $(journal)"
    fi
    ;;
  held-journal-first-start | held-journal-first-start-at-exit)
    hold_seconds=15
    [[ $case_name == held-journal-first-start-at-exit ]] && hold_seconds=40
    write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
      "seria=2" "strok=10" "timeri=300" "trud=1"
    printf 'Маша :> 01.01.2024 10:00:00\r\n' | iconv -f utf-8 -t cp1251 >"$journal_file"
    chmod 0444 "$journal_file" "$GAME_DIR/Программа.ini"
    chmod 0555 "$GAME_DIR"
    hold_journal "$hold_seconds"
    start_game_as_nobody
    enter_name "masha"
    medium=$GAME_DIR
    GAME_DIR=$home/.local/share/schetovik
    sleep 2
    kill -0 "$holder" 2>/dev/null || fail "the journal was released too early for the test"
    settings | grep -qx "seria=2" || fail "the stored seria=2 did not carry over: $(settings)"
    [[ ! -e "$GAME_DIR/История.txt" ]] || fail "a journal was made while the history was held"
    game_answers
    visits=3
    if [[ $case_name == held-journal-first-start ]]; then
      wait "$holder"
      wait_journal "Masha :> " 5
      [[ $(journal | sed -n 1p) == "Маша :> 01.01.2024 10:00:00" ]] ||
        fail "the history was not copied first: $(journal)"
      [[ $(journal | wc -l) -eq 2 ]] || fail "the data folder's journal: $(journal)"
      close_game
    else
      # Held past the end of the visit: the waiting line is told on stderr, nothing is made in
      # the data folder, and the next start copies the history.
      close_game_told_unwritten
      [[ $(grep -c "История.txt" "$E2E_TMP/game.log") -eq 1 ]] ||
        fail "no single line on stderr names the journal: $(cat "$E2E_TMP/game.log")"
      grep "История.txt" "$E2E_TMP/game.log" | grep -q "Masha :> " ||
        fail "the line on stderr does not hold the arrival line"
      [[ ! -e "$GAME_DIR/История.txt" ]] || fail "a journal was made while the history was held"
      kill "$holder"
      wait "$holder" 2>/dev/null || true
      visits=2
    fi
    GAME_DIR=$medium start_game_as_nobody
    enter_name "petya"
    wait_journal "Petya :> " 5
    [[ $(journal | sed -n 1p) == "Маша :> 01.01.2024 10:00:00" ]] ||
      fail "the second start did not keep the history first: $(journal)"
    [[ $(journal | wc -l) -eq $visits ]] || fail "the second start: $(journal)"
    close_game
    cmp -s "$journal_file" <(printf 'Маша :> 01.01.2024 10:00:00\r\n' | iconv -f utf-8 -t cp1251) ||
      fail "the medium's journal changed"
    chmod 0755 "$medium"
    ;;
  held-settings-apply)
    chown "$nobody:$nobody" "$GAME_DIR"
    write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
      "seria=2" "strok=10" "timeri=300" "trud=1"
    own_files "$GAME_DIR/Программа.ini"
    start_game_as_nobody
    enter_name "masha"
    wait_journal "Masha :> "
    cp "$GAME_DIR/Программа.ini" "$E2E_TMP/settings.before"
    (
      exec 9<"$GAME_DIR/Программа.ini"
      flock --exclusive 9
      exec sleep 30
    ) >/dev/null 2>&1 &
    holder=$!
    game=$(wait_window "Счетовик")
    keys "$game" F5
    # The title is matched as a pattern: its brackets are escaped.
    dialog=$(wait_window 'Параметры игры \(настройки игры\)')
    # OK has the focus: the values as they stand are applied, and their save fails.
    keys "$dialog" Return
    box=$(wait_other_window "Счетовик" "$game")
    sleep 0.5
    if [[ -n "${E2E_SHOT:-}" ]]; then import -window root "$E2E_SHOT"; fi
    keys "$box" Return
    wait_window_gone 'Параметры игры \(настройки игры\)'
    [[ $(journal | wc -l) -eq 2 ]] || fail "no parameters line after the arrival: $(journal)"
    cmp -s "$GAME_DIR/Программа.ini" "$E2E_TMP/settings.before" || fail "the held settings file changed"
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    close_game
    ;;
  dangling-journal)
    chown "$nobody:$nobody" "$GAME_DIR"
    ln -s "$E2E_TMP/cloud/История.txt" "$journal_file"
    chown -h "$nobody:$nobody" "$journal_file"
    start_game_as_nobody
    enter_name "masha"
    GAME_DIR=$home/.local/share/schetovik
    wait_journal "Masha :> " 5
    game_answers
    close_game
    results_as_nobody >"$E2E_TMP/results.txt" || fail "--results failed: $(cat "$E2E_TMP/results.txt")"
    grep -q "^Masha	1	" "$E2E_TMP/results.txt" || fail "--results has no visit: $(cat "$E2E_TMP/results.txt")"
    [[ -L "$journal_file" && ! -e "$E2E_TMP/cloud" ]] || fail "the link or its folder changed"
    ;;
  held-settings-first-start-dialog)
    write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
      "seria=9" "strok=8" "timeri=700" "trud=5"
    chmod 0444 "$GAME_DIR/Программа.ini"
    chmod 0555 "$GAME_DIR"
    (
      exec 9<"$GAME_DIR/Программа.ini"
      flock --exclusive 9
      exec sleep 15
    ) >/dev/null 2>&1 &
    holder=$!
    sleep 0.3
    start_game_as_nobody
    enter_name "masha"
    medium=$GAME_DIR
    GAME_DIR=$home/.local/share/schetovik
    wait_journal "Masha :> " 5
    kill -0 "$holder" 2>/dev/null || fail "the settings were released too early for the test"
    [[ ! -e "$GAME_DIR/Программа.ini" ]] || fail "a settings file was made while the stored one was held"
    wait "$holder"
    game=$(wait_window "Счетовик")
    keys "$game" F5
    dialog=$(wait_window 'Параметры игры \(настройки игры\)')
    sleep 0.5
    if [[ -n "${E2E_SHOT:-}" ]]; then import -window root "$E2E_SHOT"; fi
    # From OK, past the other two buttons and the three fields, to the slider: one step.
    keys "$dialog" Tab Tab Tab Tab Tab Tab Right
    click_at "$dialog" 60 164
    wait_window_gone 'Параметры игры \(настройки игры\)'
    for line in seria=9 strok=8 timeri=700; do
      settings | grep -qx "$line" || fail "the stored $line turned into another value: $(settings)"
    done
    settings | grep -qx "trud=[46]" || fail "the difficulty did not move by one step: $(settings)"
    close_game
    chmod 0755 "$medium"
    ;;
  held-settings-start)
    chown "$nobody:$nobody" "$GAME_DIR"
    write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
      "seria=12" "strok=7" "timeri=700" "trud=6"
    own_files "$GAME_DIR/Программа.ini"
    cp "$GAME_DIR/Программа.ini" "$E2E_TMP/settings.before"
    # Held from before the start until the game has written its arrival line, however long the
    # start takes on a busy machine; then let go.
    (
      exec 9<"$GAME_DIR/Программа.ini"
      flock --exclusive 9
      exec sleep 60
    ) >/dev/null 2>&1 &
    holder=$!
    sleep 0.3
    start_game_as_nobody
    enter_name "masha"
    wait_journal "Masha :> " 5
    kill -0 "$holder" 2>/dev/null || fail "the holder of the settings ended before the test let it go"
    cmp -s "$GAME_DIR/Программа.ini" "$E2E_TMP/settings.before" ||
      fail "the held settings file changed: $(settings)"
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    game=$(wait_window "Счетовик")
    keys "$game" F5
    dialog=$(wait_window 'Параметры игры \(настройки игры\)')
    # From OK, past the other two buttons and the series and rows fields, to the delay.
    keys "$dialog" Tab Tab Tab Tab Tab ctrl+a
    type_text "$dialog" "2000"
    keys "$dialog" Return
    wait_window_gone 'Параметры игры \(настройки игры\)'
    for line in seria=12 strok=7 timeri=2000 trud=6; do
      settings | grep -qx "$line" || fail "no $line in the saved settings: $(settings)"
    done
    journal | grep -qx "   Параметры: seria = 12; strok = 7; timeri = 2000; trud = 6" ||
      fail "the journal does not record the values played: $(journal)"
    close_game
    ;;
  data-folder-full)
    write_settings "[Программа: Счетовик]" "" "[Настройки пользователя программы]" \
      "seria=2" "strok=10" "timeri=300" "trud=1"
    for i in $(seq 40000); do printf 'Old%05d :> 01.01.2024 10:00:00\r\n' "$i"; done >"$journal_file"
    chmod 0444 "$journal_file" "$GAME_DIR/Программа.ini"
    chmod 0555 "$GAME_DIR"
    shares=$home/.local/share
    mkdir -p "$shares"
    chown -R "$nobody:$nobody" "$home/.local"
    mount -t tmpfs -o size=512k,uid=$nobody,gid=$nobody,mode=0700 schetovik-e2e "$shares" ||
      fail "no small file system could be mounted"
    e2e_cleanup_hook() { umount "$shares" 2>/dev/null; }
    start_game_as_nobody
    enter_name "masha"
    medium=$GAME_DIR
    GAME_DIR=$shares/schetovik
    sleep 1.5
    [[ ! -e "$GAME_DIR/История.txt" ]] || fail "a journal was made that the history does not fit"
    settings | grep -qx "seria=2" || fail "the stored seria=2 did not carry over: $(settings)"
    game_answers
    mount -o remount,size=8m "$shares" || fail "the file system could not grow"
    wait_journal "Masha :> " 5
    [[ $(journal | sed -n 1p) == "Old00001 :> 01.01.2024 10:00:00" ]] ||
      fail "the history was not copied first: $(journal | head -n 2)"
    [[ $(journal | wc -l) -eq 40001 ]] || fail "the data folder's journal: $(journal | wc -l) lines"
    [[ $(journal | tail -n 1) == "Masha :> "* ]] || fail "the arrival line is not last"
    close_game
    chmod 0755 "$medium"
    umount "$shares"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS"
