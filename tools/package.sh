#!/usr/bin/env bash
# Makes the packages with CPack in build-package/packages/ (set PACKAGE_BUILD_DIR to use
# another folder): schetovik_<version>_<arch>.deb, installed under /usr, and
# schetovik-<version>-portable.tar.gz, a folder to unpack anywhere whose executable keeps its
# two files beside itself. Installs what is missing first, like the other commands.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PACKAGE_BUILD_DIR:-$root/build-package}
bash "$root/tools/setup-debian.sh"

# Debian's hardening flags (all of them), as a Debian package build would use them; given on
# the command line so that a second run with other flags is not held back by the cache.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DSCHETOVIK_TESTS=OFF -DSCHETOVIK_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages"
echo "Packages:"
ls -1 "$build"/packages/*.deb "$build"/packages/*.tar.gz
