#include "core/game/journal_lines.h"

#include "core/base/text_helpers.h"
#include "core/base/win1251.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

struct FormatCase {
  std::string line;
  const char* expected;  // UTF-8 here; the journal holds its Windows-1251 form
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.expected; }

class JournalLineTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(JournalLineTable, HasTheExactForm) {
  EXPECT_EQ(GetParam().line, Win1251(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, JournalLineTable,
    ::testing::Values(FormatCase{ArrivalLine(Win1251("Маша"), "01.02.2024 09:05:07"),
                                 "Маша :> 01.02.2024 09:05:07"},
                      FormatCase{ParametersLine({7, 3, 2000, 4}),
                                 "   Параметры: seria = 7; strok = 3; timeri = 2000; trud = 4"},
                      FormatCase{ParametersLine({20, 10, 10000, 10}),
                                 "   Параметры: seria = 20; strok = 10; timeri = 10000; trud = 10"},
                      FormatCase{VictoryLine(37), "   Победа! Всего \"37\""},
                      FormatCase{VictoryLine(-3), "   Победа! Всего \"-3\""},
                      FormatCase{DefeatLine(40, 38), "   Поражение! Правильный ответ 40, а не 38!"},
                      FormatCase{DefeatLine(0, -12),
                                 "   Поражение! Правильный ответ 0, а не -12!"}));

// The reader knows each kind exactly as the writer makes it, for every value the writer takes.
TEST(JournalLineReaders, ReadBackEveryLineTheGameWrites) {
  for (const std::int32_t value :
       {0, 1, 9, 10, 37, -1, -3, 999999, std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(ReadVictoryLine(VictoryLine(value)), value);
    const auto defeat = ReadDefeatLine(DefeatLine(value, value / -2));
    ASSERT_TRUE(defeat) << value;
    EXPECT_EQ(defeat->rightTotal, value);
    EXPECT_EQ(defeat->answer, value / -2);
  }
  for (const GameParameters& parameters :
       {GameParameters{}, GameParameters{1, 1, 10, 2}, GameParameters{20, 10, 10000, 10},
        GameParameters{255, 0, -5, 255}}) {
    EXPECT_EQ(ReadParametersLine(ParametersLine(parameters)), parameters);
  }
  const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
  for (const char separator : {':', '.', ' ', '-'}) {
    const std::string line = ArrivalLine(Win1251("Маша"), FormatStamp(moment, separator));
    const auto arrival = ReadArrivalLine(line);
    ASSERT_TRUE(arrival) << line;
    EXPECT_EQ(arrival->name, Win1251("Маша"));
    EXPECT_EQ(arrival->date, QDate(2024, 3, 5));
  }
}

// Lines the writers cannot have made: each reader refuses them, whatever else they resemble.
TEST(JournalLineReaders, RefuseEveryOtherLine) {
  const struct {
    const char* line;  // UTF-8 here; read as its Windows-1251 form
  } cases[] = {
      {"   Победа! Всего \"05\""},   {"   Победа! Всего \"+5\""},  {"   Победа! Всего \"-0\""},
      {"   Победа! Всего \"2147483648\""}, {"   Победа! Всего \"5\" "}, {"  Победа! Всего \"5\""},
      {"   победа! Всего \"5\""},   {"   Победа! Всего \"\""},
      {"   Поражение! Правильный ответ 40, а не 38"},
      {"   Поражение! Правильный ответ 40,а не 38!"},
      {"   Поражение! Правильный ответ , а не 38!"},
      {"   Параметры: seria = 7; strok = 3; timeri = 2000"},
      {"   Параметры: seria = 256; strok = 3; timeri = 2000; trud = 4"},
      {"   Параметры: seria = 7; strok = -1; timeri = 2000; trud = 4"},
      {"Петя :> 31.02.2024 10:11:12"}, {"Петя :> 01.02.2024 24:11:12"},
      {"Петя :> 01.02.2024 10:60:12"}, {"Петя :> 01.02.2024 10:11"},
      {"Петя :> 01.02.2024 10:11:123"}, {"Петя :> 01.02.2024 10:11-12"},
      {"Петя :> 01.02.2024 1011:1:12"}, {"Петя :> 01/02/2024 10:11:12"},
      {"Петя:> 01.02.2024 10:11:12"},  {" :> 01.02.2024 10:11:12"},
  };
  for (const auto& c : cases) {
    const std::string line = Win1251(c.line);
    EXPECT_FALSE(ReadVictoryLine(line)) << c.line;
    EXPECT_FALSE(ReadDefeatLine(line)) << c.line;
    EXPECT_FALSE(ReadParametersLine(line)) << c.line;
    EXPECT_FALSE(ReadArrivalLine(line)) << c.line;
  }
}

}  // namespace
