/*
 * Tests the bytes that SpreadsheetCsv makes from rows of fields. One table pairs rows with the
 * expected text, and a single loop compares them. The byte-order mark is added in that loop, so
 * even an empty table must yield it.
 */
#include "core/base/spreadsheet_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Csv(const std::vector<QStringList>& rows) {
  const QByteArray bytes = SpreadsheetCsv(rows);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

const std::string kBom = "\xEF\xBB\xBF";

// Where a field needs both treatments, the apostrophe goes in first and the quotes around the
// result: =a;b becomes '=a;b and then "'=a;b". A minus counts as a formula start, so -3 gets an
// apostrophe too.
TEST(SpreadsheetCsv, WritesEachFieldSoThatASpreadsheetReadsItBack) {
  const struct {
    const char* what;
    std::vector<QStringList> rows;
    std::string bytes;  // after the byte-order mark
  } cases[] = {
      {"no rows", {}, ""},
      {"plain fields: ';' between, CR LF after every row, UTF-8",
       {{"Игрок", "Игр"}, {"Маша", "4"}},
       "Игрок;Игр\r\nМаша;4\r\n"},
      {"empty fields and a row of one", {{"", "", "x"}, {"y"}}, ";;x\r\ny\r\n"},
      {"a decimal comma needs no quotes", {{"75,0"}}, "75,0\r\n"},
      {"';', quotes, CR and LF quoted, quotes doubled",
       {{"a;b", "say \"hi\"", "one\ntwo", "cr\rx", "\""}},
       "\"a;b\";\"say \"\"hi\"\"\";\"one\ntwo\";\"cr\rx\";\"\"\"\"\r\n"},
      {"formula starts get a leading apostrophe",
       {{"=1+1", "+7", "-3", "@SUM(A1)", "\tx", "a=b", "'x", " =x"}},
       "'=1+1;'+7;'-3;'@SUM(A1);'\tx;a=b;'x; =x\r\n"},
      {"a formula start that needs quotes too", {{"=a;b", "\rx"}}, "\"'=a;b\";\"'\rx\"\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Csv(c.rows), kBom + c.bytes) << c.what;
  }
}

}  // namespace
