// The splash window: three seconds of splash, the game window run modally, then a
// fade-out with a blinking closing notice that ends the program.
#pragma once

#include "desktop/app/fade.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QDialog;
class QGraphicsOpacityEffect;
class QLabel;
class QTimer;

// Shows the window and waits, in a local event loop, until it has been closed (by its close box,
// by the window manager or by its own commands). The window stays a normal top-level window
// with the flags it was made with; dialogs opened over it are modal as usual.
void RunUntilClosed(QDialog& window);

class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSplashMs = 3000;
  static constexpr int kBlinkMs = 500;

  // Builds the window hidden, opaque and centred, with both timers stopped (PrepareSplash).
  explicit SplashWindow(QWidget* parent = nullptr);

  // The window that the first tick of splashTimer shows and waits for (RunUntilClosed). Not owned;
  // it must outlive the splash's first tick. Without one the fade starts at once.
  void setGameWindow(QDialog* gameWindow) { gameWindow_ = gameWindow; }
  QDialog* gameWindow() const { return gameWindow_; }

  // What ends the program when the alpha value reaches 0; QCoreApplication::exit(0) unless
  // replaced (a test or a benchmark that runs several fades in one process).
  void setTerminate(std::function<void()> terminate) { terminate_ = std::move(terminate); }
  // What runs when the game window has closed, before the splash comes back for the closing
  // fade: the place to tell the player what could not be saved.
  void setBeforeFade(std::function<void()> beforeFade) { beforeFade_ = std::move(beforeFade); }
  // Milliseconds since the fade began, as the fade's ticks read them; a real clock unless
  // replaced (a test that must know how many steps each tick takes).
  void setFadeClock(std::function<std::int64_t()> elapsedMs) { fadeClock_ = std::move(elapsedMs); }

  // Set once the game window has closed and the fade has begun; never cleared.
  bool fadeStarted() const { return fadeStarted_; }
  // 255 (opaque) at creation, down to 0 (fully transparent) at the end of the fade.
  int alphaValue() const { return fade_.alpha(); }
  // True while the fade lowers the painted content instead of the window's own opacity,
  // because the desktop would not show the latter (no compositing manager, Wayland).
  bool fadesContent() const { return contentEffect_ != nullptr; }

  // Gives the closing notice its text and font, the font narrowed where only a wide sans-serif
  // is at hand until the notice fits its label. Text loads the fonts, which costs more than
  // the rest of the splash: main calls this once the splash is on the display, and the fade
  // does at the latest. Does nothing the second time.
  void PrepareClosingNotice();

  // Starts the three seconds of the splash; their end runs the game window (OnSplashTimer).
  void StartSplash();

 public Q_SLOTS:
  // First tick: hide, run the game window modally, come back and start the fade. Every tick,
  // that one included: lower the alpha value; at 0 end the program.
  void OnSplashTimer();
  // Shows or hides the closing notice.
  void OnBlinkTimer();

 protected:
  // Closing the main window (Alt+F4 from a window manager) ends the program, as it always has.
  void closeEvent(QCloseEvent* event) override;

 private:
  void PrepareSplash();

  void StartFade();
  void ShowAlpha();

  // The controls and timers, each named for its member (without the underscore). The content
  // panel holds the picture and the notice and is faded as a whole where the window's own
  // opacity would not show.
  QWidget* const contentPanel_;
  QLabel* const pictureLabel_;  // the splash picture, filling the client area
  QLabel* const closingNoticeLabel_;  // "Программа закрывается...", hidden until the fade
  QTimer* const splashTimer_;  // 3000 ms to the game, then 5 ms per fade step
  QTimer* const blinkTimer_;   // 500 ms blink of the closing notice during the fade

  QDialog* gameWindow_ = nullptr;
  std::function<void()> terminate_;
  std::function<void()> beforeFade_;
  bool fadeStarted_ = false;
  bool noticePrepared_ = false;
  SplashFade fade_;
  QElapsedTimer fadeTimer_;
  std::function<std::int64_t()> fadeClock_;
  QGraphicsOpacityEffect* contentEffect_ = nullptr;
  bool windowOpacityShown_ = false;
};
