// Which of Qt's display platforms the program asks for.
#pragma once

#include <optional>
#include <string>

// The value for QT_QPA_PLATFORM given its current value (nullptr when unset): nothing when the
// player has chosen one, else X11 first and Wayland only when no X server answers. Under a
// Wayland compositor XWayland then runs the program, which can centre its windows and fade the
// splash as it does everywhere; a Wayland client can do neither.
std::optional<std::string> PlatformRequest(const char* current);

// Sets QT_QPA_PLATFORM as PlatformRequest says; call before the application object exists.
void RequestX11First();
