# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour), against the
# static Qt that tools/windows/build-qt.sh leaves in its cache. Use:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DSCHETOVIK_WINDOWS_QT=<prefix printed by build-qt.sh> \
#         -DSCHETOVIK_WINDOWS_QT_CHARTS=<prefix printed by build-qt-charts.sh>
# (or export them, and SCHETOVIK_WINDOWS_GTEST for build-googletest.sh's prefix). Qt Charts is
# needed by the game only; the smoke test and the Qt Charts build itself go without it.
# tools/windows/build-qt.sh builds Qt itself with this file too; then no Qt prefix is given.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

# The prefixes may come as cache variables or from the environment. try_compile() projects read
# this file again with a fresh cache, hence the hand-over list.
foreach(var SCHETOVIK_WINDOWS_QT SCHETOVIK_WINDOWS_QT_CHARTS SCHETOVIK_WINDOWS_GTEST)
  if(NOT ${var} AND DEFINED ENV{${var}})
    set(${var} "$ENV{${var}}")
  endif()
  if(${var})
    set(${var} "${${var}}" CACHE PATH "Install prefix of the Windows build from tools/windows")
  endif()
endforeach()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
  SCHETOVIK_WINDOWS_QT SCHETOVIK_WINDOWS_QT_CHARTS SCHETOVIK_WINDOWS_GTEST)

# Libraries and headers only from the MinGW sysroot and our own Windows prefixes, never /usr.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
foreach(dir IN ITEMS "${SCHETOVIK_WINDOWS_QT}" "${SCHETOVIK_WINDOWS_QT_CHARTS}"
    "${SCHETOVIK_WINDOWS_GTEST}")
  if(dir)
    list(APPEND CMAKE_FIND_ROOT_PATH "${dir}")
    list(APPEND CMAKE_PREFIX_PATH "${dir}")
  endif()
endforeach()
# Qt Charts lives in a prefix of its own beside Qt. find_package(Qt6 COMPONENTS Charts) looks for
# a component only beside Qt6Config.cmake and in QT_ADDITIONAL_PACKAGES_PREFIX_PATH, never in
# CMAKE_PREFIX_PATH; Qt6Charts' own dependencies (Qt6Widgets, ...) are then found in Qt's prefix.
if(SCHETOVIK_WINDOWS_QT_CHARTS)
  set(QT_ADDITIONAL_PACKAGES_PREFIX_PATH "${SCHETOVIK_WINDOWS_QT_CHARTS}" CACHE STRING
    "Additional directories where find(Qt6 ...) components are searched")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# BOTH, not ONLY: the Windows Qt loads the host tools' packages (Qt6HostInfo, Qt6CoreTools, ...)
# from QT_HOST_PATH_CMAKE_DIR on the host. The roots above are searched first, so find_package(Qt6)
# still finds the Windows Qt rather than Debian's own.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# moc, rcc and uic run on the build machine: Debian's Qt 6 of the same version. Debian keeps its
# CMake packages in the multiarch folder, where Qt would not look by itself.
set(QT_HOST_PATH /usr CACHE PATH "Host Qt with moc, rcc and uic")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host Qt")

# Without -static the exe imports libgcc_s_seh-1.dll, libstdc++-6.dll and libwinpthread-1.dll,
# none of which a Windows machine has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Tests (ctest, gtest_discover_tests) run the Windows programs under Wine. Debian's wine64 package
# puts its loader in /usr/lib/wine, off PATH; the /usr/bin/wine wrapper of the wine package would
# do too, but it warns about the missing 32-bit Wine on every start.
find_program(SCHETOVIK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SCHETOVIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SCHETOVIK_WINE}")
endif()
