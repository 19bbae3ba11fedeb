#include "core/launch/platform_choice.h"

#include <QByteArray>
#include <QtGlobal>

std::optional<std::string> PlatformRequest(const char* current) {
  // An empty value chooses nothing, so it counts as unset.
  if (current != nullptr && *current != '\0') return std::nullopt;
  return std::string("xcb;wayland");
}

void RequestX11First() {
#ifdef Q_OS_WIN
  // Windows has one platform, its own; a request for another would stop Qt at start-up.
  return;
#endif
  const QByteArray current = qgetenv("QT_QPA_PLATFORM");
  if (const auto request = PlatformRequest(current.isNull() ? nullptr : current.constData())) {
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*request));
  }
}
