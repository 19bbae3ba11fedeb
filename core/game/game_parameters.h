// The four game parameters, their defaults and the limits that the game and the dialog keep.
#pragma once

#include <cstdint>

struct GameParameters {
  std::uint8_t seria = 5;      // number of series in one game
  std::uint8_t strok = 5;      // rows that take part in each series
  std::int32_t timeri = 1500;  // delay between two series, ms
  std::uint8_t trud = 3;       // a cell of a chosen row holds a cube with a chance of 1 in trud

  friend bool operator==(const GameParameters&, const GameParameters&) = default;
};

// The ranges that the parameters dialog keeps.
struct ParameterLimits {
  static constexpr int kSeriaMin = 1, kSeriaMax = 20;
  static constexpr int kStrokMin = 1, kStrokMax = 10;
  static constexpr int kTimeriMin = 10, kTimeriMax = 10000;
  static constexpr int kTrudMin = 2, kTrudMax = 10;
};
