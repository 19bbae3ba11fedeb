/*
 * Checks how settings are found, read and replaced in a list of text lines. One table puts the
 * same list through FindKeyLine, ReadSetting and SettingLine, so the index, the value and the
 * rebuilt line must agree; a second compares a list before and after WriteSetting. Plain tests
 * then cover indexes outside the list.
 */
#include "core/storage/key_value_lines.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase {
  LineList lines;
  std::string key;
  int line;           // FindKeyLine
  std::string value;  // ReadSetting with the fallback "D"
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << Visible(c.key) << " in " << VisibleLines(c.lines);
}

class ReadSettingTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettingTable, TakesTheValueAfterTheKeyOnTheLastLineThatHoldsIt) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(FindKeyLine(c.lines, c.key), c.line);
  EXPECT_EQ(ReadSetting(c.lines, c.key, "D"), c.value);
  // A missing key still gives a whole line: "trud=" with the fallback "D" becomes "trud=D".
  EXPECT_EQ(SettingLine(c.lines, c.key, "D"), c.key + c.value);
}

// The key may stand anywhere in a line, and its case counts. The value is everything after the
// key's first occurrence, spaces and semicolons included: "trud=trud=5" gives "trud=5". An empty
// key matches no line, so the fallback comes back.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadSettingTable,
    ::testing::Values(ReadCase{{"trud=3", "xtrud=9"}, "trud=", 1, "9"},
                      ReadCase{{"seria=5;strok=3"}, "seria=", 0, "5;strok=3"},
                      ReadCase{{"seria=5;strok=3"}, "strok=", 0, "3"},
                      ReadCase{{"trud=trud=5"}, "trud=", 0, "trud=5"},
                      ReadCase{{"TRUD=4"}, "trud=", -1, "D"},
                      ReadCase{{"timeri= 20 "}, "timeri=", 0, " 20 "},
                      ReadCase{{"seria="}, "seria=", 0, ""},
                      ReadCase{{"  xtrud=7"}, "trud=", 0, "7"}, ReadCase{{}, "seria=", -1, "D"},
                      ReadCase{{"seria=1", "", "seria=2", "[seria=]"}, "seria=", 3, "]"},
                      ReadCase{{"anything"}, "", -1, "D"}));

struct WriteCase {
  LineList before;
  std::string key;
  std::string value;
  LineList after;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << Visible(c.key + c.value) << " into " << VisibleLines(c.before);
}

class WriteSettingTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteSettingTable, ReplacesTheLastLineThatHoldsTheKeyOrAppendsOne) {
  LineList lines = GetParam().before;
  WriteSetting(lines, GetParam().key, GetParam().value);
  EXPECT_EQ(lines, GetParam().after);
}

// The whole line is replaced, not just the value: "  # old strok=5 here" becomes "strok=2".
INSTANTIATE_TEST_SUITE_P(
    Lines, WriteSettingTable,
    ::testing::Values(
        WriteCase{{}, "trud=", "4", {"trud=4"}},
        WriteCase{
            {"[A]", "strok=5", "", "strok=6"}, "strok=", "7", {"[A]", "strok=5", "", "strok=7"}},
        WriteCase{{"a", "b", "c"}, "seria=", "9", {"a", "b", "c", "seria=9"}},
        WriteCase{{"  # old strok=5 here"}, "strok=", "2", {"strok=2"}}));

TEST(SetListLine, PadsWithEmptyLinesUpToTheIndex) {
  LineList lines = {"a", "b"};
  // Indexes 2, 3 and 4 are filled with empty lines so that the setting lands at 5.
  SetListLine(lines, 5, "k=", "v");
  EXPECT_EQ(lines, (LineList{"a", "b", "", "", "", "k=v"}));
  SetListLine(lines, 0, "k=", "w");
  EXPECT_EQ(lines.front(), "k=w");
  EXPECT_EQ(lines.size(), 6u);
}

TEST(LineOrEmpty, GivesEmptyTextOutsideTheList) {
  const LineList lines = {"a", "b"};
  EXPECT_EQ(LineOrEmpty(lines, -1), "");
  EXPECT_EQ(LineOrEmpty(lines, 2), "");
  EXPECT_EQ(LineOrEmpty(lines, 1), "b");
  EXPECT_EQ(ValueAfterKey(lines, 2, "a"), "");
}

}  // namespace
