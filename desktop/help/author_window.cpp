#include "desktop/help/author_window.h"

#include "desktop/widgets/interface_text.h"
#include "desktop/widgets/window_conventions.h"
#include "platform/window/window_compositing.h"
#include "resources/pictures.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kTickMs = 10;
constexpr int kTextMargin = 8;

// Calls back whenever the window is shown, moved or resized: the moments at which a window
// manager's frame becomes known.
class FrameWatcher final : public QObject {
 public:
  FrameWatcher(QObject* parent, std::function<void()> onChange)
      : QObject(parent), onChange_(std::move(onChange)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
      QTimer::singleShot(0, this, onChange_);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onChange_;
};

}  // namespace

QString AuthorName() { return UiText(u8"Мастер Кубик"); }

QString AuthorBiography() {
  return QStringLiteral(
      "Мастер Кубик — придуманный автор этой игры, живущий в её коде.\n\n"
      "Он с детства считал всё, что попадалось на глаза: ступеньки, вагоны, облака и, "
      "конечно, кубики. Со временем счёт стал для него игрой, а игра — этой программой.\n\n"
      "Говорят, он ни разу не ошибся больше чем на 1, и то лишь когда моргнул.");
}

AuthorWindow::AuthorWindow(const KeyStateQuery& keys, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      keys_(keys) {
  portrait_ = new QLabel(this);
  portrait_->setObjectName(QStringLiteral("portrait"));
  bioText_ = new QLabel(this);
  bioText_->setObjectName(QStringLiteral("bioText"));
  closeButton_ = new QPushButton(this);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeTimer_ = new QTimer(this);
  closeTimer_->setObjectName(QStringLiteral("closeTimer"));
  closeTimer_->setTimerType(Qt::PreciseTimer);

  const QPixmap picture(kPortraitPicture);
  // The portrait's size fixes the window's height; without the picture the place stays blank.
  const QSize portraitSize =
      picture.isNull() ? QSize(kPortraitWidth, kPortraitHeight) : picture.size();
  portrait_->setPixmap(picture);
  portrait_->resize(portraitSize);

  setWindowTitle(AuthorName());

  connect(closeButton_, &QPushButton::clicked, this, &AuthorWindow::Dismiss);
  closeButton_->resize(kButtonWidth, kButtonHeight);
  closeButton_->setText(UiText(u8"Исчезни!"));

  bioText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  bioText_->setWordWrap(true);
  bioText_->setTextFormat(Qt::PlainText);
  bioText_->setText(AuthorBiography());

  // No frame is known before the window is shown (and none exists without a window manager),
  // so the client area starts at the whole outer width.
  LayOut(kOuterWidth);
  CentreOnScreen(*this, {.outerSize = QSize(kOuterWidth, portraitSize.height())});

  // Plain Esc does nothing: the window goes away by its button, its close box or Shift+Esc.
  IgnoreEscape(*this);
  installEventFilter(new FrameWatcher(this, [this] { FitOuterWidth(); }));

  connect(closeTimer_, &QTimer::timeout, this, &AuthorWindow::OnCloseTimer);
  closeTimer_->setInterval(kTickMs);
  closeTimer_->start();
}

std::unique_ptr<AuthorWindow> AuthorWindow::ShowAuthorWindow(const KeyStateQuery& keys) {
  auto window = std::make_unique<AuthorWindow>(keys);
  window->exec();
  return window;
}

void AuthorWindow::LayOut(int clientWidth) {
  const int clientHeight = portrait_->height();
  setFixedSize(clientWidth, clientHeight);
  portrait_->move(clientWidth - portrait_->width(), 0);
  const int portraitLeft = portrait_->x();
  closeButton_->setGeometry(portraitLeft / 2 - closeButton_->width() / 2,
                            clientHeight - closeButton_->height() - kButtonMargin,
                            closeButton_->width(), closeButton_->height());
  bioText_->setGeometry(kTextMargin, kTextMargin, portraitLeft - 2 * kTextMargin,
                        closeButton_->y() - 2 * kTextMargin);
}

void AuthorWindow::FitOuterWidth() {
  if (!isVisible()) return;
  const int frame = frameGeometry().width() - width();
  const int clientWidth = kOuterWidth - frame;
  if (clientWidth == width() || clientWidth <= portrait_->width()) return;
  const int shift = (width() - clientWidth) / 2;
  LayOut(clientWidth);
  move(x() + shift, y());
  // The move needs no repaint of its own; send it now rather than with the next one.
  FlushWindowSystem();
}

void AuthorWindow::OnCloseTimer() {
  if (keys_.isShiftHeld() && keys_.isKeyHeld(PhysicalKey::kEscape)) Dismiss();
}

void AuthorWindow::Dismiss() { close(); }
