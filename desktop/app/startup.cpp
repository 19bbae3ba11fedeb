#include "desktop/app/startup.h"

#include "core/base/random_generator.h"
#include "desktop/app/application.h"
#include "desktop/widgets/form_font.h"
#include "platform/system/error_mode.h"
#include "platform/window/window_compositing.h"
#include "resources/pictures.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Ends a local event loop at the window's first expose, after Qt has painted it for that expose.
class ExposeWatcher final : public QObject {
 public:
  ExposeWatcher(QWindow& window, QEventLoop& loop) : loop_(loop) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) QTimer::singleShot(0, &loop_, &QEventLoop::quit);
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

void ConfigureApplication(SchetovikApplication& app) {
  InstallQtTranslation(app);
  app.setWindowIcon(QIcon(kIconPicture));
  QApplication::setFont(FormFont(11));
  ApplyStartupEffects(app);
}

void ApplyStartupEffects(SchetovikApplication& app) {
  app.setHintHidePause(SchetovikApplication::kHintHidePauseMs);
  ProgramGenerator();  // the first call makes the generator and seeds it from the clock
  SetCriticalErrorMode();
}

void ShowOnDisplayNow(QWidget& window) {
  window.show();
  QWindow* handle = window.windowHandle();
  if (handle != nullptr && !handle->isExposed()) {
    QEventLoop loop;
    ExposeWatcher watcher(*handle, loop);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    // Nothing the player types can reach a window before it is on the display.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // Qt paints a widget's window as it handles the expose; the picture only waits in the
  // display connection's buffer then.
  FlushWindowSystem();
}
