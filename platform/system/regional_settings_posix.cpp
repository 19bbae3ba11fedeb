#include "platform/system/regional_settings.h"

#include <langinfo.h>
#include <locale.h>

char RegionalTimeSeparator() {
  // The user's LC_TIME as the environment sets it, without touching the process-wide locale.
  const locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return ':';
  const char separator = TimeSeparatorOfFormat(nl_langinfo_l(T_FMT, locale));
  freelocale(locale);
  return separator;
}
