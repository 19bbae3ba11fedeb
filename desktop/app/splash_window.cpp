#include "desktop/app/splash_window.h"

#include "core/base/application_title.h"
#include "desktop/widgets/form_font.h"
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

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      Content(new QWidget(this)),
      Image1(new QLabel(Content)),
      Label1(new QLabel(Content)),
      Timer1(new QTimer(this)),
      Timer2(new QTimer(this)),
      terminate_([] { QCoreApplication::exit(0); }) {
  setObjectName(QStringLiteral("Form1"));
  Image1->setObjectName(QStringLiteral("Image1"));
  Label1->setObjectName(QStringLiteral("Label1"));
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer2->setObjectName(QStringLiteral("Timer2"));

  // The caption names the program in the task bar; the window itself has no title bar.
  setWindowTitle(ApplicationTitleText());
  setFixedSize(400, 300);
  QPalette background = palette();  // the button-face colour behind the picture
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);
  Content->setGeometry(0, 0, 400, 300);

  Image1->setGeometry(0, 0, 400, 300);
  Image1->setPixmap(QPixmap(kSplashPicture));

  Label1->setGeometry(8, 160, 384, 37);
  QPalette palette = Label1->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  Label1->setPalette(palette);
  Label1->setAutoFillBackground(false);  // the picture shows through around the letters
  Label1->hide();

  // Precise timers: a coarse one may be 5 % late on every tick.
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer2->setTimerType(Qt::PreciseTimer);
  Timer2->setInterval(kBlinkMs);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

  FormCreate();
}

void TForm1::FormCreate() {
  Timer1->setInterval(kSplashMs);
  fadeStarted_ = false;
  CentreOnScreen(*this);
}

void TForm1::Timer1Timer() {
  if (!fadeStarted_ && (gameWindow_ == nullptr || !gameWindow_->isVisible())) {
    Timer1->stop();
    hide();
    if (gameWindow_ != nullptr) RunUntilClosed(*gameWindow_);
    show();
    startFade();
  }
  fade_.tick(fadeClock_ ? fadeClock_() : fadeTimer_.elapsed());
  showAlpha();
  if (fade_.finished()) {
    Timer1->stop();
    Timer2->stop();
    terminate_();
  }
}

void TForm1::PrepareClosingNotice() {
  if (noticePrepared_) return;
  noticePrepared_ = true;
  Label1->setText(QString::fromUtf8("Программа закрывается..."));
  QFont font = FormFont(32);
  // Where only a wider sans-serif is at hand, narrow it until the whole notice fits the label
  // instead of being cut off.
  for (int stretch = 100; stretch > 50; stretch -= 2) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(Label1->text()) <= Label1->width()) break;
  }
  Label1->setFont(font);
}

void TForm1::Timer2Timer() { Label1->setVisible(!Label1->isVisible()); }

void TForm1::closeEvent(QCloseEvent* event) {
  Timer1->stop();
  Timer2->stop();
  event->accept();
  terminate_();
}

void TForm1::startFade() {
  PrepareClosingNotice();
  // The opacity of the window is what a player sees where a compositing manager runs. Without
  // one (or on Wayland) that opacity is ignored, so the picture and the notice are faded
  // toward the window's background colour instead, and the window disappears at 0.
  windowOpacityShown_ = WindowOpacityIsShown();
  if (!windowOpacityShown_ && contentEffect_ == nullptr) {
    contentEffect_ = new QGraphicsOpacityEffect(Content);
    Content->setGraphicsEffect(contentEffect_);
  }
  Timer1->start(SplashFade::kStepMs);
  Timer2->start();
  fadeStarted_ = true;
  fadeTimer_.start();
}

void TForm1::showAlpha() {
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
