#include "core/game/cube_field.h"

#include "core/base/random_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws for the cells of the chosen rows, in the binding order: column by column, and within a
// column from the top row down. A cell holds a cube when its draw is 0.
std::vector<int> CellDraws(const std::vector<int>& chosenRows, int trud, int pattern) {
  std::vector<int> draws;
  for (int column = 0; column < kFieldColumns; ++column) {
    for (int row : chosenRows) draws.push_back((column * 7 + row * 3 + pattern) % trud);
  }
  return draws;
}

bool ExpectedCube(const std::vector<int>& chosenRows, int trud, int pattern, int column, int row) {
  for (int chosen : chosenRows) {
    if (chosen == row) return (column * 7 + row * 3 + pattern) % trud == 0;
  }
  return false;
}

TEST(GenerateField, ConsumesDrawsInTheBindingOrder) {
  GameParameters parameters;
  parameters.seria = 2;
  parameters.strok = 2;
  parameters.trud = 3;

  // Series 0 draws rows 4, 4 again (discarded) and 7; series 1 draws rows 9 and 0.
  const std::vector<int> rows0 = {4, 7}, rows1 = {0, 9};
  std::vector<int> script = {4, 4, 7};
  for (int d : CellDraws(rows0, 3, 0)) script.push_back(d);
  script.push_back(9);
  script.push_back(0);
  for (int d : CellDraws(rows1, 3, 1)) script.push_back(d);

  // A field left over from a longer game, full of cubes: every flag must be rewritten.
  CubeField field;
  for (auto& column : field) {
    for (auto& cell : column) cell.assign(20, true);
  }

  ScriptedGenerator random(script);
  GenerateField(field, parameters, random);

  EXPECT_EQ(random.remaining(), 0u) << "draws left unused";
  std::vector<int> expectedRanges = {10, 10, 10};
  expectedRanges.insert(expectedRanges.end(), 28, 3);
  expectedRanges.insert(expectedRanges.end(), {10, 10});
  expectedRanges.insert(expectedRanges.end(), 28, 3);
  EXPECT_EQ(random.ranges(), expectedRanges);

  for (int column = 0; column < kFieldColumns; ++column) {
    for (int row = 0; row < kFieldRows; ++row) {
      const auto& cell = field[column][row];
      ASSERT_EQ(cell.size(), 2u);
      EXPECT_EQ(cell[0], ExpectedCube(rows0, 3, 0, column, row)) << column << "," << row;
      EXPECT_EQ(cell[1], ExpectedCube(rows1, 3, 1, column, row)) << column << "," << row;
    }
  }
}

TEST(PickSeriesRows, AllTenRowsDrawUntilEveryRowCameUp) {
  SeriesRows rows;
  rows.fill(false);
  ScriptedGenerator random({3, 3, 0, 1, 2, 4, 5, 6, 7, 8, 0, 9});
  PickSeriesRows(rows, 10, random);
  EXPECT_EQ(random.remaining(), 0u);
  for (bool row : rows) EXPECT_TRUE(row);
}

TEST(PickSeriesRows, ClearsTheRowsOfTheSeriesBefore) {
  SeriesRows rows;
  rows.fill(true);
  ScriptedGenerator random({6});
  PickSeriesRows(rows, 1, random);
  for (int row = 0; row < kFieldRows; ++row) EXPECT_EQ(rows[row], row == 6);
}

struct FieldCase {
  int seria, strok, trud;
  int cubesPerSeries;  // -1: depends on the draws
};

class GenerateFieldExtremes : public ::testing::TestWithParam<FieldCase> {};

TEST_P(GenerateFieldExtremes, KeepsTheShapeOfTheGame) {
  const FieldCase c = GetParam();
  GameParameters parameters;
  parameters.seria = static_cast<std::uint8_t>(c.seria);
  parameters.strok = static_cast<std::uint8_t>(c.strok);
  parameters.trud = static_cast<std::uint8_t>(c.trud);
  CubeField field;
  ClockSeededGenerator random;
  GenerateField(field, parameters, random);

  const int seria = std::max(c.seria, 1);
  const int strok = std::clamp(c.strok, 1, kFieldRows);
  for (int series = 0; series < seria; ++series) {
    int rowsWithCubes = 0;
    for (int row = 0; row < kFieldRows; ++row) {
      bool any = false;
      for (int column = 0; column < kFieldColumns; ++column) {
        ASSERT_EQ(field[column][row].size(), static_cast<std::size_t>(seria));
        any = any || field[column][row][series];
      }
      rowsWithCubes += any ? 1 : 0;
    }
    EXPECT_LE(rowsWithCubes, strok);
    if (c.cubesPerSeries >= 0) {
      EXPECT_EQ(CubesInSeries(field, series), c.cubesPerSeries);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerateFieldExtremes,
    ::testing::Values(FieldCase{2, 10, 1, 140},  // every cell of every row
                      FieldCase{20, 1, 1, 14},   // one whole row per series
                      FieldCase{1, 5, 3, -1}, FieldCase{20, 5, 10, -1},
                      // Values the game never passes must neither hang nor divide by zero.
                      FieldCase{0, 5, 3, -1}, FieldCase{3, 11, 1, 140}, FieldCase{3, 255, 0, 140},
                      FieldCase{3, 0, 1, 14}));

TEST(CubeChance, IsTrueOnlyForADrawOfZero) {
  ScriptedGenerator random({0, 1, 2});
  EXPECT_TRUE(CubeChance(3, random));
  EXPECT_FALSE(CubeChance(3, random));
  EXPECT_FALSE(CubeChance(3, random));
  EXPECT_EQ(random.ranges(), (std::vector<int>{3, 3, 3}));
}

}  // namespace
