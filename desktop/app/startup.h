// The process-wide settings made before any window exists.
#pragma once

class SchetovikApplication;

// In this order: hints stay up for SchetovikApplication::kHintHidePauseMs, the program's
// random generator is made and seeded from the clock, and the system is told not to show
// critical-error boxes. (The author-window watcher comes next; main creates it.)
void ApplyStartupEffects(SchetovikApplication& app);
