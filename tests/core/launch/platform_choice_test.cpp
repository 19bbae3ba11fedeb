#include "core/launch/platform_choice.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

TEST(PlatformRequest, AsksForX11FirstOnlyWhenThePlayerChoseNothing) {
  const struct {
    const char* current;
    std::optional<std::string> expected;
  } cases[] = {
      {nullptr, "xcb;wayland"}, {"", "xcb;wayland"},         {"wayland", std::nullopt},
      {"xcb", std::nullopt},    {"offscreen", std::nullopt}, {"wayland;xcb", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlatformRequest(c.current), c.expected) << (c.current ? c.current : "(unset)");
  }
}

// The environment is what Qt reads when the application object is made. Windows has one
// platform, its own, and the request is never made there: Qt would stop at an unknown one.
TEST(RequestX11First, SetsTheEnvironmentOnlyWhenUnset) {
  const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
  qunsetenv("QT_QPA_PLATFORM");
  RequestX11First();
#ifdef _WIN32
  EXPECT_TRUE(qgetenv("QT_QPA_PLATFORM").isNull());
#else
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb;wayland"));
#endif
  qputenv("QT_QPA_PLATFORM", "wayland");
  RequestX11First();
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
  qputenv("QT_QPA_PLATFORM", saved);
}

}  // namespace
