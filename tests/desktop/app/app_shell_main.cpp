// Test runner for the application shell: the program's own application object instead of a plain
// QApplication, set up as main does, on the offscreen platform unless the environment names
// another.
#include "core/base/application_title.h"
#include "desktop/app/application.h"
#include "desktop/app/startup.h"

#include <gtest/gtest.h>

#include "tests/support/test_exit.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  SchetovikApplication app(argc, argv);
  ConfigureApplication(app);
  app.setTitle(ApplicationTitleText());
  ::testing::InitGoogleTest(&argc, argv);
  return EndTestProgram(RUN_ALL_TESTS());
}
