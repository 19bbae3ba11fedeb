// The hidden author window with its portrait, and the watcher that opens it once the key
// sequence has been typed in one of the program's windows.
#pragma once

#include "desktop/help/author_key_sequence.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;

// The window's caption and its text beside the portrait.
QString AuthorName();
QString AuthorBiography();

// One class, two roles: the single watcher made at start-up, which polls the keyboard every
// 10 ms for the whole run, and the short-lived window instance, whose making builds and shows
// the author window.
class AuthorWindow final : public QObject {
 public:
  using Clock = std::function<SequenceTime()>;
  // What completing the sequence does; by default it shows the author window and waits.
  using WindowOpener = std::function<void()>;

  static constexpr int kOuterWidth = 400;  // frame included
  static constexpr int kButtonWidth = 100, kButtonHeight = 25, kButtonMargin = 10;
  static constexpr int kPortraitWidth = 205, kPortraitHeight = 256;

  // The watcher. Its timer starts at once and ticks whenever a message loop runs.
  static std::unique_ptr<AuthorWindow> CreateWatcher(const KeyStateQuery& keys,
                                                     Clock clock = SequenceClock::now);
  // A window instance: builds the author window, shows it modally and returns once it has
  // been closed. Dropping the instance destroys the window.
  static std::unique_ptr<AuthorWindow> ShowAuthorWindow(const KeyStateQuery& keys);
  // The same window built and left unshown, for ShowAuthorWindow and for tests.
  static std::unique_ptr<AuthorWindow> BuildAuthorWindow(const KeyStateQuery& keys);

  ~AuthorWindow() override;
  AuthorWindow(const AuthorWindow&) = delete;
  AuthorWindow& operator=(const AuthorWindow&) = delete;

  // Watcher: one poll of the keyboard.
  void OnSequenceTimer();
  // Window: Shift+Esc closes the window.
  void OnCloseTimer();
  void Dismiss();

  void SetWindowOpener(WindowOpener opener) { openWindow_ = std::move(opener); }
  // Watcher: true while nothing is typed and no key has gone down since: the poll rests, and
  // the next key press starts it again. Listening means polling or resting.
  bool Resting() const { return resting_; }
  bool Listening() const { return resting_ || (sequenceTimer_ && sequenceTimer_->isActive()); }
  const AuthorKeyProgress& Progress() const { return progress_; }

  QDialog* AuthorDialog() const { return authorDialog_; }
  QLabel* Portrait() const { return portrait_; }
  QPushButton* CloseButton() const { return closeButton_; }
  QLabel* BioText() const { return bioText_; }
  QTimer* SequenceTimer() const { return sequenceTimer_; }
  QTimer* CloseTimer() const { return closeTimer_; }

 protected:
  // Watcher: a key press anywhere in the program wakes a resting poll.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AuthorWindow(const KeyStateQuery& keys, Clock clock);
  // Places the portrait at the right edge and the button and the text to its left.
  void LayOut(int clientWidth);
  // Under a window manager the frame is known only once the window is shown; the outer width
  // then has to be made 400 again.
  void FitOuterWidth();

  const KeyStateQuery& keys_;
  Clock clock_;
  AuthorKeyProgress progress_;
  WindowOpener openWindow_;

  QDialog* authorDialog_ = nullptr;  // owned: deleted by the destructor with its controls
  QLabel* portrait_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QLabel* bioText_ = nullptr;
  QTimer* sequenceTimer_ = nullptr;  // children of this object
  QTimer* closeTimer_ = nullptr;
  bool wakeOnKey_ = false;  // the watcher hears key presses, so its poll may rest
  bool resting_ = false;
};
