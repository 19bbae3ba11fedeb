#include "platform/system/regional_settings.h"

#include "platform/system/win32_text.h"

#include <windows.h>

char RegionalTimeSeparator() {
  // The user's own time format, as the regional settings in the control panel keep it.
  wchar_t format[128] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, format,
                                       static_cast<int>(sizeof format / sizeof format[0]));
  if (length <= 1) return ':';
  return TimeSeparatorOfWindowsFormat(Utf8FromWide(std::wstring(format, length - 1)));
}
