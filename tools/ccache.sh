# Sourced by the build scripts: sets up ccache for every compile they start, and puts the CMake
# arguments that use it into the array ccache_cmake_args. Where ccache is missing the builds go
# without it (the arguments then clear a launcher that an earlier configure may have set).
#
#   source tools/ccache.sh; ccache_setup <base folder>
#
# The cache lives outside the clone, so that a fresh clone anywhere finds it:
#   $CCACHE_DIR, else ${XDG_CACHE_HOME:-~/.cache}/schetovik-ccache,
# bounded by $CCACHE_MAXSIZE (default 8G; ccache drops the oldest entries beyond it). The base
# folder (the clone's root, or the Windows cache's build folder for Qt) turns the absolute paths
# below it into relative ones before hashing, and the current folder is not hashed (the builds
# carry debug information, whose compile folder is then the first build's: harmless for reading
# a report, which names the sources by their paths under the clone). The sloppiness is what
# precompiled headers need: ccache cannot otherwise tell that the header's object still fits.
ccache_cmake_args=()
ccache_setup() {
  local base=$1
  if ! command -v ccache >/dev/null 2>&1; then
    ccache_cmake_args=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
    return 0
  fi
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/schetovik-ccache}
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  export CCACHE_BASEDIR=$base
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  mkdir -p "$CCACHE_DIR"
  # Kept in the cache's own settings too, so that a plain `ccache -s` shows the bound.
  ccache --set-config=max_size="$CCACHE_MAXSIZE" >/dev/null 2>&1 || true
  ccache_cmake_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}
