// The hidden author window with its portrait, built and shown each time its key sequence has
// been typed (AuthorKeyWatcher), and destroyed once it is closed.
#pragma once

#include "desktop/help/author_key_sequence.h"

#include <QObject>
#include <QString>
#include <memory>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;

// The window's caption and its text beside the portrait.
QString AuthorName();
QString AuthorBiography();

class AuthorWindow final : public QObject {
 public:
  static constexpr int kOuterWidth = 400;  // frame included
  static constexpr int kButtonWidth = 100, kButtonHeight = 25, kButtonMargin = 10;
  static constexpr int kPortraitWidth = 205, kPortraitHeight = 256;

  // Builds the author window, shows it modally and returns once it has been closed. Dropping
  // the instance destroys the window.
  static std::unique_ptr<AuthorWindow> ShowAuthorWindow(const KeyStateQuery& keys);
  // The same window built and left unshown, for ShowAuthorWindow and for tests.
  static std::unique_ptr<AuthorWindow> BuildAuthorWindow(const KeyStateQuery& keys);

  ~AuthorWindow() override;
  AuthorWindow(const AuthorWindow&) = delete;
  AuthorWindow& operator=(const AuthorWindow&) = delete;

  // Shift+Esc closes the window.
  void OnCloseTimer();
  void Dismiss();

  QDialog* AuthorDialog() const { return authorDialog_; }
  QLabel* Portrait() const { return portrait_; }
  QPushButton* CloseButton() const { return closeButton_; }
  QLabel* BioText() const { return bioText_; }
  QTimer* CloseTimer() const { return closeTimer_; }

 private:
  explicit AuthorWindow(const KeyStateQuery& keys);
  // Places the portrait at the right edge and the button and the text to its left.
  void LayOut(int clientWidth);
  // Under a window manager the frame is known only once the window is shown; the outer width
  // then has to be made 400 again.
  void FitOuterWidth();

  const KeyStateQuery& keys_;

  QDialog* authorDialog_ = nullptr;  // owned: deleted by the destructor with its controls
  QLabel* portrait_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QLabel* bioText_ = nullptr;
  QTimer* closeTimer_ = nullptr;  // a child of this object
};
