# Precompiled headers, one set per layer. Most targets here have one to five sources, and every
# test source parses GoogleTest and Qt's headers anew; a header compiled once per layer and reused
# by all of its targets saves that. Each set holds only headers that its layer may include (the
# table of tests/structure/layering_test.cpp): the widget-free layers and their tests never see Qt
# Gui or Widgets, so core_tests_link_no_gui still tells if a core library pulled them in.
#
#   schetovik_precompiled_headers(<target> <layer>)
#
# layers: system (the standard library only), core (and Qt Core), widgets (and Qt Gui, Widgets),
# core_tests (core and GoogleTest), widget_tests (widgets, GoogleTest and Qt Test).
#
# Each layer's header is compiled once, by an object library of its own (schetovik_pch_<layer>)
# that links what the layer's code links, so that it has the same flags and definitions (Qt makes
# all of its users position-independent), and the layer's targets reuse it. A target whose flags
# differ from its layer's would make GCC ignore the header and parse the sources in full:
# -Winvalid-pch says so in the build's output. SCHETOVIK_PCH=OFF builds without them.
option(SCHETOVIK_PCH "Precompiled headers per layer" ON)

set(SCHETOVIK_PCH_system <algorithm> <cstdint> <functional> <memory> <optional> <string>
  <string_view> <utility> <vector>)
set(SCHETOVIK_PCH_core ${SCHETOVIK_PCH_system} <QByteArray> <QDate> <QDateTime> <QString>)
set(SCHETOVIK_PCH_widgets ${SCHETOVIK_PCH_core} <QColor> <QCoreApplication> <QDialog> <QEvent>
  <QFontMetrics> <QKeyEvent> <QLabel> <QLineEdit> <QPixmap> <QPushButton> <QTimer> <QWidget>)
set(SCHETOVIK_PCH_core_tests ${SCHETOVIK_PCH_core} <gmock/gmock.h> <gtest/gtest.h>)
set(SCHETOVIK_PCH_widget_tests ${SCHETOVIK_PCH_widgets} <gmock/gmock.h> <gtest/gtest.h>
  <QApplication> <QMessageBox> <QTest>)

# The tests' layers compile as the tests' code does (SCHETOVIK_TEST_CODE_OPTIONS): GCC uses a
# header only where the optimisation level matches.
set(SCHETOVIK_PCH_OPTIONS_core_tests ${SCHETOVIK_TEST_CODE_OPTIONS})
set(SCHETOVIK_PCH_OPTIONS_widget_tests ${SCHETOVIK_TEST_CODE_OPTIONS})

# What a layer's code links, for the flags and definitions its header is compiled with.
set(SCHETOVIK_PCH_LIBS_system "")
set(SCHETOVIK_PCH_LIBS_core Qt6::Core)
set(SCHETOVIK_PCH_LIBS_widgets Qt6::Widgets)
set(SCHETOVIK_PCH_LIBS_core_tests Qt6::Core GTest::gtest GTest::gmock)
set(SCHETOVIK_PCH_LIBS_widget_tests Qt6::Widgets schetovik_qt_test GTest::gtest GTest::gmock)

if(SCHETOVIK_PCH)
  # GCC says when it cannot use a precompiled header (instead of silently parsing it all).
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>)
  # Clang writes the time into its precompiled headers, which ccache would otherwise not trust.
  add_compile_options("$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

function(schetovik_precompiled_headers target layer)
  if(NOT SCHETOVIK_PCH)
    return()
  endif()
  if(NOT DEFINED SCHETOVIK_PCH_${layer})
    message(FATAL_ERROR "no precompiled headers for the layer '${layer}'")
  endif()
  set(owner schetovik_pch_${layer})
  if(NOT TARGET ${owner})
    # An object library with one empty source: it compiles the header and nothing else.
    set(source ${CMAKE_BINARY_DIR}/pch/${layer}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// The object that compiles the layer's precompiled header.\n")
    endif()
    add_library(${owner} OBJECT ${source})
    set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
    if(SCHETOVIK_PCH_LIBS_${layer})
      target_link_libraries(${owner} PRIVATE ${SCHETOVIK_PCH_LIBS_${layer}})
    endif()
    # Every layer builds on platform/system, whose definitions (Windows' UNICODE and the like)
    # reach all of its code. Taken as definitions, not linked: that library reuses a header too.
    target_compile_definitions(${owner} PRIVATE
      $<TARGET_PROPERTY:schetovik_platform_system,INTERFACE_COMPILE_DEFINITIONS>)
    if(SCHETOVIK_PCH_OPTIONS_${layer})
      target_compile_options(${owner} PRIVATE ${SCHETOVIK_PCH_OPTIONS_${layer}})
    endif()
    target_precompile_headers(${owner} PRIVATE ${SCHETOVIK_PCH_${layer}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()
