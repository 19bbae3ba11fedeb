# Sourced by the Windows build scripts: one finished install per key in the cache, made in a
# staging folder and renamed into place, so the final folder is either absent or complete.
#
#   cache_claim <name>    # prints the prefix and exits when $cache/<name> is finished; otherwise
#                         # takes the cache's lock for it and sets prefix, marker, work and stage
#   ... build into $work, install with DESTDIR=$stage ...
#   cache_publish         # writes the marker last, renames, prints the prefix
# Needs $cache, $toolchain and a log function.
cache_claim() {
  local name=$1
  prefix=$cache/$name
  marker=$prefix/.schetovik-complete
  if [[ -f $marker ]]; then
    log "already built"
    echo "$prefix"
    exit 0
  fi
  mkdir -p "$cache"
  # One build of a kind at a time per cache: two would fight over the staging folders and cores.
  exec 9>"$cache/.lock-${name%%-*}"
  flock 9
  if [[ -f $marker ]]; then
    echo "$prefix"
    exit 0
  fi
  work=$cache/.build-$name
  stage=$cache/.stage-$name
  # Leftovers of an interrupted run of this key are useless now (we hold the lock), and a folder
  # under the final name without its marker is a broken install.
  rm -rf "$work" "$stage" "$prefix"
  trap 'rm -rf "$work" "$stage"' EXIT
  mkdir -p "$work" "$stage"
  # A copy, so that editing the toolchain file during a build cannot make CMake rerun midway.
  cp "$toolchain" "$work/toolchain.cmake"
}

cache_publish() {
  touch "$stage$marker"
  mv "$stage$prefix" "$prefix"
  log "installed $(du -sh "$prefix" | cut -f1) in $prefix"
  echo "$prefix"
}
