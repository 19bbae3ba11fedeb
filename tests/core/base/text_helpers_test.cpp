/*
 * Tests the small text and number helpers: lenient integer reading, date stamps, the time
 * separator taken from a locale's format, extremes of a list, and trimming. Most tests are tables
 * in which a parameter carries the input and the expected result. The separator is first checked
 * on format strings alone, then as part of a whole stamp under a chosen zone and locale. That last
 * part changes process-wide environment variables, so each change is tied to a scope that undoes
 * it.
 */
#include "core/base/text_helpers.h"

#include "platform/system/regional_settings.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <time.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

struct ParseCase {
  const char* text;
  std::int32_t expected;
};

class StrToIntDigitsTable : public ::testing::TestWithParam<ParseCase> {};

// Characters other than digits are dropped, and a minus counts only as the very first character:
// "-12a3" gives -123, but " -5" and "a-5" give 5.
TEST_P(StrToIntDigitsTable, ReadsLeniently) {
  EXPECT_EQ(StrToIntDigits(GetParam().text), GetParam().expected)
      << "text: [" << GetParam().text << "]";
}

// The digits are read as a 64-bit number of which the low 32 bits are kept. So 2147483648 becomes
// INT32_MIN, 4294967295 becomes -1 and 4294967296 becomes 0. Text without a digit gives 0, and so
// does a lone minus.
INSTANTIATE_TEST_SUITE_P(
    Examples, StrToIntDigitsTable,
    ::testing::Values(ParseCase{"", 0}, ParseCase{"abc", 0}, ParseCase{"-", 0}, ParseCase{"-5", -5},
                      ParseCase{"--5", -5}, ParseCase{"5-", 5}, ParseCase{"a-5", 5},
                      ParseCase{" -5", 5}, ParseCase{"1 234", 1234}, ParseCase{"12.7", 127},
                      ParseCase{"-12a3", -123}, ParseCase{"007", 7},
                      ParseCase{"2147483647", 2147483647}, ParseCase{"2147483648", INT32_MIN},
                      ParseCase{"4294967295", -1}, ParseCase{"4294967296", 0},
                      ParseCase{"9223372036854775807", -1}, ParseCase{"-9223372036854775808", 0},
                      ParseCase{"   ", 0}));

struct RejectCase {
  const char* text;
  const char* message;
};

class StrToIntDigitsRejects : public ::testing::TestWithParam<RejectCase> {};

// The message quotes the text left after cleaning, not the input. FAIL() covers the case where
// nothing is thrown; an exception of another type is not caught here and fails the test through
// GoogleTest.
TEST_P(StrToIntDigitsRejects, NamesTheCleanedText) {
  try {
    StrToIntDigits(GetParam().text);
    FAIL() << "no error for [" << GetParam().text << "]";
  } catch (const ConvertError& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

// Both "-x" and "--" clean down to "-", which is an error although a plain "-" reads as 0. The two
// long numbers lie one step outside the signed 64-bit range at either end.
INSTANTIATE_TEST_SUITE_P(
    Errors, StrToIntDigitsRejects,
    ::testing::Values(
        RejectCase{"-x", "'-' is not a valid integer value"},
        RejectCase{"--", "'-' is not a valid integer value"},
        RejectCase{"9223372036854775808", "'9223372036854775808' is not a valid integer value"},
        RejectCase{"-9223372036854775809", "'-9223372036854775809' is not a valid integer value"}));

TEST(FormatStamp, WritesDayMonthYearAndTimeWithTheSeparator) {
  // The 999 milliseconds must be cut off, not rounded up to second 10.
  const QDateTime morning(QDate(2024, 3, 5), QTime(7, 8, 9, 999));
  EXPECT_EQ(FormatStamp(morning, ':'), "05.03.2024 07:08:09");
  EXPECT_EQ(FormatStamp(morning, '.'), "05.03.2024 07.08.09");
  const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 0, 1));
  EXPECT_EQ(FormatStamp(newYear, ':'), "01.01.2025 00:00:01");
  // Without a separator argument the character may differ between systems, so only the length is
  // checked: 10 for the date, 1 blank, 8 for the time.
  EXPECT_EQ(FormatStamp(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))).size(), 19u);
}

struct FormatCase {
  const char* format;  // as nl_langinfo(T_FMT) gives it (UTF-8 for the Asian locales)
  char separator;
};

// GoogleTest finds this by argument-dependent lookup and shows the format string as the
// parameter's value.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.format; }

class TimeSeparatorTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TimeSeparatorTable, IsOneAsciiPunctuationCharacterOrTheColon) {
  EXPECT_EQ(TimeSeparatorOfFormat(GetParam().format), GetParam().separator);
}

// The separator is what stands between the hour and minute fields, if it is exactly one
// punctuation character. A letter, a blank, nothing, or two characters as in "%H::%M" fall back to
// the colon. In "%%H.%M" the "%%" is a literal percent sign, so no hour field precedes the dot.
INSTANTIATE_TEST_SUITE_P(
    Formats, TimeSeparatorTable,
    ::testing::Values(FormatCase{"%H:%M:%S", ':'}, FormatCase{"%H.%M.%S", '.'},  // fi_FI
                      FormatCase{"%k.%M", '.'}, FormatCase{"%I-%M-%S %p", '-'},
                      FormatCase{"%OH'%OM", '\''}, FormatCase{"%T", ':'}, FormatCase{"", ':'},
                      FormatCase{"%H\xE6\x97\xB6%M\xE5\x88\x86%S\xE7\xA7\x92", ':'},       // zh_CN
                      FormatCase{"%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", ':'},       // ja_JP
                      FormatCase{"%p %I\xEC\x8B\x9C %M\xEB\xB6\x84 %S\xEC\xB4\x88", ':'},  // ko_KR
                      FormatCase{"%H h %M", ':'}, FormatCase{"%Hh%M", ':'},
                      FormatCase{"%H %M", ':'}, FormatCase{"%H%M%S", ':'},
                      FormatCase{"%H::%M", ':'}, FormatCase{"%%H.%M", ':'},
                      FormatCase{"%H%%%M", ':'}));

// The same question put to the form Windows keeps in its regional settings.
class WindowsTimeSeparatorTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WindowsTimeSeparatorTable, IsOneAsciiPunctuationCharacterOrTheColon) {
  EXPECT_EQ(TimeSeparatorOfWindowsFormat(GetParam().format), GetParam().separator);
}

// Quoted text is literal: the h inside 'Uhr ' must not pass for the hour field, so the separator
// is the dot after HH. A format lacking hours or minutes gives the colon.
INSTANTIATE_TEST_SUITE_P(
    Formats, WindowsTimeSeparatorTable,
    ::testing::Values(FormatCase{"HH:mm:ss", ':'}, FormatCase{"H.mm.ss", '.'},  // fi-FI
                      FormatCase{"tt h:mm:ss", ':'}, FormatCase{"h-mm tt", '-'},
                      FormatCase{"hh/mm", '/'}, FormatCase{"", ':'}, FormatCase{"tt", ':'},
                      FormatCase{"HH'h'mm", ':'},                    // a quoted letter
                      FormatCase{"'Uhr 'HH.mm", '.'},                // hours only after the quote
                      FormatCase{"HH mm", ':'}, FormatCase{"HHmm", ':'},
                      FormatCase{"HH::mm", ':'}, FormatCase{"HH", ':'},
                      FormatCase{"Hæ¶mmå", ':'}));  // a character of three bytes

// The stamp's zone and separator are set through TZ and LC_ALL, which only POSIX systems read
// (Windows takes both from its own settings).
#ifndef _WIN32
// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // the change.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
    ::tzset();
  }
  ~ScopedEnvironment() {
    // A variable that was not set before is removed again, which differs from setting it to an
    // empty string.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
    ::tzset();
  }
  // A copy would restore the variable a second time, possibly too early.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// The stamp of a moment seconds after the epoch in a zone offset seconds east of UTC, worked
// out here by hand.
std::string StampAt(time_t seconds, long offset, char separator) {
  // Shifting the seconds first and then splitting them as UTC gives local time without consulting
  // TZ, the very setting under test.
  const time_t local = seconds + offset;
  tm parts{};
  ::gmtime_r(&local, &parts);
  char text[80];
  // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d%c%02d%c%02d", parts.tm_mday,
                parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, separator, parts.tm_min,
                separator, parts.tm_sec);
  return text;
}

struct ZoneCase {
  const char* tz;
  long offset;  // seconds east of UTC
  const char* locale;
  char separator;
};

void PrintTo(const ZoneCase& c, std::ostream* out) { *out << c.tz << " " << c.locale; }

class NowStampTable : public ::testing::TestWithParam<ZoneCase> {};

// The whole stamp: local time of the zone (not UTC, not a whole hour off), minutes, seconds and
// the locale's separator.
TEST_P(NowStampTable, IsTheLocalTimeWithTheLocalesSeparator) {
  const ZoneCase& c = GetParam();
  // Probes whether the locale is installed before the environment is touched, so a missing one is
  // reported as such and not as a wrong separator.
  const locale_t available = ::newlocale(LC_TIME_MASK, c.locale, static_cast<locale_t>(nullptr));
  ASSERT_NE(available, static_cast<locale_t>(nullptr))
      << c.locale << " is missing: tools/setup-debian.sh generates it";
  ::freelocale(available);
  ScopedEnvironment zone("TZ", c.tz);
  ScopedEnvironment locale("LC_ALL", c.locale);

  // The clock may tick while the stamp is being made. Taking the time on both sides lets the stamp
  // match either second.
  const time_t before = ::time(nullptr);
  const std::string stamp = NowStamp();
  const time_t after = ::time(nullptr);
  const std::string early = StampAt(before, c.offset, c.separator);
  const std::string late = StampAt(after, c.offset, c.separator);
  EXPECT_TRUE(stamp == early || stamp == late) << stamp << " is not " << early;
}

// POSIX writes the offset in TZ with the opposite sign, as what must be added to local time to
// reach UTC. So "-5:17" lies east, at 5 * 3600 + 17 * 60 = 19020 seconds.
INSTANTIATE_TEST_SUITE_P(
    Zones, NowStampTable,
    ::testing::Values(ZoneCase{"<+0517>-5:17", 5 * 3600 + 17 * 60, "C", ':'},
                      ZoneCase{"<-0340>3:40", -(3 * 3600 + 40 * 60), "C.UTF-8", ':'},
                      ZoneCase{"<+0517>-5:17", 5 * 3600 + 17 * 60, "fi_FI.UTF-8", '.'},
                      ZoneCase{"<+0517>-5:17", 5 * 3600 + 17 * 60, "zh_CN.UTF-8", ':'},
                      ZoneCase{"<+0517>-5:17", 5 * 3600 + 17 * 60, "ja_JP.UTF-8", ':'}));

#endif  // !_WIN32

// The single -7 would expose a maximum that starts from 0, and the INT32 limits a comparison done
// by subtraction, which would overflow.
TEST(MaxMin, PickTheExtremes) {
  EXPECT_EQ(MaxOf({-7}), -7);
  EXPECT_EQ(MaxOf({200, -5}), 200);
  EXPECT_EQ(MaxOf({250, 560}), 560);
  EXPECT_EQ(MaxOf({0, -1, -1, -1}), 0);
  EXPECT_EQ(MaxOf({INT32_MIN, INT32_MAX}), INT32_MAX);
  EXPECT_EQ(MinOf({3, 3}), 3);
  EXPECT_EQ(MinOf({5, 2, 9, 2}), 2);
  EXPECT_EQ(MinOf({INT32_MAX, INT32_MIN}), INT32_MIN);
}

struct TrimCase {
  const char* text;
  const char* expected;
};

class TrimSpacesTable : public ::testing::TestWithParam<TrimCase> {};

// Only the blank itself is trimmed. A tab or line break stays and also shields the blanks behind
// it: "\t  x " loses just its last character.
TEST_P(TrimSpacesTable, RemovesOnlyOuterBlanks) {
  EXPECT_EQ(TrimSpaces(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimSpacesTable,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{"    ", ""},
                                           TrimCase{"  abc  ", "abc"}, TrimCase{"a  b", "a  b"},
                                           TrimCase{"\t  x ", "\t  x"}, TrimCase{" x\r\n", "x\r\n"},
                                           TrimCase{"x", "x"}));

}  // namespace
