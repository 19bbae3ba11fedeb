// Whether the desktop shows a window's own opacity (X11 with a compositing manager).
#pragma once

// True when the windows' opacity is honoured: Qt runs on X11 and a compositing manager owns a
// _NET_WM_CM_S<screen> selection. False on X11 without one (the opacity is set but ignored),
// on Wayland (Qt has no per-window opacity there) and on every other platform.
bool WindowOpacityIsShown();
