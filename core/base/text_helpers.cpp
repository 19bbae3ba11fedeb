/*
 * Free functions that keep no state of their own. StrToIntDigits filters the text before parsing
 * it, so a ConvertError quotes the filtered digits and not the raw input. The other stamp
 * functions end in the FormatStamp that takes a separator, which alone lays out the fields.
 */
#include "core/base/text_helpers.h"

#include "platform/system/regional_settings.h"

#include <charconv>
#include <cstdio>

ConvertError::ConvertError(const std::string& cleanedText)
    : std::runtime_error("'" + cleanedText + "' is not a valid integer value") {}

std::int32_t StrToIntDigits(std::string_view source) {
  // The sign is decided on the raw text: "a-5" and " -5" are positive, a lone "-" is nothing.
  const bool negative = source.size() >= 2 && source.front() == '-';
  std::string cleaned = negative ? "-" : "";
  for (const char c : source) {
    if (c >= '0' && c <= '9') cleaned.push_back(c);
  }
  // "abc" ends here with 0, but "-abc" has kept its minus and goes on to fail in from_chars.
  if (cleaned.empty()) return 0;

  std::int64_t value = 0;
  const char* const end = cleaned.data() + cleaned.size();
  const auto [stop, error] = std::from_chars(cleaned.data(), end, value);
  if (error != std::errc() || stop != end) throw ConvertError(cleaned);
  // Wrap, never clamp: 4294967295 reads as -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::string FormatStamp(const QDateTime& moment, char timeSeparator) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  // A stamp with a four-digit year takes 19 characters and the closing zero; snprintf cuts
  // whatever would pass the buffer's end.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d%c%02d%c%02d", date.day(), date.month(),
                date.year(), time.hour(), timeSeparator, time.minute(), timeSeparator,
                time.second());
  return buffer;
}

std::string FormatStamp(const QDateTime& moment) {
  return FormatStamp(moment, RegionalTimeSeparator());
}

std::string NowStamp() { return FormatStamp(QDateTime::currentDateTime()); }

std::int32_t MaxOf(std::initializer_list<std::int32_t> values) {
  if (values.size() == 0) return 0;
  // Starting from the first value instead of 0 keeps lists of negatives right: {-5, -2} gives -2.
  std::int32_t result = *values.begin();
  for (const std::int32_t value : values) {
    if (value > result) result = value;
  }
  return result;
}

std::int32_t MinOf(std::initializer_list<std::int32_t> values) {
  if (values.size() == 0) return 0;
  std::int32_t result = *values.begin();
  for (const std::int32_t value : values) {
    if (value < result) result = value;
  }
  return result;
}

std::string TrimSpaces(std::string_view source) {
  const auto first = source.find_first_not_of(' ');
  // Covers empty and all-blank text; past this line a last non-blank must exist, so the length
  // below is at least 1.
  if (first == std::string_view::npos) return {};
  const auto last = source.find_last_not_of(' ');
  return std::string(source.substr(first, last - first + 1));
}
