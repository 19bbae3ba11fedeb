// What the desktop does with the program's top-level windows: whether it shows their opacity,
// the frame its window manager puts around them, and getting a change to the display at once.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

#include <functional>
#include <optional>

class QWindow;

// True when the windows' opacity is honoured: Qt runs on X11 and a compositing manager owns a
// _NET_WM_CM_S<screen> selection. False on X11 without one (the opacity is set but ignored),
// on Wayland (Qt has no per-window opacity there) and on every other platform.
bool WindowOpacityIsShown();

// Sends whatever the connection to the display still holds back. On X11 a change that needs no
// repaint (a window's opacity, a move) waits in the output buffer until something else flushes
// it; call this after such a change so that it is seen now. Does nothing elsewhere.
void FlushWindowSystem();

// The frame that the window manager has put around a top-level window, as it announces it
// (_NET_FRAME_EXTENTS on X11). Nothing while no frame is known: not yet managed, no window
// manager, or a platform without the notion.
std::optional<QMargins> WindowFrameExtents(const QWindow& window);

// Calls back, from the event loop, each time the window manager announces the frame of the
// given window (a change of its _NET_FRAME_EXTENTS). Lives as long as the object; inert where
// the platform is not X11.
class FrameExtentsWatcher final : public QAbstractNativeEventFilter {
 public:
  FrameExtentsWatcher(const QWindow& window, std::function<void()> onChange);
  ~FrameExtentsWatcher() override;
  FrameExtentsWatcher(const FrameExtentsWatcher&) = delete;
  FrameExtentsWatcher& operator=(const FrameExtentsWatcher&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  const QWindow& window_;
  std::function<void()> onChange_;
  QObject context_;  // the deferred call back goes with the watcher
  unsigned frameAtom_ = 0;
};
