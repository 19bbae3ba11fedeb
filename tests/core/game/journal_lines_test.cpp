/*
 * Pins the exact bytes of the journal lines: each case holds a line made by one of the builders
 * and the text it must equal once that is converted to Windows-1251.
 */
#include "core/game/journal_lines.h"

#include "core/base/win1251.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FormatCase {
  std::string line;
  const char* expected;  // UTF-8 here; the journal holds its Windows-1251 form
};

// GoogleTest finds this by argument-dependent lookup and names a case by its readable text instead
// of dumping the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.expected; }

class JournalLineTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(JournalLineTable, HasTheExactForm) {
  EXPECT_EQ(GetParam().line, Win1251(GetParam().expected));
}

// ParametersLine takes its numbers in the order in which the line prints them. Totals and answers
// below zero keep their sign.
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

}  // namespace
