/*
 * Fills the field from the generator passed in and counts cubes per series. GenerateField sizes
 * the cells, then for each series has PickSeriesRows choose rows and CubeChance settle their
 * cells.
 */
#include "core/game/cube_field.h"

#include "core/base/random_generator.h"

#include <algorithm>

bool CubeChance(int trud, RandomGenerator& random) { return random.draw(std::max(trud, 1)) == 0; }

void PickSeriesRows(SeriesRows& rows, int strok, RandomGenerator& random) {
  const int wanted = std::clamp(strok, 1, kFieldRows);
  rows.fill(false);
  int chosen = 0;
  do {
    const int row = random.draw(kFieldRows);
    if (!rows[row]) {
      rows[row] = true;
      ++chosen;
    }
  } while (chosen < wanted);
}

void GenerateField(CubeField& field, const GameParameters& parameters, RandomGenerator& random) {
  const int seria = std::max<int>(parameters.seria, 1);
  for (auto& column : field) {
    // Sizes and clears the flags, so the indexing by series below stays in bounds.
    for (auto& cell : column) cell.assign(seria, false);
  }
  SeriesRows rows{};
  for (int series = 0; series < seria; ++series) {
    PickSeriesRows(rows, parameters.strok, random);
    for (int column = 0; column < kFieldColumns; ++column) {
      for (int row = 0; row < kFieldRows; ++row) {
        // The && skips the draw for rows not chosen: with strok 5, a series makes 5 x 14 = 70 cell
        // draws. Drawing for other rows would shift every later result.
        field[column][row][series] = rows[row] && CubeChance(parameters.trud, random);
      }
    }
  }
}

int CubesInSeries(const CubeField& field, int series) {
  int count = 0;
  for (const auto& column : field) {
    for (const auto& cell : column) {
      if (series >= 0 && series < static_cast<int>(cell.size()) && cell[series]) ++count;
    }
  }
  return count;
}
