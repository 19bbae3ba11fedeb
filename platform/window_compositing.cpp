#include "platform/window_compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#if defined(SCHETOVIK_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

bool WindowOpacityIsShown() {
#if defined(SCHETOVIK_HAVE_XCB)
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return false;
  // The EWMH way to find a compositing manager: it owns _NET_WM_CM_S<n> for the screens it
  // composites. Any screen will do; the program's windows live on the default one.
  const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
  for (int screen = 0; screen < screens; ++screen) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    if (atom == nullptr) continue;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) continue;  // never interned: nobody can own it
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (owned) return true;
  }
  return false;
#else
  return false;
#endif
}
