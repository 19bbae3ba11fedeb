// Test runner: one QApplication for the whole test binary, on the offscreen platform unless the
// environment names another (the end-to-end tests run under Xvfb instead).
#include <QApplication>

#include <gtest/gtest.h>

#include "tests/support/test_exit.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return EndTestProgram(RUN_ALL_TESTS());
}
