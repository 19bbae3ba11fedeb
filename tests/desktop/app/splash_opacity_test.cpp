// How the splash fades on a real X display, with and without a compositing manager. Starts its
// own Xvfb (the project installs it: a display that cannot be started fails the tests) and plays
// the compositing manager by owning the _NET_WM_CM_S0 selection, which is all the program looks
// at.
#include "desktop/app/application.h"
#include "desktop/app/splash_window.h"
#include "platform/window/window_compositing.h"

#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

pid_t g_xvfb = -1;

// Starts Xvfb on a free display (it names the display on the pipe) and returns ":<n>", or an
// empty text when Xvfb cannot be started.
std::string StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  g_xvfb = fork();
  if (g_xvfb == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (g_xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  return number.empty() ? std::string() : ":" + number;
}

void StopXvfb() {
  if (g_xvfb <= 0) return;
  kill(g_xvfb, SIGTERM);
  waitpid(g_xvfb, nullptr, 0);
}

// Owns _NET_WM_CM_S0 on its own connection for as long as it lives, as a compositing manager
// does.
class FakeCompositor {
 public:
  FakeCompositor() : connection_(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
    selection_ = atom->atom;
    xcb_set_selection_owner(connection_, window, selection_, XCB_CURRENT_TIME);
    std::free(atom);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~FakeCompositor() {
    // Given up and confirmed by a round trip before the connection goes: a selection that went
    // only with the disconnection may still be owned when the next test looks.
    xcb_set_selection_owner(connection_, XCB_WINDOW_NONE, selection_, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    xcb_disconnect(connection_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
};

class OnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "not on the Xvfb display";
  }
};

// The splash's _NET_WM_WINDOW_OPACITY as another client of the display reads it: what has
// reached the X server, not what waits in the program's own connection.
std::optional<std::uint32_t> OpacitySeenFromOutside(xcb_window_t window) {
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  const char name[] = "_NET_WM_WINDOW_OPACITY";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, sizeof name - 1, name), nullptr);
  std::optional<std::uint32_t> value;
  if (atom != nullptr) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        other, xcb_get_property(other, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
      value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
  }
  std::free(atom);
  xcb_disconnect(other);
  return value;
}

// Every step of the fade reaches the display in the tick that takes it, although a change of
// opacity is no repaint and nothing else would send it: read from outside right after each
// tick, without the program's event loop running in between.
TEST_F(OnXvfb, EveryFadeStepReachesTheDisplayInItsTick) {
  FakeCompositor compositor;
  SplashWindow splash;
  splash.setTerminate([] {});
  std::int64_t now = 0;
  splash.setFadeClock([&now] { return now; });
  splash.show();
  QCoreApplication::processEvents();
  const auto window = static_cast<xcb_window_t>(splash.winId());
  for (int tick = 0; tick < 20; ++tick, now += SplashFade::kStepMs) {
    splash.OnSplashTimer();  // no game window: the first tick starts the fade
    const std::optional<std::uint32_t> seen = OpacitySeenFromOutside(window);
    ASSERT_TRUE(seen.has_value()) << "tick " << tick;
    EXPECT_EQ(*seen / 16843009u, static_cast<std::uint32_t>(splash.alphaValue()))
        << "tick " << tick;
  }
  EXPECT_EQ(splash.alphaValue(), 235);
}

TEST_F(OnXvfb, OpacityIsShownOnlyWhileACompositingManagerRuns) {
  EXPECT_FALSE(WindowOpacityIsShown());
  {
    FakeCompositor compositor;
    EXPECT_TRUE(WindowOpacityIsShown());
  }
  EXPECT_FALSE(WindowOpacityIsShown());
}

// Runs a few fade ticks and reports how the splash faded.
struct Faded {
  bool content = false;
  qreal opacity = 1;
  int alpha = 255;
};

Faded FadeForAWhile() {
  SplashWindow splash;
  splash.setTerminate([] {});
  splash.show();
  splash.OnSplashTimer();  // no game window: the fade starts at once
  while (splash.alphaValue() > 128) splash.OnSplashTimer();
  return {splash.fadesContent(), splash.windowOpacity(), splash.alphaValue()};
}

TEST_F(OnXvfb, WithACompositingManagerTheWindowItselfFades) {
  FakeCompositor compositor;
  const Faded faded = FadeForAWhile();
  EXPECT_FALSE(faded.content);
  EXPECT_NEAR(faded.opacity, faded.alpha / 255.0, 1.0 / 255);
}

TEST_F(OnXvfb, WithoutOneThePaintedContentFades) {
  const Faded faded = FadeForAWhile();
  EXPECT_TRUE(faded.content);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string display = StartXvfb();
  if (display.empty()) {
    // Xvfb is part of what the project installs (tools/setup-debian.sh): its absence is a
    // broken set-up, not a reason to pass without testing.
    std::fprintf(stderr, "FAIL: Xvfb could not be started\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int code = 0;
  {
    SchetovikApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    code = RUN_ALL_TESTS();
  }
  StopXvfb();
  return code;
}
