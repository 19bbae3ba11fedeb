#include "desktop/app/startup.h"

#include "core/base/random_generator.h"
#include "desktop/app/application.h"
#include "platform/system/error_mode.h"

void ApplyStartupEffects(SchetovikApplication& app) {
  app.setHintHidePause(SchetovikApplication::kHintHidePauseMs);
  ProgramGenerator();  // the first call makes the generator and seeds it from the clock
  SetCriticalErrorMode();
}
