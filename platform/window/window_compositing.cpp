#include "platform/window/window_compositing.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#if defined(SCHETOVIK_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

#if defined(SCHETOVIK_HAVE_XCB)
xcb_connection_t* X11Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The atom of a name, XCB_ATOM_NONE when onlyIfExists and nobody has interned it yet.
xcb_atom_t Atom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                            static_cast<uint16_t>(name.size()), name.constData()),
                            nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}
#endif

}  // namespace

bool WindowOpacityIsShown() {
#if defined(Q_OS_WIN)
  // Every top-level window can be layered, and the desktop window manager (always on since
  // Windows 8) draws it with its opacity.
  return QGuiApplication::platformName() == QLatin1String("windows");
#elif defined(SCHETOVIK_HAVE_XCB)
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;
  // The EWMH way to find a compositing manager: it owns _NET_WM_CM_S<n> for the screens it
  // composites. Any screen will do; the program's windows live on the default one.
  const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
  for (int screen = 0; screen < screens; ++screen) {
    const xcb_atom_t selection =
        Atom(connection, "_NET_WM_CM_S" + QByteArray::number(screen), true);
    if (selection == XCB_ATOM_NONE) continue;  // never interned: nobody can own it
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (owned) return true;
  }
#endif
  return false;
}

void FlushWindowSystem() {
#if defined(SCHETOVIK_HAVE_XCB)
  if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
#endif
}

std::optional<QMargins> WindowFrameExtents(const QWindow& window) {
#if defined(Q_OS_WIN)
  // The system draws the frame itself, from the window's style: Qt knows it as soon as the
  // native window exists.
  if (QGuiApplication::platformName() != QLatin1String("windows") || window.handle() == nullptr) {
    return std::nullopt;
  }
  return window.frameMargins();
#elif defined(SCHETOVIK_HAVE_XCB)
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || window.handle() == nullptr) return std::nullopt;
  const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS", true);
  if (extents == XCB_ATOM_NONE) return std::nullopt;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), extents,
                       XCB_ATOM_CARDINAL, 0, 4),
      nullptr);
  std::optional<QMargins> margins;
  // left, right, top, bottom, as 32-bit cardinals
  if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    std::uint32_t values[4];
    std::memcpy(values, xcb_get_property_value(reply), sizeof values);
    margins = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                       static_cast<int>(values[1]), static_cast<int>(values[3]));
  }
  std::free(reply);
  return margins;
#else
  (void)window;
  return std::nullopt;
#endif
}

FrameExtentsWatcher::FrameExtentsWatcher(const QWindow& window, std::function<void()> onChange)
    : window_(window), onChange_(std::move(onChange)) {
#if defined(SCHETOVIK_HAVE_XCB)
  if (xcb_connection_t* connection = X11Connection()) {
    frameAtom_ = Atom(connection, "_NET_FRAME_EXTENTS", false);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
#endif
}

FrameExtentsWatcher::~FrameExtentsWatcher() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool FrameExtentsWatcher::nativeEventFilter(const QByteArray& eventType, void* message,
                                            qintptr* /*result*/) {
#if defined(SCHETOVIK_HAVE_XCB)
  if (frameAtom_ == 0 || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom != frameAtom_ || window_.handle() == nullptr ||
      notify->window != static_cast<xcb_window_t>(window_.winId())) {
    return false;
  }
  // Qt notes the new frame from this same event after the filter; call back once it has.
  QTimer::singleShot(0, &context_, onChange_);
#else
  (void)eventType;
  (void)message;
#endif
  return false;
}
