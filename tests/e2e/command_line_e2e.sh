#!/usr/bin/env bash
# --version, --help and --results answer on standard output without a display: Qt is told to use
# X11 and no X server is named, so a program that made its application object would abort.
# Usage: command_line_e2e.sh <schetovik> <version>
set -euo pipefail
game=$(realpath "$1")
version=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$game" "$@" 2>&1; }

out=$(run --version) || fail "--version exited with $?: $out"
[[ "$out" == "schetovik $version" ]] || fail "--version printed: $out"

out=$(run --help) || fail "--help exited with $?: $out"
lines=$(printf '%s\n' "$out" | wc -l)
[[ $lines -ge 1 && $lines -le 2 ]] || fail "--help printed $lines lines: $out"
[[ "$out" == Usage:* ]] || fail "--help printed: $out"

# Other arguments are ignored, also before the question.
out=$(run -x file --version) || fail "-x file --version exited with $?: $out"
[[ "$out" == "schetovik $version" ]] || fail "-x file --version printed: $out"

# --results: the journal's table on standard output, UTF-8 and tab-separated, without a display;
# from a copy of the program whose journal lies beside it, and from a named file. Nothing is
# created, and the journal is left as it was.
folder=$(mktemp -d /tmp/schetovik-cli.XXXXXX)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/game" "$folder/empty"
cp "$game" "$folder/game/schetovik"
cp "$game" "$folder/empty/schetovik"
printf '%s\r\n' 'Маша :> 01.02.2024 10:11:12' '   Победа! Всего "37"' \
  '   Поражение! Правильный ответ 40, а не 38!' 'Петя :> 03.02.2024 08:00:00' \
  '   Поражение! Правильный ответ 5, а не 4!' 'чужая строка' |
  iconv -f utf-8 -t cp1251 >"$folder/game/История.txt"
before=$(sha256sum "$folder/game/История.txt")
header=$'Игрок\tПосещений\tИгр\tПобед\tДоля побед, %\tПоследнее посещение'
expected="$header"$'\nМаша\t1\t2\t1\t50.0\t01.02.2024\nПетя\t1\t1\t0\t0.0\t03.02.2024'
results() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$folder/home" timeout 10 "$@" \
    2>"$folder/stderr"
}
out=$(results "$folder/game/schetovik" --results) || fail "--results exited with $?"
[[ "$out" == "$expected" ]] || fail "--results printed: $out"
[[ $(cat "$folder/stderr") == "schetovik: 1 line(s) of $folder/game/История.txt not recognised" ]] ||
  fail "--results said on stderr: $(cat "$folder/stderr")"
out=$(cd "$folder/game" && results "$game" --results История.txt) ||
  fail "--results FILE exited with $?"
[[ "$out" == "$expected" ]] || fail "--results FILE printed: $out"
[[ $(sha256sum "$folder/game/История.txt") == "$before" ]] || fail "--results changed the journal"
[[ $(ls "$folder/game") == "schetovik"$'\n'"История.txt" ]] || fail "--results made files: $(ls "$folder/game")"

# No journal yet where the game keeps it: the header alone, and still nothing made.
out=$(results "$folder/empty/schetovik" --results) || fail "--results without a journal exited with $?"
[[ "$out" == "$header" ]] || fail "--results without a journal printed: $out"
[[ $(ls -A "$folder/empty") == "schetovik" ]] || fail "--results made files: $(ls -A "$folder/empty")"
[[ ! -e "$folder/home" ]] || fail "--results made the player's folders"

# A journal that cannot be read: status 1, one line on standard error, nothing on standard output.
for file in "$folder/missing.txt" "$folder/empty"; do
  status=0
  out=$(results "$game" --results "$file") || status=$?
  [[ $status -eq 1 && -z "$out" ]] || fail "--results $file gave status $status and printed: $out"
  [[ $(wc -l <"$folder/stderr") -eq 1 && $(cat "$folder/stderr") == "schetovik: cannot read $file: "* ]] ||
    fail "--results $file said: $(cat "$folder/stderr")"
done

# The control: without either question the game wants its display.
if out=$(run -x); then fail "the game started without a display: $out"; fi
echo "PASS"
