#include "desktop/app/splash_window.h"

#include "desktop/app/fade.h"

#include "core/base/application_title.h"
#include "resources/pictures.h"
#include "tests/support/controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The splash's controls and timers, found by their names as a tester's tool finds them.
struct SplashControls {
  explicit SplashControls(const QObject& window)
      : pictureLabel(FindControl<QLabel>(window, "pictureLabel")),
        closingNoticeLabel(FindControl<QLabel>(window, "closingNoticeLabel")),
        splashTimer(FindControl<QTimer>(window, "splashTimer")),
        blinkTimer(FindControl<QTimer>(window, "blinkTimer")) {}

  QLabel* pictureLabel;
  QLabel* closingNoticeLabel;
  QTimer* splashTimer;
  QTimer* blinkTimer;
};

TEST(SplashWindow, IsBuiltAsDesigned) {
  SplashWindow splash;
  const SplashControls ui(splash);
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(splash.isWindow());
  EXPECT_FALSE(splash.isVisible());
  EXPECT_EQ(splash.size(), QSize(400, 300));
  EXPECT_EQ(splash.minimumSize(), splash.maximumSize());
  const QRect screen = splash.screen()->geometry();
  EXPECT_EQ(splash.geometry().center(), screen.center()) << "centred on the screen";
  EXPECT_EQ(splash.windowTitle(), ApplicationTitleText());
  EXPECT_EQ(splash.alphaValue(), 255);
  EXPECT_DOUBLE_EQ(splash.windowOpacity(), 1.0);
  EXPECT_FALSE(splash.fadeStarted());

  EXPECT_EQ(ui.pictureLabel->geometry(), QRect(0, 0, 400, 300));
  EXPECT_EQ(ui.pictureLabel->mapTo(&splash, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(ui.pictureLabel->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
            QImage(kSplashPicture).convertToFormat(QImage::Format_RGB32));

  EXPECT_EQ(ui.closingNoticeLabel->geometry(), QRect(8, 160, 384, 37));
  EXPECT_EQ(ui.closingNoticeLabel->mapTo(&splash, QPoint(0, 0)), QPoint(8, 160));
  splash.PrepareClosingNotice();  // the start-up's next step, before any fade
  EXPECT_EQ(ui.closingNoticeLabel->text(), QString::fromUtf8("Программа закрывается..."));
  EXPECT_FALSE(ui.closingNoticeLabel->isVisibleTo(&splash));
  EXPECT_EQ(ui.closingNoticeLabel->font().pixelSize(), 32);
  EXPECT_FALSE(ui.closingNoticeLabel->font().bold());
  EXPECT_EQ(ui.closingNoticeLabel->palette().color(ui.closingNoticeLabel->foregroundRole()),
            QColor(Qt::red));
  EXPECT_FALSE(ui.closingNoticeLabel->autoFillBackground());
  EXPECT_LE(
      QFontMetrics(ui.closingNoticeLabel->font()).horizontalAdvance(ui.closingNoticeLabel->text()),
      384)
      << "the whole notice fits its label";

  EXPECT_FALSE(ui.splashTimer->isActive());
  EXPECT_EQ(ui.splashTimer->interval(), 3000);
  EXPECT_EQ(ui.splashTimer->timerType(), Qt::PreciseTimer);
  EXPECT_FALSE(ui.blinkTimer->isActive());
  EXPECT_EQ(ui.blinkTimer->interval(), 500);
  EXPECT_EQ(ui.blinkTimer->timerType(), Qt::PreciseTimer);
}

TEST(SplashWindow, BlinkTimerTogglesTheNotice) {
  SplashWindow splash;
  const SplashControls ui(splash);
  splash.show();
  std::vector<bool> shown;
  for (int i = 0; i < 3; ++i) {
    splash.OnBlinkTimer();
    shown.push_back(ui.closingNoticeLabel->isVisible());
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
}

// A stand-in game window that counts how often it has been shown.
class StandInGameWindow : public QDialog {
 public:
  int shows = 0;

 protected:
  void showEvent(QShowEvent* event) override {
    ++shows;
    QDialog::showEvent(event);
  }
};

// What the splash looked like while the game window was up.
struct DuringGame {
  bool seen = false;
  bool splashVisible = true, noticeVisible = true, splashTimerActive = true,
       blinkTimerActive = true;
  bool modal = true;  // the game window, or any window, modal while the game runs
  int alpha = -1;
};

// Closes the game window, the way the case says, as soon as it is up; records the splash then.
class GameCloser {
 public:
  GameCloser(SplashWindow& splash, StandInGameWindow& game, std::function<void(QDialog&)> close,
             DuringGame& during) {
    timer_.setInterval(5);
    QObject::connect(
        &timer_, &QTimer::timeout, [&splash, &game, close, &during, ui = SplashControls(splash)] {
          if (!game.isVisible()) return;
          if (!during.seen) {
            during.seen = true;
            during.splashVisible = splash.isVisible();
            during.noticeVisible = ui.closingNoticeLabel->isVisible();
            during.splashTimerActive = ui.splashTimer->isActive();
            during.blinkTimerActive = ui.blinkTimer->isActive();
            during.alpha = splash.alphaValue();
            during.modal = game.isModal() || QApplication::activeModalWidget() != nullptr;
          }
          close(game);
        });
    timer_.start();
  }

 private:
  QTimer timer_;
};

struct CloseCase {
  const char* name;
  std::function<void(QDialog&)> close;
};

class SplashRun : public ::testing::TestWithParam<CloseCase> {};

// The whole life of the splash: its first tick runs the game window modally with the splash
// hidden; however the game window is closed, the splash comes back in that same tick with the
// alpha value already 254, fades one unit at a time with a blinking notice, and the program's
// loop ends with code 0 when the alpha value reaches 0, not before.
TEST_P(SplashRun, GameThenFadeThenExitZero) {
  SplashWindow splash;
  const SplashControls ui(splash);
  StandInGameWindow game;
  splash.setGameWindow(&game);
  splash.show();
  DuringGame during;
  GameCloser closer(splash, game, GetParam().close, during);

  // The splash's state right after its first tick, the one three seconds after the timer was
  // enabled; the tick runs inside the program's loop, as it does in the program.
  struct AfterTick {
    bool gameVisible = true, splashVisible = false, fadeStarted = false, noticeVisible = true;
    bool splashTimerActive = false, blinkTimerActive = false;
    int alpha = -1, timer1Interval = 0, timer2Interval = 0;
  } after;
  // Watch the fade: the alpha after each splashTimer tick, the notice after each blinkTimer tick
  // (both connected after the splash's own handlers, so they see the result).
  std::vector<int> alphas;
  std::vector<bool> notice;
  QTimer::singleShot(0, &splash, [&] {
    splash.OnSplashTimer();
    after = {game.isVisible(),           splash.isVisible(),
             splash.fadeStarted(),       ui.closingNoticeLabel->isVisible(),
             ui.splashTimer->isActive(), ui.blinkTimer->isActive(),
             splash.alphaValue(),        ui.splashTimer->interval(),
             ui.blinkTimer->interval()};
    alphas.push_back(splash.alphaValue());
    QObject::connect(ui.splashTimer, &QTimer::timeout,
                     [&] { alphas.push_back(splash.alphaValue()); });
    QObject::connect(ui.blinkTimer, &QTimer::timeout,
                     [&] { notice.push_back(ui.closingNoticeLabel->isVisible()); });
  });

  QTimer::singleShot(30000, &splash, [] { QCoreApplication::exit(1); });  // a guard against a hang
  const int code = QApplication::exec();

  ASSERT_TRUE(during.seen) << "the game window was never shown";
  EXPECT_FALSE(during.splashVisible);
  EXPECT_FALSE(during.noticeVisible);
  EXPECT_FALSE(during.splashTimerActive);
  EXPECT_FALSE(during.blinkTimerActive);
  EXPECT_EQ(during.alpha, 255);
  // A normal window the splash waits for, not a modal dialog: the desktop lists it as a window
  // of its own.
  EXPECT_FALSE(during.modal);

  // Back in the same tick, already one step into the fade.
  EXPECT_FALSE(after.gameVisible);
  EXPECT_TRUE(after.splashVisible);
  EXPECT_TRUE(after.fadeStarted);
  EXPECT_EQ(after.alpha, 254);
  EXPECT_FALSE(after.noticeVisible);
  EXPECT_TRUE(after.splashTimerActive);
  EXPECT_EQ(after.timer1Interval, 5);
  EXPECT_TRUE(after.blinkTimerActive);
  EXPECT_EQ(after.timer2Interval, 500);

  // The loop ended only at the end of the fade.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(splash.alphaValue(), 0);
  EXPECT_EQ(game.shows, 1) << "the game window is shown once per run";
  EXPECT_FALSE(ui.splashTimer->isActive());
  EXPECT_FALSE(ui.blinkTimer->isActive());
  ASSERT_GE(alphas.size(), 2u);
  EXPECT_EQ(alphas.back(), 0);
  for (size_t i = 1; i < alphas.size(); ++i) {
    EXPECT_LT(alphas[i], alphas[i - 1]) << "every tick lowers the alpha value";
  }
  for (size_t i = 0; i + 1 < alphas.size(); ++i) EXPECT_GT(alphas[i], 0) << "ended early";
  ASSERT_FALSE(notice.empty());
  for (size_t i = 0; i < notice.size(); ++i) EXPECT_EQ(notice[i], i % 2 == 0) << "blink " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplashRun,
    ::testing::Values(CloseCase{"ExitCommand", [](QDialog& game) { game.reject(); }},
                      CloseCase{"CloseButton",
                                [](QDialog& game) {
                                  // What the platform delivers when the title bar's close
                                  // button is pressed.
                                  QCloseEvent event;
                                  QCoreApplication::sendEvent(game.windowHandle(), &event);
                                }},
                      CloseCase{"CloseCall", [](QDialog& game) { game.close(); }},
                      CloseCase{"Accepted", [](QDialog& game) { game.accept(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// Once the fade has begun, ticks only lower the alpha value; the game is never shown again.
// With every tick on time (a clock that says no step is overdue), each tick lowers the alpha
// value by exactly one unit, and the program ends after exactly 255 decrements: the one in the
// closing tick and 254 more, not one earlier, not one later.
TEST(SplashWindow, OnTimeTicksEndTheFadeAfterExactly255DecrementsOfOne) {
  SplashWindow splash;
  StandInGameWindow game;
  splash.setGameWindow(&game);
  int terminations = 0;
  splash.setTerminate([&terminations] { ++terminations; });
  std::int64_t now = 0;
  splash.setFadeClock([&now] { return now; });
  DuringGame during;
  GameCloser closer(
      splash, game, [](QDialog& g) { g.reject(); }, during);

  splash.OnSplashTimer();
  ASSERT_EQ(splash.alphaValue(), 254) << "the closing tick's decrement";
  int decrements = 1;
  while (splash.alphaValue() > 0 && decrements < 1000) {
    ASSERT_EQ(terminations, 0) << "ended after " << decrements << " decrements";
    const int before = splash.alphaValue();
    now += SplashFade::kStepMs;
    splash.OnSplashTimer();
    ASSERT_EQ(before - splash.alphaValue(), 1) << "decrement " << decrements + 1;
    ++decrements;
  }
  EXPECT_EQ(decrements, 255);
  EXPECT_EQ(now, SplashFade::kNominalMs);
  EXPECT_EQ(splash.alphaValue(), 0);
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(game.shows, 1);
}

// Late ticks (a clock far ahead) take the overdue steps, so the fade keeps its time; it still
// ends at 0, once.
TEST(SplashWindow, LateTicksCatchUpAndStillEndOnce) {
  SplashWindow splash;
  int terminations = 0;
  splash.setTerminate([&terminations] { ++terminations; });
  std::int64_t now = 0;
  splash.setFadeClock([&now] { return now; });
  splash.OnSplashTimer();  // no game window: the fade starts at once
  now = 50;
  splash.OnSplashTimer();
  EXPECT_EQ(splash.alphaValue(), 244) << "ten steps due 50 ms in";
  now = 100000;
  splash.OnSplashTimer();
  EXPECT_EQ(splash.alphaValue(), 0);
  EXPECT_EQ(terminations, 1);
}

// Without a compositing manager (here: the offscreen platform) the painted content itself fades
// toward the window's background, so the player sees the fade anyway.
TEST(SplashWindow, FadeIsPaintedWhereWindowOpacityIsNotShown) {
  SplashWindow splash;
  splash.setTerminate([] {});
  splash.show();
  // A pixel of the title in the picture.
  const QImage picture = QImage(kSplashPicture).convertToFormat(QImage::Format_RGB32);
  QPoint titlePixel(-1, -1);
  for (int x = 0; x < 400 && titlePixel.x() < 0; ++x) {
    if (picture.pixel(x, 140) == qRgb(255, 0, 128)) titlePixel = QPoint(x, 140);
  }
  ASSERT_GE(titlePixel.x(), 0);
  EXPECT_EQ(splash.grab().toImage().pixel(titlePixel), qRgb(255, 0, 128));

  splash.OnSplashTimer();  // no game window: the fade starts at once
  ASSERT_TRUE(splash.fadesContent());
  while (splash.alphaValue() > 128) splash.OnSplashTimer();
  const QColor background = splash.palette().color(QPalette::Window);
  const QColor faded = splash.grab().toImage().pixelColor(titlePixel);
  // Half way between the deep pink and the background.
  EXPECT_NEAR(faded.green(), background.green() / 2, 8);
  EXPECT_NEAR(faded.blue(), (128 + background.blue()) / 2, 8);
}

TEST(SplashWindow, ClosingItEndsTheProgram) {
  SplashWindow splash;
  const SplashControls ui(splash);
  int terminations = 0;
  splash.setTerminate([&terminations] { ++terminations; });
  splash.show();
  ui.splashTimer->start();
  splash.close();
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(ui.splashTimer->isActive());
}

}  // namespace
