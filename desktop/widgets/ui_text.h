// The interface's own texts: UTF-8 literals in the sources (u8"...") made QStrings. Qt Core only,
// so that the windows' code that needs no widget (the charts' points and tips) writes its texts
// as the windows do, and its tests need no display.
#pragma once

#include <QString>

inline QString UiText(const char8_t* utf8) {
  return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}
