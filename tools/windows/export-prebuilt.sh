#!/usr/bin/env bash
# Writes the Windows libraries of the cache as prebuilt tarballs, for the folder that
# tools/windows/cache.sh restores from (../shared/prebuilt beside the clone by default):
#   bash tools/windows/export-prebuilt.sh DIR
# DIR gets <name>.tar.xz for the static Qt, Qt Charts and GoogleTest that the build scripts'
# current keys name, and SHA256SUMS listing them. The tarballs are the same bytes every time
# from the same cache: names sorted, owner and group 0, one fixed time, xz in its block mode. Make
# the folder again after a change of options, compiler or Debian package (a new key): build the
# libraries first (the scripts themselves, SCHETOVIK_PREBUILT=none to skip an older prebuilt),
# then export. Nothing is built here; a library missing from the cache stops the export.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
[[ $# == 1 ]] || { echo "usage: $0 DIR" >&2; exit 2; }
out=$1
# The time every entry carries, so that the bytes do not depend on when the cache was made.
fixed_time='2026-12-17 00:00Z'

# The cache folder that each script's key names, restored from a prebuilt tarball at most, never
# built (status 3 then).
folders=()
for script in build-qt.sh build-googletest.sh build-qt-charts.sh; do
  status=0
  folder=$(SCHETOVIK_WINDOWS_RESTORE_ONLY=1 bash "$root/tools/windows/$script" 2>/dev/null | tail -n1) ||
    status=$?
  if [[ $status != 0 || ! -f $folder/.schetovik-complete ]]; then
    echo "export-prebuilt: $script has no finished install in the cache (status $status); run it first" >&2
    exit 1
  fi
  folders+=("$folder")
done

mkdir -p "$out"
names=()
for folder in "${folders[@]}"; do
  name=$(basename "$folder")
  tar -C "$(dirname "$folder")" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="$fixed_time" -cf - "$name" |
    # Two threads or more write fixed-size blocks whatever the thread count; one thread would
    # write another stream. -T2 then gives these bytes on any machine, and those of the
    # folder's first tarballs.
    xz -6 -T2 >"$out/$name.tar.xz.part"
  mv "$out/$name.tar.xz.part" "$out/$name.tar.xz"
  names+=("$name.tar.xz")
  echo "export-prebuilt: $out/$name.tar.xz"
done
# Sorted by name, so that the list too is the same every time.
(cd "$out" && printf '%s\n' "${names[@]}" | LC_ALL=C sort | xargs sha256sum) >"$out/SHA256SUMS.part"
mv "$out/SHA256SUMS.part" "$out/SHA256SUMS"
cat "$out/SHA256SUMS"
