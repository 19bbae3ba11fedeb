#!/usr/bin/env bash
# Builds a static, release, Widgets-only Qt for 64-bit Windows with Debian's MinGW-w64 cross
# compilers, from Debian's own qt6-base source package, and keeps it in a cache outside the clone:
#   ${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}/qt-<version>-<hash of the options>
# When that folder already holds a finished install it only prints the path. The install prefix is
# always the last line on stdout, so other scripts can take it with $(... | tail -n1).
#
# An interrupted run leaves nothing half-done under the final name: the build happens in a
# temporary folder, the install goes to a staging folder and is renamed into place at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/install-missing.sh"
source "$root/tools/windows/cache.sh"
source "$root/tools/ccache.sh"
source "$root/tools/windows/debian-source.sh"
cache=${SCHETOVIK_WINDOWS_CACHE:-/var/cache/schetovik-windows}
jobs=${SCHETOVIK_WINDOWS_JOBS:-2}

# Everything but the final path goes to stderr, so that stdout stays clean for callers.
log() { echo "build-qt: $*" >&2; }

# --- Debian packages ---------------------------------------------------------------------------
# The POSIX-thread flavour of MinGW-w64: Qt needs std::thread and friends, which the win32 flavour
# lacks. Host Qt tools (moc, rcc, uic) come from Debian and must be the same Qt version.
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  qt6-base-dev qt6-base-dev-tools
  cmake ninja-build dpkg-dev perl python3 xz-utils ccache
)
install_missing "${packages[@]}"

# The target Qt must be exactly the version of the host tools, so we build the source of the
# very qt6-base-dev that is installed.
deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${deb_version%%+*}
qt_version=${qt_version%%-*}

# --- Configure options -------------------------------------------------------------------------
# Static and release: one self-contained exe. Only what the game, its tests and Qt Charts need:
# Core, Gui, Widgets (with graphicsview, which Qt Charts draws on) and Test. Everything else is
# off so that the cold build is short: printing (PrintSupport, PDF), networking, SQL, XML,
# concurrency, D-Bus, OpenGL and Vulkan, JPEG and GIF (the game's pictures are PNG). The bundled
# third-party libraries, since MinGW has none of its own. FreeType is bundled so that the
# offscreen platform plugin exists and tests can run headless under Wine.
# tabletevent is off because Debian's tarball (dfsg) drops Qt's bundled wintab header. direct2d
# stays on: without it the windows plugin still uses the DirectWrite font database.
configure_options=(
  -release -static -static-runtime -opensource -confirm-license
  -xplatform win32-g++
  -device-option CROSS_COMPILE=x86_64-w64-mingw32-
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu
  -no-feature-vulkan -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml
  -no-feature-tabletevent
  -no-feature-printsupport -no-feature-pdf
  -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -no-gif -qt-freetype -qt-harfbuzz
  -no-feature-fontconfig
)
compiler=x86_64-w64-mingw32-g++-posix
compiler_version=$("$compiler" -dumpfullversion)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
# The key changes with anything that changes the result: the options, the Debian source version,
# the compiler; and the toolchain lines the Qt build uses (compilers, target system).
key=$(
  {
    printf '%s\n' "${configure_options[@]}"
    echo "qt6-base $deb_version"
    echo "$compiler $compiler_version"
    grep -E '^set\(CMAKE_(SYSTEM_NAME|SYSTEM_PROCESSOR|C_COMPILER|CXX_COMPILER|RC_COMPILER) ' "$toolchain"
  } | sha256sum | cut -c1-12
)
cache_claim "qt-$qt_version-$key"

# --- Source ------------------------------------------------------------------------------------
# Through a private apt configuration, kept in the cache after the first download
# (tools/windows/debian-source.sh).
debian_source_fetch qt6-base "$deb_version" "$work/apt"

log "unpacking"
dsc=$(ls "$src_dir"/qt6-base_*.dsc)
# Debian's patches are applied too: the result is the source of the installed host Qt.
dpkg-source --no-check -x "$dsc" "$work/src" >&2

# --- Configure, build, install -----------------------------------------------------------------
# The prefix is the final path (Qt writes it into some files); DESTDIR puts the files in staging.
# Through ccache (tools/ccache.sh), which is no part of the key: it changes no result. Its base is
# the build's own folder, so that a cache folder elsewhere (SCHETOVIK_WINDOWS_CACHE) hits too.
ccache_setup "$work"
mkdir -p "$work/build"
cd "$work/build"
start=$SECONDS
log "configuring: ${configure_options[*]}"
"$work/src/configure" -prefix "$prefix" "${configure_options[@]}" \
  -qt-host-path /usr \
  -- -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "${ccache_cmake_args[@]}" >&2
log "building with $jobs jobs"
cmake --build . --parallel "$jobs" >&2
DESTDIR=$stage cmake --install . >&2
log "built in $((SECONDS - start)) s"

# The marker is written last, after a successful install, and the whole folder appears under its
# final name in one rename: nobody ever sees a half-installed Qt there.
cache_publish
