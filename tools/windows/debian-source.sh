# Sourced by the Windows build scripts that build a Debian source package (build-qt.sh,
# build-qt-charts.sh): fetches that source through a private apt configuration (its own sources
# file, lists and archive folders, made from the machine's own Debian entries), so /etc/apt and
# /var/lib/apt/lists stay as they are. The downloads are kept in the cache, so a second try does
# not fetch them again:
#
#   debian_source_fetch <package> <version> <apt folder>
#       sets src_dir=$cache/src/<package>_<version>, holding the .dsc and its files; downloads
#       them (with apt's private state in <apt folder>, made if needed) only when that folder is
#       not complete yet
#   dpkg-source --no-check -x "$(ls "$src_dir"/<package>_*.dsc)" <folder>   # then unpack it
#
# Needs $cache and a log function.

# debian_source_apt <folder>: writes the private apt configuration into the folder and sets the
# array apt_private, the options that make apt-get use it.
debian_source_apt() {
  local apt_dir=$1 file codename
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [[ -z $codename ]]; then
    log "no VERSION_CODENAME in /etc/os-release"
    return 1
  fi
  # Turn every enabled Debian entry (suite "<codename>" or "<codename>-...") into a deb-src entry,
  # in both the one-line and the deb822 formats; other vendors' entries are left out.
  {
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -f $file ]] || continue
      awk -v c="$codename" '
        $1 == "deb" {
          i = 2
          opts = ""
          if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
          if ($(i + 1) == c || index($(i + 1), c "-") == 1) {
            line = "deb-src" opts
            for (j = i; j <= NF; j++) line = line " " $j
            print line
          }
        }' "$file"
    done
  } >"$apt_dir/sources.list"
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk -v c="$codename" -v RS= '
      {
        n = split($0, lines, "\n")
        types = ""; suites = ""; keep = ""; enabled = 1
        for (k = 1; k <= n; k++) {
          l = lines[k]
          if (l ~ /^#/) continue
          if (l ~ /^Types:/) { types = l; continue }
          if (l ~ /^Enabled:[ \t]*no/) enabled = 0
          if (l ~ /^Suites:/) {
            m = split(l, s, /[ \t]+/)
            for (q = 2; q <= m; q++) if (s[q] == c || index(s[q], c "-") == 1) suites = suites " " s[q]
            continue
          }
          keep = keep l "\n"
        }
        if (enabled && types ~ /(^|[ \t])deb([ \t]|$)/ && suites != "")
          printf "Types: deb-src\nSuites:%s\n%s\n", suites, keep
      }' "$file"
  done >"$apt_dir/private.sources"
  if [[ ! -s $apt_dir/sources.list && ! -s $apt_dir/private.sources ]]; then
    log "found no Debian $codename entry in /etc/apt to take the source package from"
    return 1
  fi
  # The deb822 file goes in the private parts folder, the one-line file is the main list.
  mv "$apt_dir/private.sources" "$apt_dir/parts/debian-src.sources"
  apt_private=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache::Archives=$apt_dir/cache/archives"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  )
}

debian_source_fetch() {
  local package=$1 version=$2 apt_dir=$3
  src_dir=$cache/src/${package}_$version
  [[ -f $src_dir/.complete ]] && return 0
  debian_source_apt "$apt_dir"
  log "fetching the source of $package $version"
  apt-get "${apt_private[@]}" update >&2
  rm -rf "$src_dir.partial"
  mkdir -p "$src_dir.partial"
  if ! (cd "$src_dir.partial" &&
    apt-get "${apt_private[@]}" source --download-only "$package=$version" >&2); then
    rm -rf "$src_dir.partial"
    log "could not download the source package $package $version from the machine's Debian archive"
    return 1
  fi
  rm -rf "$src_dir"
  mv "$src_dir.partial" "$src_dir"
  touch "$src_dir/.complete"
}
