#include "app/startup.h"

#include "app/application.h"
#include "platform/error_mode.h"
#include "toolkit/random_generator.h"

void ApplyStartupEffects(SchetovikApplication& app) {
  app.setHintHidePause(SchetovikApplication::kHintHidePauseMs);
  ProgramGenerator();  // the first call makes the generator and seeds it from the clock
  SetCriticalErrorMode();
}
