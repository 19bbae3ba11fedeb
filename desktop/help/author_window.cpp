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

AuthorWindow::AuthorWindow(const KeyStateQuery& keys) : keys_(keys) {}

std::unique_ptr<AuthorWindow> AuthorWindow::BuildAuthorWindow(const KeyStateQuery& keys) {
  std::unique_ptr<AuthorWindow> window(new AuthorWindow(keys));
  AuthorWindow& self = *window;

  self.authorDialog_ =
      new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  self.portrait_ = new QLabel(self.authorDialog_);
  self.bioText_ = new QLabel(self.authorDialog_);
  self.closeButton_ = new QPushButton(self.authorDialog_);
  self.closeTimer_ = new QTimer(window.get());
  self.closeTimer_->setTimerType(Qt::PreciseTimer);

  const QPixmap picture(kPortraitPicture);
  // The portrait's size fixes the window's height; without the picture the place stays blank.
  const QSize portraitSize =
      picture.isNull() ? QSize(kPortraitWidth, kPortraitHeight) : picture.size();
  self.portrait_->setPixmap(picture);
  self.portrait_->resize(portraitSize);

  self.authorDialog_->setWindowTitle(AuthorName());

  QObject::connect(self.closeButton_, &QPushButton::clicked, window.get(), &AuthorWindow::Dismiss);
  self.closeButton_->resize(kButtonWidth, kButtonHeight);
  self.closeButton_->setText(UiText(u8"Исчезни!"));

  self.bioText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  self.bioText_->setWordWrap(true);
  self.bioText_->setTextFormat(Qt::PlainText);
  self.bioText_->setText(AuthorBiography());

  // No frame is known before the window is shown (and none exists without a window manager),
  // so the client area starts at the whole outer width.
  self.LayOut(kOuterWidth);
  CentreOnScreen(*self.authorDialog_, {.outerSize = QSize(kOuterWidth, portraitSize.height())});

  // Plain Esc does nothing: the window goes away by its button, its close box or Shift+Esc.
  IgnoreEscape(*self.authorDialog_);
  self.authorDialog_->installEventFilter(
      new FrameWatcher(self.authorDialog_, [&self] { self.FitOuterWidth(); }));

  QObject::connect(self.closeTimer_, &QTimer::timeout, window.get(), &AuthorWindow::OnCloseTimer);
  self.closeTimer_->setInterval(kTickMs);
  self.closeTimer_->start();
  return window;
}

std::unique_ptr<AuthorWindow> AuthorWindow::ShowAuthorWindow(const KeyStateQuery& keys) {
  std::unique_ptr<AuthorWindow> window = BuildAuthorWindow(keys);
  window->authorDialog_->exec();
  return window;
}

void AuthorWindow::LayOut(int clientWidth) {
  const int clientHeight = portrait_->height();
  authorDialog_->setFixedSize(clientWidth, clientHeight);
  portrait_->move(clientWidth - portrait_->width(), 0);
  const int portraitLeft = portrait_->x();
  closeButton_->setGeometry(portraitLeft / 2 - closeButton_->width() / 2,
                            clientHeight - closeButton_->height() - kButtonMargin,
                            closeButton_->width(), closeButton_->height());
  bioText_->setGeometry(kTextMargin, kTextMargin, portraitLeft - 2 * kTextMargin,
                        closeButton_->y() - 2 * kTextMargin);
}

void AuthorWindow::FitOuterWidth() {
  if (authorDialog_ == nullptr || !authorDialog_->isVisible()) return;
  const int frame = authorDialog_->frameGeometry().width() - authorDialog_->width();
  const int clientWidth = kOuterWidth - frame;
  if (clientWidth == authorDialog_->width() || clientWidth <= portrait_->width()) return;
  const int shift = (authorDialog_->width() - clientWidth) / 2;
  LayOut(clientWidth);
  authorDialog_->move(authorDialog_->x() + shift, authorDialog_->y());
  // The move needs no repaint of its own; send it now rather than with the next one.
  FlushWindowSystem();
}

void AuthorWindow::OnCloseTimer() {
  if (keys_.IsShiftHeld() && keys_.IsKeyHeld(PhysicalKey::Escape)) Dismiss();
}

void AuthorWindow::Dismiss() {
  if (authorDialog_ != nullptr) authorDialog_->close();
}

AuthorWindow::~AuthorWindow() {
  delete authorDialog_;  // with the portrait, the text and the button
  authorDialog_ = nullptr;
  delete closeTimer_;
  closeTimer_ = nullptr;
}
