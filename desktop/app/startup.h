// The process-wide settings made before any window exists, and the first window put on the
// display before the others are built.
#pragma once

class QWidget;
class SchetovikApplication;

// The application-wide settings, made right after the application object, in this order: Qt's
// own texts in Russian (its menus and dialogs speak Russian with the game's windows), the window
// icon, the toolkit's default font (which the windows built at run time and the message boxes
// use), then the start-up effects below. The program and the tests of its shell start alike.
void ConfigureApplication(SchetovikApplication& app);

// In this order: hints stay up for SchetovikApplication::kHintHidePauseMs, the program's
// random generator is made and seeded from the clock, and the system is told not to show
// critical-error boxes. (The author-window watcher comes next; main creates it.)
void ApplyStartupEffects(SchetovikApplication& app);

// Shows window and returns once its picture is on the display: mapped, exposed, painted and
// sent. The windows built after it are built while the player already sees it. A display that
// never exposes the window holds the start up for a second at most.
void ShowOnDisplayNow(QWidget& window);
