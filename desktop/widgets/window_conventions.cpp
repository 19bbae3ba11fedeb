#include "desktop/widgets/window_conventions.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QWidget>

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

}  // namespace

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
