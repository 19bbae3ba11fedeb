#include "desktop/help/author_key_watcher.h"

#include "desktop/help/author_window.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

constexpr int kTickMs = 10;

}  // namespace

AuthorKeyWatcher::AuthorKeyWatcher(const KeyStateQuery& keys, Clock clock)
    : keys_(keys), clock_(std::move(clock)), progress_(clock_ ? clock_() : SequenceTime{}) {}

std::unique_ptr<AuthorKeyWatcher> AuthorKeyWatcher::Create(const KeyStateQuery& keys, Clock clock) {
  std::unique_ptr<AuthorKeyWatcher> watcher(new AuthorKeyWatcher(keys, std::move(clock)));
  watcher->sequenceTimer_ = new QTimer(watcher.get());
  watcher->sequenceTimer_->setObjectName(QStringLiteral("sequenceTimer"));
  watcher->sequenceTimer_->setTimerType(Qt::PreciseTimer);
  watcher->sequenceTimer_->setInterval(kTickMs);
  QObject::connect(watcher->sequenceTimer_, &QTimer::timeout, watcher.get(),
                   &AuthorKeyWatcher::OnSequenceTimer);
  watcher->sequenceTimer_->start();
  // Key presses in any of the program's windows wake a resting poll.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->installEventFilter(watcher.get());
    watcher->wakeOnKey_ = true;
  }
  AuthorKeyWatcher* const self = watcher.get();
  // The window is dropped as soon as it has been closed.
  watcher->openWindow_ = [self] { AuthorWindow::ShowAuthorWindow(self->keys_); };
  return watcher;
}

void AuthorKeyWatcher::OnSequenceTimer() {
  if (!progress_.Tick(keys_, clock_())) {
    // Nothing typed (the arming chord is not held either): until a key goes down, every tick
    // would find the same and change nothing, the time limit included, which only clears what
    // is clear already. The poll rests meanwhile and the first key down wakes it; while a
    // sequence is under way it polls on, so its time limit runs as always.
    if (progress_.StepsTyped() == 0 && wakeOnKey_) {
      sequenceTimer_->stop();
      resting_ = true;
    }
    return;
  }
  // The steps are clear. The window's modal loop runs inside this tick; the timer stays off
  // meanwhile so that typing the sequence again cannot open a second window.
  sequenceTimer_->stop();
  if (openWindow_) openWindow_();
  sequenceTimer_->start();
}

bool AuthorKeyWatcher::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (resting_ && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
    // The key-state tracker notes the key in this same delivery; the tick comes right after
    // it, as a poll that happened to fall just after the key went down, and the polls go on
    // every 10 ms from there.
    resting_ = false;
    sequenceTimer_->start();
    QTimer::singleShot(0, this, &AuthorKeyWatcher::OnSequenceTimer);
  }
  return QObject::eventFilter(watched, event);
}
