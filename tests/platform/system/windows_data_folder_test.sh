#!/usr/bin/env bash
# windows_data_folder_test.sh <wine loader> <data_folder_child.exe>
# The files' folder chosen by the Windows program for an ordinary user: a program folder that
# the user may write keeps the files; one the user may not write sends them to
# %APPDATA%\schetovik, which is made; and only made when the files go there, never while the
# program merely looks for the journal. Wine turns Windows permissions into Linux ones and root may
# write anything, so the child runs as "nobody" (uid 65534), in a Wine prefix of its own.
set -euo pipefail
# A step that fails says which; the set-up's Wine commands print nothing of their own.
trap 'echo "windows_data_folder_test: line $LINENO failed: $BASH_COMMAND" >&2' ERR
wine=$1
child=$2
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
wineserver=$(dirname "$wine")/wineserver64
[[ -x $wineserver ]] || wineserver=$(dirname "$wine")/wineserver

scratch=$(mktemp -d /tmp/schetovik-windows-data-folder.XXXXXX)
server_started=
cleanup() {
  if [[ -n $server_started ]]; then
    as_player "$wineserver" -k 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
mkdir "$scratch/prefix" "$scratch/home" "$scratch/own" "$scratch/roots"
chown 65534:65534 "$scratch/prefix" "$scratch/home" "$scratch/own"
# The child where nobody may run it: the build folder may be closed to other users.
cp "$child" "$scratch/roots/data_folder_child.exe"
chmod 755 "$scratch/roots" "$scratch/roots/data_folder_child.exe"

# setarch -R: no address randomisation, which now and then kept Debian's Wine (no preloader)
# from mapping Windows' shared user data, and a program from starting at all.
as_player() {
  "${nobody[@]}" env -i PATH=/usr/bin:/bin HOME="$scratch/home" WINEPREFIX="$scratch/prefix" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=" setarch -R "$@"
}
windows_path() { echo "Z:${1//\//\\}"; }
# Lower case, backslashes, no trailing separator: how two spellings of a Windows path compare.
same_path() {
  local a=${1//\//\\} b=${2//\//\\}
  a=${a%\\}
  b=${b%\\}
  [[ ${a,,} == "${b,,}" ]]
}

server_started=1
as_player "$wineserver" -p 60
as_player timeout 90 "$wine" wineboot --init >/dev/null 2>&1
appdata=$(as_player timeout 30 "$wine" cmd /c 'echo %APPDATA%' | tr -d '\r')
echo "the player's APPDATA: $appdata"
[[ $appdata == [A-Za-z]:\\* ]] || { echo "no APPDATA for the player" >&2; exit 1; }

status=0
roaming=$(find "$scratch/prefix/drive_c/users" -maxdepth 3 -type d -path '*/AppData/Roaming' | head -n1)
[[ -d $roaming ]] || { echo "no AppData\\Roaming folder in the player's prefix" >&2; exit 1; }
# Looking for the journal, as --results does, decides on the folders without making anything in
# them: not even a file made and removed again, which would change the folder's time.
times() { stat -c '%n %y' "$scratch/own" "$scratch/roots" "$roaming"; }
before=$(times)
for program in own roots; do
  as_player timeout 30 "$wine" "$(windows_path "$scratch/roots/data_folder_child.exe")" \
    "$(windows_path "$scratch/$program")" "" find >/dev/null
done
if [[ $(times) != "$before" ]]; then
  echo "FAILED: finding the journal changed the folders: [$before] became [$(times)]" >&2
  status=1
elif [[ -n $(ls -A "$scratch/own") || -e $roaming/schetovik ]]; then
  echo "FAILED: finding the journal made files: $(ls -A "$scratch/own" "$roaming")" >&2
  status=1
else
  echo "ok: finding the journal made and changed nothing"
fi
for program in own roots; do
  folder=$(windows_path "$scratch/$program")
  chosen=$(as_player timeout 30 "$wine" "$(windows_path "$scratch/roots/data_folder_child.exe")" \
    "$folder" "" | tr -d '\r')
  if [[ $program == own ]]; then
    expected=$folder
  else
    expected="$appdata\\schetovik"
  fi
  if same_path "$chosen" "$expected"; then
    echo "ok: the program folder $program gives $chosen"
  else
    echo "FAILED: the program folder $program gives [$chosen], expected [$expected]" >&2
    status=1
  fi
done
# The data folder was made for the player, in the player's own prefix.
made=$(find "$scratch/prefix/drive_c/users" -maxdepth 4 -type d -iname schetovik -path '*AppData/Roaming/*')
if [[ -z $made ]]; then
  echo "FAILED: no schetovik folder under the player's AppData\\Roaming" >&2
  status=1
elif [[ $(stat -c %u "$made") != 65534 ]]; then
  echo "FAILED: $made is not the player's" >&2
  status=1
fi
# Nothing was written beside the executable that the player may not write.
if [[ $(ls "$scratch/roots") != data_folder_child.exe ]]; then
  echo "FAILED: files beside the read-only program: $(ls "$scratch/roots")" >&2
  status=1
fi
exit "$status"
