// Two conventions every window of the program keeps: it opens centred on its screen, and a
// plain Esc does nothing where no command is bound to it.
#pragma once

#include <QMargins>
#include <QSize>

#include <optional>

class QWidget;

struct Centring {
  // The size to centre where it is not the window's own: an outer width that counts the frame.
  std::optional<QSize> outerSize = std::nullopt;
  // The window manager's frame, where it is known: the outer rectangle grows by it and the
  // client area is placed inside. Without it, Qt places the window's outer corner itself.
  std::optional<QMargins> frame = std::nullopt;
};

// Centres window on the whole screen it is on (the primary screen before it has one).
void CentreOnScreen(QWidget& window, const Centring& how = {});

// From now on window opens centred on its screen with the window manager's frame, the same at
// every showing: centred at once with the frame last announced (none on a bare display), and
// again when the window manager announces a frame that differs, which it often does only once
// the window is mapped.
void KeepCentredOnScreen(QWidget& window);

// From now on a plain Esc pressed anywhere in window is swallowed: the window closes only by
// its own buttons, its menu and its close box.
void IgnoreEscape(QWidget& window);
