// The four game parameters, each with its default and the limits that the game and the
// parameters dialog keep; every other place takes them from here.
#pragma once

#include <algorithm>
#include <cstdint>

// A parameter's default (also the settings file's value for a missing or unreadable key) and
// the range the parameters dialog keeps it in.
struct ParameterRule {
  int fallback;
  int min;
  int max;
};

inline constexpr ParameterRule kSeriaRule{5, 1, 20};          // series in one game
inline constexpr ParameterRule kStrokRule{5, 1, 10};          // rows that take part in a series
inline constexpr ParameterRule kTimeriRule{1500, 10, 10000};  // delay between two series, ms
inline constexpr ParameterRule kTrudRule{3, 2, 10};           // a cube with a chance of 1 in trud

struct GameParameters {
  std::uint8_t seria = kSeriaRule.fallback;
  std::uint8_t strok = kStrokRule.fallback;
  std::int32_t timeri = kTimeriRule.fallback;
  std::uint8_t trud = kTrudRule.fallback;

  friend bool operator==(const GameParameters&, const GameParameters&) = default;
};

// seria and strok are 8-bit: a number keeps its low 8 bits, which are then brought into the
// rule's range (-5 is 251 and ends at the top), both at start-up and in the dialog.
constexpr std::uint8_t LimitedByte(std::int32_t value, const ParameterRule& rule) {
  return static_cast<std::uint8_t>(std::clamp<int>(value & 0xFF, rule.min, rule.max));
}
