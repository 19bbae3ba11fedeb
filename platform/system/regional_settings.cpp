#include "platform/system/regional_settings.h"

#include <langinfo.h>
#include <locale.h>

char TimeSeparatorOfFormat(std::string_view format) {
  constexpr char kColon = ':';
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    std::size_t directive = i + 1;
    // "%OH" and "%EH" are the hour too, in the locale's own digits or era.
    if ((format[directive] == 'O' || format[directive] == 'E') && directive + 1 < format.size()) {
      ++directive;
    }
    const char kind = format[directive];
    if (kind == '%') {
      i = directive;  // a literal percent sign
      continue;
    }
    if (std::string_view("HIkl").find(kind) == std::string_view::npos) continue;
    const std::size_t literal = directive + 1;
    const std::size_t next = format.find('%', literal);
    if (next == std::string_view::npos || next != literal + 1) return kColon;
    const auto c = static_cast<unsigned char>(format[literal]);
    const bool asciiPunctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
                                  (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
    return asciiPunctuation && c != '%' ? static_cast<char>(c) : kColon;
  }
  return kColon;
}

char RegionalTimeSeparator() {
  // The user's LC_TIME as the environment sets it, without touching the process-wide locale.
  const locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return ':';
  const char separator = TimeSeparatorOfFormat(nl_langinfo_l(T_FMT, locale));
  freelocale(locale);
  return separator;
}
