# start_private_xvfb: like start_xvfb of e2e_lib.sh, but on a display number drawn from a high
# range. The other e2e tests take the lowest free number, and the machine runs several test
# suites at once: a server of theirs that shuts down on our number can remove our socket under
# us. Source after e2e_lib.sh.
start_private_xvfb() {
  local number
  for _ in $(seq 20); do
    number=$((200 + RANDOM % 700))
    [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
    # Xvfb names its display on fd 6 once it accepts clients. -noreset: a server that resets
    # when its last client leaves (setxkbmap below) refuses the next one for a moment.
    : >"$E2E_TMP/display"
    exec 6>"$E2E_TMP/display"
    Xvfb ":$number" -displayfd 6 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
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
      return 0
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  done
  fail "Xvfb did not start"
}
