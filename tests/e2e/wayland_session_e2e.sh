#!/usr/bin/env bash
# On a Wayland desktop the game runs through XWayland: with XDG_SESSION_TYPE=wayland, a
# compositor (headless weston) on WAYLAND_DISPLAY and an X server (Xvfb) on DISPLAY, the splash
# must come up on the X display. As a control, a player who sets QT_QPA_PLATFORM=wayland gets
# Wayland, which shows that this session would pull Qt onto Wayland if the program let it.
# Usage: wayland_session_e2e.sh <schetovik>
source "$(dirname "$0")/e2e_lib.sh"

WESTON_PID=
stop_weston() {
  if [[ -n "$WESTON_PID" ]]; then
    kill "$WESTON_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
  fi
  e2e_cleanup
}
trap stop_weston EXIT

start_xvfb
install_game "$1"

export XDG_RUNTIME_DIR=$E2E_TMP/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket=schetovik-e2e
weston --backend=headless-backend.so --socket=$socket --width=1280 --height=1024 --use-pixman \
  >"$E2E_TMP/weston.log" 2>&1 &
WESTON_PID=$!
for _ in $(seq 100); do
  [[ -S "$XDG_RUNTIME_DIR/$socket" ]] && break
  sleep 0.05
done
[[ -S "$XDG_RUNTIME_DIR/$socket" ]] || { cat "$E2E_TMP/weston.log" >&2; fail "weston did not start"; }

export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=$socket
unset XDG_CURRENT_DESKTOP

# x_windows_of_game: the visible X windows of the running game, one id a line.
x_windows_of_game() { xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null || true; }

# The player chose nothing: X11 first.
unset QT_QPA_PLATFORM
start_game
splash=
for _ in $(seq 200); do
  splash=$(x_windows_of_game | head -n1)
  [[ -n "$splash" ]] && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at start-up"
  sleep 0.05
done
[[ -n "$splash" ]] || fail "no window of the game on the X display"
geometry=$(xdotool getwindowgeometry "$splash" | sed -n 's/^ *Geometry: //p')
[[ "$geometry" == 400x300 ]] || fail "the first window on X is $geometry, not the 400x300 splash"
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=

# The player chose Wayland: no window on X, yet the game runs (on weston).
export QT_QPA_PLATFORM=wayland
start_game
sleep 2
kill -0 "$GAME_PID" 2>/dev/null || fail "the game did not run on Wayland"
[[ -z "$(x_windows_of_game)" ]] || fail "QT_QPA_PLATFORM=wayland was not honoured"
grep -qi "could not connect\|failed to create" "$E2E_TMP/game.log" && fail "Qt could not use weston"
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=
echo "PASS"
