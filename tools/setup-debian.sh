#!/usr/bin/env bash
# Installs, from Debian's own packages, whatever the build, the game and the tests need and this
# machine lacks. Safe to run again: it does nothing when everything is there.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

packages=(
  build-essential cmake ninja-build pkg-config
  # the compiler cache of every build (tools/ccache.sh)
  ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins
  # the results window's chart; Qt Charts' CMake package asks for Qt OpenGL's, which Debian's
  # qt6-charts-dev does not pull in
  qt6-charts-dev libqt6opengl6-dev
  # Qt's own texts in Russian (qtbase_ru.qm), compiled into the Linux and the Windows program
  qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  libxcb1-dev
  xvfb xdotool x11-xkb-utils xkb-data x11-utils
  # a desktop for the end-to-end tests: window manager, compositing manager, its remote control
  openbox xcompmgr wmctrl
  # screenshots and the colours of their pixels in the end-to-end tests
  imagemagick
  # Locales for the journal stamp's time separator tests (fi_FI: ".", zh_CN and ja_JP: none that fits)
  locales
  # sanitizer and fuzz layers of the tests: clang with libFuzzer, llvm-symbolizer for reports
  clang libclang-rt-14-dev llvm-14
  # one folder through two FUSE mounts, for the journal shared where locks do not exclude
  bindfs
)
# Packages and their checks (tools/package.sh), the installed-game and Wayland tests.
packages+=(appstream desktop-file-utils lintian dpkg-dev file weston qt6-wayland)

install_missing "${packages[@]}"

# The stamp tests switch LC_TIME to these; localedef builds each into the locale archive once.
for locale in fi_FI zh_CN ja_JP; do
  if ! locale -a 2>/dev/null | grep -qix "${locale}.utf8"; then
    echo "Generating ${locale}.UTF-8"
    if [[ $(id -u) -ne 0 ]]; then
      sudo localedef -i "$locale" -f UTF-8 "${locale}.UTF-8"
    else
      localedef -i "$locale" -f UTF-8 "${locale}.UTF-8"
    fi
  fi
done
