# Sourced by the Windows build scripts: one finished install per key in the cache, made in a
# staging folder and renamed into place, so the final folder is either absent or complete.
#
#   cache_claim <name>    # prints the prefix and exits when $cache/<name> is finished, or once it
#                         # has been restored from a prebuilt tarball; otherwise takes the cache's
#                         # lock for it and sets prefix, marker, work and stage
#   ... build into $work, install with DESTDIR=$stage ...
#   cache_publish         # writes the marker last, renames, prints the prefix
# Needs $cache, $root, $toolchain and a log function.
#
# Prebuilt installs: the same options, sources and compiler give the same bytes on every machine,
# so a folder of tarballs (${SCHETOVIK_PREBUILT:-../shared/prebuilt} from the clone's root, made
# by tools/windows/export-prebuilt.sh) can stand in for the build. <name>.tar.xz is taken only
# when its sha256 is the one that folder's SHA256SUMS lists and it holds exactly the folder <name>
# with its marker; otherwise the script says why and builds from source. SCHETOVIK_PREBUILT=none
# always builds. With SCHETOVIK_WINDOWS_RESTORE_ONLY set, a script that would have to build exits
# with status 3 instead (tools/test.sh starts only those builds in the background).
cache_restore_only_status=3

# The prebuilt folder, or nothing when the source build is forced.
prebuilt_folder() {
  local folder=${SCHETOVIK_PREBUILT:-$(dirname "$root")/shared/prebuilt}
  [[ $folder != none ]] || return 0
  [[ $folder == /* ]] || folder=$root/$folder
  echo "$folder"
}

# The sha256 that <folder>/SHA256SUMS lists for <file>, or nothing.
prebuilt_listed_sha256() {
  local folder=$1 file=$2
  [[ -f $folder/SHA256SUMS ]] || return 0
  awk -v file="$file" '$2 == file || $2 == "*" file { print $1; exit }' "$folder/SHA256SUMS"
}

# True when a tarball of that name is there to try (its check comes at the restore).
prebuilt_available() {
  local name=$1 folder
  folder=$(prebuilt_folder)
  [[ -n $folder && -f $folder/$name.tar.xz ]]
}

# cache_restore <name>: unpacks the prebuilt <name> into the cache, marker last and one rename.
# Returns non-zero, having said why, when there is none to take. Runs under the cache's lock.
cache_restore() {
  local name=$1 folder tarball listed actual restore_stage start=$SECONDS
  folder=$(prebuilt_folder)
  if [[ -z $folder ]]; then
    log "SCHETOVIK_PREBUILT=none: building $name from source"
    return 1
  fi
  tarball=$folder/$name.tar.xz
  if [[ ! -f $tarball ]]; then
    log "no prebuilt $name.tar.xz in $folder: building from source"
    return 1
  fi
  listed=$(prebuilt_listed_sha256 "$folder" "$name.tar.xz")
  if [[ -z $listed ]]; then
    log "$folder/SHA256SUMS lists no sha256 for $name.tar.xz: building from source"
    return 1
  fi
  actual=$(sha256sum "$tarball" | cut -d' ' -f1)
  if [[ $actual != "$listed" ]]; then
    log "$tarball has sha256 $actual, but SHA256SUMS lists $listed: not unpacked, building from source"
    return 1
  fi
  restore_stage=$cache/.restore-$name
  rm -rf "$restore_stage"
  mkdir -p "$restore_stage"
  # --no-same-owner: the files belong to whoever restores them, as a build's would.
  if ! tar -xJf "$tarball" -C "$restore_stage" --no-same-owner >&2; then
    rm -rf "$restore_stage"
    log "$tarball did not unpack: building from source"
    return 1
  fi
  local entries
  entries=$(ls -A "$restore_stage")
  if [[ $entries != "$name" || ! -f $restore_stage/$name/.schetovik-complete ]]; then
    rm -rf "$restore_stage"
    log "$tarball does not hold exactly the folder $name with its marker: building from source"
    return 1
  fi
  # As a build publishes: the marker last, then the whole folder under its name in one rename.
  rm -f "$restore_stage/$name/.schetovik-complete"
  touch "$restore_stage/$name/.schetovik-complete"
  mv "$restore_stage/$name" "$cache/$name"
  rmdir "$restore_stage"
  log "restored from prebuilt $tarball (sha256 checked) in $((SECONDS - start)) s"
}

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
  # A folder under the final name without its marker is a broken install: it goes before a
  # restore or a build can take the name.
  rm -rf "$prefix"
  if cache_restore "$name"; then
    echo "$prefix"
    exit 0
  fi
  if [[ -n ${SCHETOVIK_WINDOWS_RESTORE_ONLY:-} ]]; then
    log "not restored; left to the source build"
    exit "$cache_restore_only_status"
  fi
  work=$cache/.build-$name
  stage=$cache/.stage-$name
  # Leftovers of an interrupted run of this key are useless now (we hold the lock).
  rm -rf "$work" "$stage"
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
