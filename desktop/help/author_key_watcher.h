// The watcher that opens the hidden author window once its key sequence has been typed in one of
// the program's windows: one for the whole run, made at start-up.
#pragma once

#include "desktop/help/author_key_sequence.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class AuthorKeyWatcher final : public QObject {
 public:
  using Clock = std::function<SequenceTime()>;
  // What completing the sequence does; by default it shows the author window and waits.
  using WindowOpener = std::function<void()>;

  // Its timer polls the keyboard every 10 ms and starts at once; it ticks whenever a message
  // loop runs.
  static std::unique_ptr<AuthorKeyWatcher> Create(const KeyStateQuery& keys,
                                                  Clock clock = SequenceClock::now);
  AuthorKeyWatcher(const AuthorKeyWatcher&) = delete;
  AuthorKeyWatcher& operator=(const AuthorKeyWatcher&) = delete;

  // One poll of the keyboard.
  void OnSequenceTimer();

  void setWindowOpener(WindowOpener opener) { openWindow_ = std::move(opener); }
  // True while nothing is typed and no key has gone down since: the poll rests, and the next key
  // press starts it again. Listening means polling or resting.
  bool isResting() const { return resting_; }
  bool isListening() const { return resting_ || sequenceTimer_->isActive(); }
  const AuthorKeyProgress& progress() const { return progress_; }

 protected:
  // A key press anywhere in the program wakes a resting poll.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AuthorKeyWatcher(const KeyStateQuery& keys, Clock clock);

  const KeyStateQuery& keys_;
  Clock clock_;
  AuthorKeyProgress progress_;
  WindowOpener openWindow_;
  QTimer* sequenceTimer_ = nullptr;  // a child of this object, named "sequenceTimer"
  bool wakeOnKey_ = false;           // the watcher hears key presses, so its poll may rest
  bool resting_ = false;
};
