// What the system's regional settings say that the program needs: the time separator.
#pragma once

#include <string_view>

// The character between hours, minutes and seconds in the user's time format (LC_TIME, or the
// regional settings on Windows); ':' where the locale names none that fits.
char RegionalTimeSeparator();

// The separator that a time format in nl_langinfo(T_FMT)'s form ("%H:%M:%S", "%H.%M.%S",
// "%H时%M分%S秒") names: the text between the hour and the next directive, when that is a
// single ASCII punctuation character; ':' otherwise. A stamp holds one byte there, so a letter,
// a blank or a character of several bytes (the first byte of a UTF-8 sequence) cannot stand in.
char TimeSeparatorOfFormat(std::string_view timeFormat);

// The same for a time format in the form Windows keeps in the user's regional settings
// (LOCALE_STIMEFORMAT: "HH:mm:ss", "H.mm.ss", "tt h:mm:ss", "HH'h'mm"): the character between
// the hours and the minutes, on the same terms.
char TimeSeparatorOfWindowsFormat(std::string_view timeFormat);
