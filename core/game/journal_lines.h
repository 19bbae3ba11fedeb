// The texts of the history journal's lines: an arrival, a parameters change, a victory and a
// defeat, in Windows-1251 as the journal keeps them; and the same lines read back.
#pragma once

#include "core/game/game_parameters.h"

#include <QDate>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The name the game gives a player who leaves the name prompt empty (Windows-1251); the
// journal's readers give it to results that no arrival line precedes.
std::string UnnamedPlayer();

std::string ArrivalLine(const std::string& playerName, const std::string& stamp);
std::string ParametersLine(const GameParameters& parameters);
std::string VictoryLine(std::int32_t answer);
std::string DefeatLine(std::int32_t rightTotal, std::int32_t answer);

// Each reader gives the values a line was made from by the writer above, and nothing for any
// line that writer cannot have made: numbers exactly as they are written (no plus, no leading
// zero, within range), every fixed piece byte for byte, nothing before or after.
struct ArrivalFields {
  std::string_view name;  // part of the line read
  QDate date;             // of the stamp, which must name a real moment
};
std::optional<ArrivalFields> ReadArrivalLine(std::string_view line);
std::optional<GameParameters> ReadParametersLine(std::string_view line);
std::optional<std::int32_t> ReadVictoryLine(std::string_view line);  // the answer
struct DefeatFields {
  std::int32_t rightTotal;
  std::int32_t answer;
};
std::optional<DefeatFields> ReadDefeatLine(std::string_view line);
