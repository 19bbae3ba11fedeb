# Helpers for the end-to-end tests: a private Xvfb display, a private copy of the game (its two
# files live beside the executable) and xdotool steps that act like a player.
set -euo pipefail

E2E_TMP=$(mktemp -d /tmp/schetovik-e2e.XXXXXX)
XVFB_PID=
GAME_PID=
WM_PID=
CM_PID=

# A test that starts more than the game (a Wine server) defines e2e_cleanup_hook to stop it: it
# runs after the game is stopped, before the display goes and the scratch folder is removed.
e2e_cleanup() {
  [[ -n "$GAME_PID" ]] && kill "$GAME_PID" 2>/dev/null || true
  if declare -F e2e_cleanup_hook >/dev/null; then e2e_cleanup_hook || true; fi
  [[ -n "$CM_PID" ]] && kill "$CM_PID" 2>/dev/null || true
  [[ -n "$WM_PID" ]] && kill "$WM_PID" 2>/dev/null || true
  # Wait for the server to be gone: one that is still shutting down when the next test starts
  # its own on the same display number removes the new server's socket, and the next game then
  # cannot connect.
  if [[ -n "$XVFB_PID" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -s "$E2E_TMP/game.log" ]]; then
    echo "--- the game printed:" >&2
    cat "$E2E_TMP/game.log" >&2
  fi
  if [[ -n "${DISPLAY:-}" ]] && command -v xwd >/dev/null; then
    xwd -root -silent > "$E2E_TMP/failure.xwd" 2>/dev/null && echo "screen kept in $E2E_TMP" >&2
  fi
  exit 1
}

# start_xvfb: an Xvfb display of the test's own, waited for until it accepts clients. The number
# is drawn from a high range: the machine may run other suites at once that take the lowest free
# numbers, and a server of theirs that shuts down on our number would remove our socket under us.
start_xvfb() {
  # Xvfb is installed by tools/setup-debian.sh; without it the test fails, it does not skip.
  command -v Xvfb >/dev/null || fail "Xvfb is not installed (tools/setup-debian.sh)"
  local number
  for _ in $(seq 20); do
    number=$((200 + RANDOM % 700))
    [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
    # Xvfb names its display on fd 6 once it accepts clients. -noreset: the server stays up when
    # its last client disconnects (setxkbmap is one), instead of resetting under a game that is
    # just connecting.
    : >"$E2E_TMP/display"
    exec 6>"$E2E_TMP/display"
    # E2E_SCREEN: the screen's size, 1280x1024 unless a test needs room for a scaled window.
    Xvfb ":$number" -displayfd 6 -noreset -screen 0 "${E2E_SCREEN:-1280x1024}x24" -nolisten tcp \
      >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 6>&-
    for _ in $(seq 100); do
      [[ -s "$E2E_TMP/display" ]] && break
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
    if [[ $(head -n1 "$E2E_TMP/display") == "$number" ]] && kill -0 "$XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$number"
      export QT_QPA_PLATFORM=xcb
      setxkbmap us
      # E2E_DESKTOP=1: the same test on a desktop, with a window manager and a compositing
      # manager.
      if [[ ${E2E_DESKTOP:-0} == 1 ]]; then start_desktop; fi
      return 0
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  done
  fail "Xvfb did not start"
}

# make_player_home <uid>: a fresh home and a session runtime folder (as a desktop login gives
# one; Qt would make one in /tmp) owned by that user; sets home and runtime.
make_player_home() {
  home=$E2E_TMP/home
  runtime=$E2E_TMP/runtime
  mkdir -m 0700 "$home" "$runtime"
  chown "$1:$1" "$home" "$runtime"
}

# hold <key>...: press the keys together, hold them past a few 10 ms polls, release them.
hold() {
  local key
  for key in "$@"; do xdotool keydown "$key"; done
  sleep 0.08
  for key in "$@"; do xdotool keyup "$key"; done
  sleep 0.04
}

# wait_other_window <title> <window>: the id of a visible window of that exact title other than
# the given one (the splash or a message box beside the game window); fails after 5 s.
wait_other_window() {
  local found=
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "^$1\$" | grep -vx "$2" | head -n1 || true)
    [[ -n "$found" ]] && break
    sleep 0.05
  done
  [[ -n "$found" ]] || fail "no other window \"$1\" besides $2"
  echo "$found"
}

# start_desktop: openbox as window manager and xcompmgr as compositing manager on the display,
# each waited for until it has announced itself on the root window.
start_desktop() {
  command -v openbox >/dev/null || fail "openbox is not installed (tools/setup-debian.sh)"
  command -v xcompmgr >/dev/null || fail "xcompmgr is not installed (tools/setup-debian.sh)"
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start"
  xcompmgr >"$E2E_TMP/xcompmgr.log" 2>&1 &
  CM_PID=$!
  # xcompmgr takes the compositing selection at once; the program looks for it only when the
  # splash starts to fade, seconds later. A compositor that died at start is a failure.
  sleep 0.3
  kill -0 "$CM_PID" 2>/dev/null || fail "xcompmgr did not start: $(cat "$E2E_TMP/xcompmgr.log")"
}

# install_game <executable>: a folder of its own with the executable, ready for settings lines.
install_game() {
  GAME_DIR="$E2E_TMP/game"
  mkdir -p "$GAME_DIR"
  cp "$1" "$GAME_DIR/schetovik"
}

# write_settings <line>...: the settings file in Windows-1251 with CR LF line ends.
write_settings() {
  printf '%s\r\n' "$@" | iconv -f utf-8 -t cp1251 > "$GAME_DIR/Программа.ini"
}

# start_game [command...]: starts $GAME_DIR/schetovik, or the command given (the Windows build
# under Wine), in the background with its output in game.log.
start_game() {
  (($# > 0)) || set -- "$GAME_DIR/schetovik"
  "$@" >"$E2E_TMP/game.log" 2>&1 &
  GAME_PID=$!
}

journal() { iconv -f cp1251 -t utf-8 "$GAME_DIR/История.txt" | tr -d '\r'; }
settings() { iconv -f cp1251 -t utf-8 "$GAME_DIR/Программа.ini" | tr -d '\r'; }

# wait_window <exact title> [seconds]: prints the id of the visible window with that title.
wait_window() {
  local title=$1 seconds=${2:-10} id
  for _ in $(seq $((seconds * 20))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  fail "no window \"$title\" within ${seconds}s"
}

wait_window_gone() {
  local title=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 20))); do
    xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "window \"$title\" still open after ${seconds}s"
}

# keys <window> <key>...: focus the window and press the keys one after another.
keys() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window"
  xdotool key --delay 60 "$@"
}

type_text() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window"
  xdotool type --delay 60 -- "$*"
}

# click_at <window> <x> <y>: a click at client coordinates of the window.
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# wait_journal <text> [seconds]: waits until the journal holds a line with that text.
wait_journal() {
  local text=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 10))); do
    if [[ -f "$GAME_DIR/История.txt" ]] && journal | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "journal:" >&2
  journal >&2 || true
  fail "the journal has no line with \"$text\""
}

# wait_exit [seconds]: the game ends by itself; its exit code must be 0.
wait_exit() {
  local seconds=${1:-10}
  for _ in $(seq $((seconds * 20))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      local status=0
      wait "$GAME_PID" || status=$?
      GAME_PID=
      [[ $status -eq 0 ]] || fail "the game ended with status $status"
      return 0
    fi
    sleep 0.05
  done
  fail "the game did not end within ${seconds}s"
}

# frame_extents <window>: "left right top bottom" of the frame the window manager announced.
frame_extents() {
  { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true; } | sed -n 's/.*= *//p' | tr -d ','
}

# wait_frame <window> [seconds]: prints the window's frame extents once they are known.
wait_frame() {
  local window=$1 seconds=${2:-5} extents
  for _ in $(seq $((seconds * 20))); do
    extents=$(frame_extents "$window")
    if [[ -n "$extents" ]]; then
      echo "$extents"
      return 0
    fi
    sleep 0.05
  done
  fail "the window manager announced no frame for window $window"
}

# client_geometry <window>: "x y width height" of the window's client area on the screen.
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^  Width/ { w = $NF } /^  Height/ { h = $NF } END { print x, y, w, h }'
}

# opacity <window>: the window's _NET_WM_WINDOW_OPACITY (0 .. 4294967295); empty when unset or
# when the window is gone (the program may end between two looks).
opacity() {
  { xprop -id "$1" _NET_WM_WINDOW_OPACITY 2>/dev/null || true; } | sed -n 's/.*= *//p'
}
