// The 14 x 10 cube field and its generation from the program's random generator.
#pragma once

#include "core/game/game_parameters.h"

#include <array>
#include <vector>

class RandomGenerator;

constexpr int kFieldColumns = 14;
constexpr int kFieldRows = 10;
constexpr int kCellSize = 40;

// CubeField[column][row][series] is true when that cell holds a cube in that series.
using CubeField = std::array<std::array<std::vector<bool>, kFieldRows>, kFieldColumns>;

// One flag per row: the rows that take part in the series being generated.
using SeriesRows = std::array<bool, kFieldRows>;

// True with a chance of 1 in trud: one draw(trud). A trud of 0 is taken as 1.
bool CubeChance(int trud, RandomGenerator& random);

// Sets exactly strok of the ten flags by drawing rows until that many distinct ones came up
// (repeats are drawn and discarded). A strok outside 1 to 10 is brought to the nearer end, so
// the loop always ends.
void PickSeriesRows(SeriesRows& rows, int strok, RandomGenerator& random);

// Rewrites every flag of every cell for a new game. The order of draws is part of the game:
// series by series, the row picks first, then one draw per cell of a chosen row, column by
// column from the left and top to bottom within a column. Parameters outside what the game can
// play (seria or trud of 0, strok above 10) are brought into range here as a last guard.
void GenerateField(CubeField& field, const GameParameters& parameters, RandomGenerator& random);

// Number of cubes of one series (the length of the flags may be shorter than series + 1 before
// the first game; such cells count as empty).
int CubesInSeries(const CubeField& field, int series);
