#include "platform/regional_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

char RegionalTimeSeparator() {
  // The user's LC_TIME as the environment sets it, without touching the process-wide locale.
  const locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return ':';
  const std::string_view format = nl_langinfo_l(T_FMT, locale);
  char separator = ':';
  // The separator is whatever literal follows the hour directive, as in "%H:%M:%S" or "%H.%M".
  for (std::size_t i = 0; i + 2 < format.size(); ++i) {
    if (format[i] == '%' &&
        std::string_view("HIkl").find(format[i + 1]) != std::string_view::npos) {
      const char next = format[i + 2];
      if (next != '%' && next != ' ') separator = next;
      break;
    }
  }
  freelocale(locale);
  return separator;
}
