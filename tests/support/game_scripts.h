// Generator scripts that make the cube field come out as a test plans it.
#pragma once

#include "core/game/cube_field.h"
#include "core/game/game_parameters.h"

#include <algorithm>
#include <utility>
#include <vector>

// One planned series: the rows that take part, in the order they are drawn, and the cells
// (column, row) of those rows that hold a cube.
struct PlannedSeries {
  std::vector<int> rows;
  std::vector<std::pair<int, int>> cubes;
};

// Parameters under which GenerateField consumes exactly FieldScript(plan): every series has the
// same number of rows, and trud is 2 so that a draw of 0 is a cube and 1 an empty cell.
inline GameParameters PlannedParameters(const std::vector<PlannedSeries>& plan, int timeri) {
  GameParameters parameters;
  parameters.seria = static_cast<std::uint8_t>(plan.size());
  parameters.strok = static_cast<std::uint8_t>(plan.front().rows.size());
  parameters.timeri = timeri;
  parameters.trud = 2;
  return parameters;
}

// The draws of GenerateField for the plan: row picks first, then one draw per cell of a chosen
// row, column by column and top to bottom within a column.
inline std::vector<int> FieldScript(const std::vector<PlannedSeries>& plan) {
  std::vector<int> script;
  for (const auto& series : plan) {
    script.insert(script.end(), series.rows.begin(), series.rows.end());
    for (int column = 0; column < kFieldColumns; ++column) {
      for (int row = 0; row < kFieldRows; ++row) {
        if (std::find(series.rows.begin(), series.rows.end(), row) == series.rows.end()) continue;
        const bool cube = std::find(series.cubes.begin(), series.cubes.end(),
                                    std::make_pair(column, row)) != series.cubes.end();
        script.push_back(cube ? 0 : 1);
      }
    }
  }
  return script;
}
