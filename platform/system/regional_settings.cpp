/*
 * Both scanners walk a time format to its first hour field and let that field alone decide: one
 * punctuation byte directly before the next field is returned, and anything else, including a
 * format without an hour, gives ':'.
 */
#include "platform/system/regional_settings.h"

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
      // Stepping over the second '%' keeps "%%H" from being read as an hour directive.
      i = directive;  // a literal percent sign
      continue;
    }
    // Composite directives are not expanded, so "%T" falls through to the final ':'.
    if (std::string_view("HIkl").find(kind) == std::string_view::npos) continue;
    const std::size_t literal = directive + 1;
    const std::size_t next = format.find('%', literal);
    // In "%H.%M" literal is 2 and next is 3, one byte between; "%H%M" leaves none and a three-byte
    // character leaves three, so both give ':'.
    if (next == std::string_view::npos || next != literal + 1) return kColon;
    const auto c = static_cast<unsigned char>(format[literal]);
    const bool asciiPunctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) ||
                                  (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
    return asciiPunctuation && c != '%' ? static_cast<char>(c) : kColon;
  }
  return kColon;
}

char TimeSeparatorOfWindowsFormat(std::string_view format) {
  constexpr char kColon = ':';
  // Letters inside single quotes are literal text, not hours.
  bool quoted = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || (c != 'H' && c != 'h')) continue;
    std::size_t after = i;
    while (after < format.size() && format[after] == c) ++after;
    // For "HH:mm" after is 2 and format[3] is 'm'; the length test keeps both reads inside the
    // format.
    if (after + 1 >= format.size() || format[after + 1] != 'm') return kColon;
    const auto separator = static_cast<unsigned char>(format[after]);
    const bool asciiPunctuation =
        (separator >= 0x21 && separator <= 0x2F) || (separator >= 0x3A && separator <= 0x40) ||
        (separator >= 0x5B && separator <= 0x60) || (separator >= 0x7B && separator <= 0x7E);
    // A quote opens literal text, so "H'min'" gives ':'.
    return asciiPunctuation && separator != '\'' ? static_cast<char>(separator) : kColon;
  }
  return kColon;
}
