// The window's own texts are written in the sources as UTF-8 literals.
#pragma once

#include <QString>

namespace results_text {
inline QString Text(const char8_t* utf8) { return QString::fromUtf8(utf8); }
}  // namespace results_text
