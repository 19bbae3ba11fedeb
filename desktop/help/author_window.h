// The hidden author window with its portrait, built and shown each time its key sequence has
// been typed (AuthorKeyWatcher), and destroyed once it is closed.
#pragma once

#include "desktop/help/author_key_sequence.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

// The window's caption and its text beside the portrait.
QString AuthorName();
QString AuthorBiography();

class AuthorWindow final : public QDialog {
 public:
  static constexpr int kOuterWidth = 400;  // frame included
  static constexpr int kButtonWidth = 100, kButtonHeight = 25, kButtonMargin = 10;
  static constexpr int kPortraitWidth = 205, kPortraitHeight = 256;

  // The window built, centred and left unshown, its close keys watched from now on.
  explicit AuthorWindow(const KeyStateQuery& keys, QWidget* parent = nullptr);

  // Builds the author window, shows it modally and returns once it has been closed. Dropping
  // the instance destroys the window.
  static std::unique_ptr<AuthorWindow> ShowAuthorWindow(const KeyStateQuery& keys);

  // Shift+Esc closes the window.
  void OnCloseTimer();
  void Dismiss();

 private:
  // Places the portrait at the right edge and the button and the text to its left.
  void LayOut(int clientWidth);
  // Under a window manager the frame is known only once the window is shown; the outer width
  // then has to be made 400 again.
  void FitOuterWidth();

  const KeyStateQuery& keys_;

  // The controls and the timer, each named for its member (without the underscore).
  QLabel* portrait_ = nullptr;
  QLabel* bioText_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QTimer* closeTimer_ = nullptr;
};
