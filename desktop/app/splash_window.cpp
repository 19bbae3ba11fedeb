#include "desktop/app/splash_window.h"

#include "core/base/application_title.h"
#include "desktop/widgets/form_font.h"
#include "desktop/widgets/interface_text.h"
#include "desktop/widgets/window_conventions.h"
#include "platform/window/window_compositing.h"
#include "resources/pictures.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace {

// Platforms whose Qt plugin sets a window's opacity; the others only print a warning per call.
bool PlatformSetsWindowOpacity() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
         platform == QLatin1String("cocoa");
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      contentPanel(new QWidget(this)),
      pictureLabel(new QLabel(contentPanel)),
      closingNoticeLabel(new QLabel(contentPanel)),
      splashTimer(new QTimer(this)),
      blinkTimer(new QTimer(this)),
      terminate_([] { QCoreApplication::exit(0); }) {
  setObjectName(QStringLiteral("SplashWindow"));
  pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
  closingNoticeLabel->setObjectName(QStringLiteral("closingNoticeLabel"));
  splashTimer->setObjectName(QStringLiteral("splashTimer"));
  blinkTimer->setObjectName(QStringLiteral("blinkTimer"));

  // The caption names the program in the task bar; the window itself has no title bar.
  setWindowTitle(ApplicationTitleText());
  setFixedSize(400, 300);
  QPalette background = palette();  // the button-face colour behind the picture
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);
  contentPanel->setGeometry(0, 0, 400, 300);

  pictureLabel->setGeometry(0, 0, 400, 300);
  pictureLabel->setPixmap(QPixmap(kSplashPicture));

  closingNoticeLabel->setGeometry(8, 160, 384, 37);
  QPalette palette = closingNoticeLabel->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  closingNoticeLabel->setPalette(palette);
  closingNoticeLabel->setAutoFillBackground(false);  // the picture shows through around the letters
  closingNoticeLabel->hide();

  // Precise timers: a coarse one may be 5 % late on every tick.
  splashTimer->setTimerType(Qt::PreciseTimer);
  blinkTimer->setTimerType(Qt::PreciseTimer);
  blinkTimer->setInterval(kBlinkMs);
  connect(splashTimer, &QTimer::timeout, this, &SplashWindow::OnSplashTimer);
  connect(blinkTimer, &QTimer::timeout, this, &SplashWindow::OnBlinkTimer);

  PrepareSplash();
}

void SplashWindow::PrepareSplash() {
  splashTimer->setInterval(kSplashMs);
  fadeStarted_ = false;
  CentreOnScreen(*this);
}

void SplashWindow::OnSplashTimer() {
  if (!fadeStarted_ && (gameWindow_ == nullptr || !gameWindow_->isVisible())) {
    splashTimer->stop();
    hide();
    if (gameWindow_ != nullptr) RunUntilClosed(*gameWindow_);
    if (beforeFade_) beforeFade_();
    show();
    startFade();
  }
  fade_.tick(fadeClock_ ? fadeClock_() : fadeTimer_.elapsed());
  showAlpha();
  if (fade_.finished()) {
    splashTimer->stop();
    blinkTimer->stop();
    terminate_();
  }
}

void SplashWindow::PrepareClosingNotice() {
  if (noticePrepared_) return;
  noticePrepared_ = true;
  closingNoticeLabel->setText(UiText(u8"Программа закрывается..."));
  QFont font = FormFont(32);
  // Where only a wider sans-serif is at hand, narrow it until the whole notice fits the label
  // instead of being cut off.
  for (int stretch = 100; stretch > 50; stretch -= 2) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(closingNoticeLabel->text()) <=
        closingNoticeLabel->width())
      break;
  }
  closingNoticeLabel->setFont(font);
}

void SplashWindow::OnBlinkTimer() {
  closingNoticeLabel->setVisible(!closingNoticeLabel->isVisible());
}

void SplashWindow::closeEvent(QCloseEvent* event) {
  splashTimer->stop();
  blinkTimer->stop();
  event->accept();
  terminate_();
}

void SplashWindow::startFade() {
  PrepareClosingNotice();
  // The opacity of the window is what a player sees where a compositing manager runs. Without
  // one (or on Wayland) that opacity is ignored, so the picture and the notice are faded
  // toward the window's background colour instead, and the window disappears at 0.
  windowOpacityShown_ = WindowOpacityIsShown();
  if (!windowOpacityShown_ && contentEffect_ == nullptr) {
    contentEffect_ = new QGraphicsOpacityEffect(contentPanel);
    contentPanel->setGraphicsEffect(contentEffect_);
  }
  splashTimer->start(SplashFade::kStepMs);
  blinkTimer->start();
  fadeStarted_ = true;
  fadeTimer_.start();
}

void SplashWindow::showAlpha() {
  const qreal opacity = fade_.alpha() / qreal(SplashFade::kOpaque);
  if (PlatformSetsWindowOpacity()) {
    setWindowOpacity(opacity);
    // The opacity is a window property, not a repaint: without this it would wait in the
    // connection's buffer until the notice's next blink, and the fade would jump every 500 ms.
    FlushWindowSystem();
  }
  if (contentEffect_ != nullptr) contentEffect_->setOpacity(opacity);
}

void RunUntilClosed(QDialog& window) {
  // A local loop instead of exec(): exec() would make the window application-modal, which
  // the desktop shows as a dialog (no task bar entry) with a transient-for. The window keeps
  // the flags it was made with.
  QEventLoop loop;
  QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
  window.show();
  if (window.isVisible()) loop.exec(QEventLoop::DialogExec);
}
