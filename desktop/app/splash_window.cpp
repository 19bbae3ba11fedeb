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
      contentPanel_(new QWidget(this)),
      pictureLabel_(new QLabel(contentPanel_)),
      closingNoticeLabel_(new QLabel(contentPanel_)),
      splashTimer_(new QTimer(this)),
      blinkTimer_(new QTimer(this)),
      terminate_([] { QCoreApplication::exit(0); }) {
  setObjectName(QStringLiteral("SplashWindow"));
  contentPanel_->setObjectName(QStringLiteral("contentPanel"));
  pictureLabel_->setObjectName(QStringLiteral("pictureLabel"));
  closingNoticeLabel_->setObjectName(QStringLiteral("closingNoticeLabel"));
  splashTimer_->setObjectName(QStringLiteral("splashTimer"));
  blinkTimer_->setObjectName(QStringLiteral("blinkTimer"));

  // The caption names the program in the task bar; the window itself has no title bar.
  setWindowTitle(ApplicationTitleText());
  setFixedSize(400, 300);
  QPalette background = palette();  // the button-face colour behind the picture
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);
  contentPanel_->setGeometry(0, 0, 400, 300);

  pictureLabel_->setGeometry(0, 0, 400, 300);
  pictureLabel_->setPixmap(QPixmap(kSplashPicture));

  closingNoticeLabel_->setGeometry(8, 160, 384, 37);
  QPalette palette = closingNoticeLabel_->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  closingNoticeLabel_->setPalette(palette);
  closingNoticeLabel_->setAutoFillBackground(
      false);  // the picture shows through around the letters
  closingNoticeLabel_->hide();

  // Precise timers: a coarse one may be 5 % late on every tick.
  splashTimer_->setTimerType(Qt::PreciseTimer);
  blinkTimer_->setTimerType(Qt::PreciseTimer);
  blinkTimer_->setInterval(kBlinkMs);
  connect(splashTimer_, &QTimer::timeout, this, &SplashWindow::OnSplashTimer);
  connect(blinkTimer_, &QTimer::timeout, this, &SplashWindow::OnBlinkTimer);

  PrepareSplash();
}

void SplashWindow::StartSplash() { splashTimer_->start(); }

void SplashWindow::PrepareSplash() {
  splashTimer_->setInterval(kSplashMs);
  fadeStarted_ = false;
  CentreOnScreen(*this);
}

void SplashWindow::OnSplashTimer() {
  if (!fadeStarted_ && (gameWindow_ == nullptr || !gameWindow_->isVisible())) {
    splashTimer_->stop();
    hide();
    if (gameWindow_ != nullptr) RunUntilClosed(*gameWindow_);
    if (beforeFade_) beforeFade_();
    show();
    StartFade();
  }
  fade_.tick(fadeClock_ ? fadeClock_() : fadeTimer_.elapsed());
  ShowAlpha();
  if (fade_.finished()) {
    splashTimer_->stop();
    blinkTimer_->stop();
    terminate_();
  }
}

void SplashWindow::PrepareClosingNotice() {
  if (noticePrepared_) return;
  noticePrepared_ = true;
  closingNoticeLabel_->setText(UiText(u8"Программа закрывается..."));
  QFont font = FormFont(32);
  // Where only a wider sans-serif is at hand, narrow it until the whole notice fits the label
  // instead of being cut off.
  for (int stretch = 100; stretch > 50; stretch -= 2) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(closingNoticeLabel_->text()) <=
        closingNoticeLabel_->width())
      break;
  }
  closingNoticeLabel_->setFont(font);
}

void SplashWindow::OnBlinkTimer() {
  closingNoticeLabel_->setVisible(!closingNoticeLabel_->isVisible());
}

void SplashWindow::closeEvent(QCloseEvent* event) {
  splashTimer_->stop();
  blinkTimer_->stop();
  event->accept();
  terminate_();
}

void SplashWindow::StartFade() {
  PrepareClosingNotice();
  // The opacity of the window is what a player sees where a compositing manager runs. Without
  // one (or on Wayland) that opacity is ignored, so the picture and the notice are faded
  // toward the window's background colour instead, and the window disappears at 0.
  windowOpacityShown_ = WindowOpacityIsShown();
  if (!windowOpacityShown_ && contentEffect_ == nullptr) {
    contentEffect_ = new QGraphicsOpacityEffect(contentPanel_);
    contentPanel_->setGraphicsEffect(contentEffect_);
  }
  splashTimer_->start(SplashFade::kStepMs);
  blinkTimer_->start();
  fadeStarted_ = true;
  fadeTimer_.start();
}

void SplashWindow::ShowAlpha() {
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
