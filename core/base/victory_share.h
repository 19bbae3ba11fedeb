// The share of victories among games as every table of results writes it: the results window,
// its spreadsheet file and the command line's table give the same figure for the same player.
#pragma once

#include <cstdint>
#include <string>

// The share in tenths of a percent, rounded half up with integers only (23 of 80 games, 28.75 %,
// is 288), so that no binary fraction can tip a figure that ends in 5 either way; 0 without
// games. Exact while 2000 victories fit 64 bits, far beyond any journal.
std::int64_t ShareTenths(std::int64_t victories, std::int64_t games);

// ShareTenths as whole percent, decimalPoint, and the tenth: "28.8" or "28,8".
std::string ShareText(std::int64_t victories, std::int64_t games, char decimalPoint);

// The heading of the share's column where the figures stand without their unit: in a terminal's
// table and in a spreadsheet file. UTF-8.
inline constexpr char kShareHeading[] = "Доля побед, %";
