#include "desktop/widgets/window_conventions.h"

#include "platform/window/window_compositing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// Sees the key presses that reach the window, those its children passed on included.
class EscapeBlocker final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Centres its window with the frame at every showing, and again when the frame changes.
class FrameCentring final : public QObject {
 public:
  explicit FrameCentring(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
      if (watcher_ == nullptr && window_.windowHandle() != nullptr) {
        watcher_ = std::make_unique<FrameExtentsWatcher>(*window_.windowHandle(),
                                                         [this] { Centre(); });
      }
      centredFor_.reset();
      Centre();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Centre() {
    // Without a window manager (or before it has told us) there is no frame.
    const QMargins frame = window_.windowHandle() != nullptr
                               ? WindowFrameExtents(*window_.windowHandle()).value_or(QMargins())
                               : QMargins();
    if (centredFor_ == frame) return;
    centredFor_ = frame;
    CentreOnScreen(window_, {.frame = frame});
    // A move is no repaint: it would otherwise wait in the display connection's buffer.
    FlushWindowSystem();
  }

  QWidget& window_;
  std::unique_ptr<FrameExtentsWatcher> watcher_;
  std::optional<QMargins> centredFor_;  // the frame the window was last centred with
};

}  // namespace

void KeepCentredOnScreen(QWidget& window) { new FrameCentring(window); }

void CentreOnScreen(QWidget& window, const Centring& how) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  QSize outer = how.outerSize.value_or(window.size());
  if (how.frame) outer = outer.grownBy(*how.frame);
  const QPoint corner(area.x() + (area.width() - outer.width()) / 2,
                      area.y() + (area.height() - outer.height()) / 2);
  if (how.frame) {
    // The client area's place, frame excluded, so that no guess of the frame enters into it.
    window.setGeometry(QRect(corner + QPoint(how.frame->left(), how.frame->top()), window.size()));
  } else {
    window.move(corner);
  }
}

void IgnoreEscape(QWidget& window) { window.installEventFilter(new EscapeBlocker(&window)); }
