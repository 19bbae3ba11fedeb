# Sourced by tools/test.sh: the chain of builds that run in the background.
#
# The builds after the normal one run in the background, one after another and at the lowest
# priority (nice 19), while the end-to-end plays, which mostly wait on the game's own timers, hold
# the foreground; each layer's tests then wait for their build. A build's output goes to its log
# under build-logs/, shown when it fails, and its time is listed with the stages. The plays that
# wait fixed times have already run beside a niced compile (the Windows Qt's, on a new machine):
# the foreground always comes first on the cores.
# Needs root, background_logs (where the builds note their logs, statuses and times), cleanups
# (what the run stops however it ends) and sanitized (the sanitizers' settings).
#
#   background_builds+=(<function>...)   # the chain, in its order
#   background_start                     # starts it, if it has any build
#   background_wait <function>           # waits for that build; fails when it failed
# shellcheck shell=bash disable=SC2154  # root and background_logs: set by tools/test.sh

# stop_group <variable>: ends the process group whose leader's pid the variable holds, if any,
# and empties the variable, so that a second call does nothing.
stop_group() {
  local -n leader=$1
  [[ -n $leader ]] || return 0
  kill -- "-$leader" 2>/dev/null || true
  wait "$leader" 2>/dev/null || true
  leader=
}

sanitizer_build() {
  sanitized env BUILD_DIR="$root/build-asan" \
    bash "$root/tools/build.sh" -DSCHETOVIK_SANITIZE=ON -DSCHETOVIK_BENCH=OFF -DSCHETOVIK_UNIT_TESTS=ON
}
fuzz_build() {
  env CC=clang CXX=clang++ BUILD_DIR="$root/build-fuzz" BUILD_TARGET=fuzzers \
    bash "$root/tools/build.sh" -DSCHETOVIK_FUZZ=ON -DSCHETOVIK_TESTS=OFF -DSCHETOVIK_BENCH=OFF
}
background_pid=
background_builds=()
background_start() {
  ((${#background_builds[@]} > 0)) || return 0
  rm -rf "$background_logs"
  mkdir -p "$background_logs"
  # A process group of its own (job control for this one start), so that an early end stops it
  # whole; each build writes its status file when it ends, and the chain stops at a failure.
  set -m
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    for build in "${background_builds[@]}"; do
      start=$SECONDS status=0
      "$build" >"$background_logs/$build.log" 2>&1 </dev/null || status=$?
      printf '%-32s %5d s%s\n' "$build (background)" $((SECONDS - start)) \
        "$([[ $status == 0 ]] || echo "  FAILED")" >>"$background_logs/times"
      echo "$status" >"$background_logs/$build.status"
      [[ $status == 0 ]] || exit "$status"
    done
  ) &
  background_pid=$!
  set +m
  cleanups+=(background_stop)
  echo "Builds in the background (pid $background_pid, logs in $background_logs): ${background_builds[*]}"
}
background_stop() { stop_group background_pid; }
# background_wait <build>: waits for that build of the chain and fails, with its log's end, when
# it failed or never ran.
background_wait() {
  local build=$1 status failed
  while [[ ! -f $background_logs/$build.status ]]; do
    if ! kill -0 "$background_pid" 2>/dev/null; then
      # The chain stops at its first failure: that one's log says why.
      failed=$(grep -lvx 0 "$background_logs"/*.status 2>/dev/null | head -n1)
      if [[ -n $failed ]]; then
        failed=$(basename "$failed" .status)
        echo "$failed failed, before $build could run; its log ($background_logs/$failed.log) ends:" >&2
        tail -n 80 "$background_logs/$failed.log" >&2
      else
        echo "the background builds ended before $build" >&2
      fi
      return 1
    fi
    sleep 1
  done
  status=$(cat "$background_logs/$build.status")
  if [[ $status != 0 ]]; then
    echo "$build failed (status $status); its log ($background_logs/$build.log) ends:" >&2
    tail -n 80 "$background_logs/$build.log" >&2
    return 1
  fi
}
