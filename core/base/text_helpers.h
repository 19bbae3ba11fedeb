// Small shared routines: lenient number parsing, journal time stamps, min/max and trimming.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

// The one error the program raises: a text that cannot be read as a number. The message is
// "'%s' is not a valid integer value" with the cleaned text in place of %s.
class ConvertError : public std::runtime_error {
 public:
  explicit ConvertError(const std::string& cleanedText);
};

// Reads an integer from whatever the player typed: the sign comes from a leading "-" of a text
// of two or more characters, every non-digit is dropped, the rest is read as a signed 64-bit
// number and wrapped to 32 bits. No digit gives 0. Throws ConvertError when the cleaned text is
// a lone "-" or lies outside the signed 64-bit range.
std::int32_t StrToIntDigits(std::string_view source);

// "dd.mm.yyyy hh:nn:ss" with the given separator between hours, minutes and seconds.
std::string FormatStamp(const QDateTime& moment, char timeSeparator);
// The same with the user's regional time separator (a colon where the system names none).
std::string FormatStamp(const QDateTime& moment);
// FormatStamp of the current local time.
std::string NowStamp();

// Largest and smallest of a non-empty list; the first of equal values wins. An empty list is a
// caller's mistake and gives 0.
std::int32_t MaxOf(std::initializer_list<std::int32_t> values);
std::int32_t MinOf(std::initializer_list<std::int32_t> values);

// The text without leading and trailing blanks (code 32 only; tabs and line breaks stay).
std::string TrimSpaces(std::string_view source);
