/*
 * Checks the text helpers: lenient reading of integers, date stamps, the largest and smallest of a
 * list, and trimming. The parsing and trimming checks are table-driven: each row of a table
 * becomes its own test through GetParam(), so a new case needs only a new row. Parsing has two
 * tables, one for texts that give a number and one for texts that must throw ConvertError. The
 * stamp and extreme checks are plain tests with no shared state.
 */
#include "toolkit/text_helpers.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct ParseCase {
  const char* text;
  std::int32_t expected;
};

class StrToIntDigitsTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToIntDigitsTable, ReadsLeniently) {
  EXPECT_EQ(StrToIntDigits(GetParam().text), GetParam().expected)
      << "text: [" << GetParam().text << "]";
}

// Characters other than digits are dropped, and a minus counts only as the very first character:
// "-12a3" gives -123, but " -5" gives 5. Large values keep their low 32 bits, so 2147483648
// becomes INT32_MIN and 4294967296 becomes 0. A lone "-" gives 0.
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

TEST_P(StrToIntDigitsRejects, NamesTheCleanedText) {
  try {
    StrToIntDigits(GetParam().text);
    FAIL() << "no error for [" << GetParam().text << "]";
  } catch (const ConvertError& error) {
    // Compares the characters of the whole message, so a change of wording fails here too.
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

// "-x" is cleaned to "-", which is what the message quotes. The two long numbers lie one past
// either end of the signed 64-bit range.
INSTANTIATE_TEST_SUITE_P(
    Errors, StrToIntDigitsRejects,
    ::testing::Values(
        RejectCase{"-x", "'-' is not a valid integer value"},
        RejectCase{"--", "'-' is not a valid integer value"},
        RejectCase{"9223372036854775808", "'9223372036854775808' is not a valid integer value"},
        RejectCase{"-9223372036854775809", "'-9223372036854775809' is not a valid integer value"}));

// The 999 milliseconds are cut off, not rounded up to second 10.
TEST(FormatStamp, WritesDayMonthYearAndTimeWithTheSeparator) {
  const QDateTime morning(QDate(2024, 3, 5), QTime(7, 8, 9, 999));
  EXPECT_EQ(FormatStamp(morning, ':'), "05.03.2024 07:08:09");
  EXPECT_EQ(FormatStamp(morning, '.'), "05.03.2024 07.08.09");
  const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 0, 1));
  EXPECT_EQ(FormatStamp(newYear, ':'), "01.01.2025 00:00:01");
  EXPECT_EQ(FormatStamp(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))).size(), 19u);
}

TEST(NowStamp, IsTheCurrentMinute) {
  const QDateTime before = QDateTime::currentDateTime();
  const std::string stamp = NowStamp();
  const QDateTime after = QDateTime::currentDateTime();
  ASSERT_EQ(stamp.size(), 19u);
  // Compare without the separators, which follow the locale.
  const std::string date = stamp.substr(0, 10);
  // The clock may pass midnight or a full hour during the call, so a match with either reading is
  // enough.
  EXPECT_TRUE(date == before.toString("dd.MM.yyyy").toStdString() ||
              date == after.toString("dd.MM.yyyy").toStdString());
  EXPECT_TRUE(stamp.substr(11, 2) == before.toString("hh").toStdString() ||
              stamp.substr(11, 2) == after.toString("hh").toStdString());
}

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

TEST_P(TrimSpacesTable, RemovesOnlyOuterBlanks) {
  EXPECT_EQ(TrimSpaces(GetParam().text), GetParam().expected);
}

// Only the space character is trimmed: a tab or line break stays and shields the spaces behind it.
INSTANTIATE_TEST_SUITE_P(Cases, TrimSpacesTable,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{"    ", ""},
                                           TrimCase{"  abc  ", "abc"}, TrimCase{"a  b", "a  b"},
                                           TrimCase{"\t  x ", "\t  x"}, TrimCase{" x\r\n", "x\r\n"},
                                           TrimCase{"x", "x"}));

}  // namespace
