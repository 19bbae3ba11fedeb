// The texts of the history journal's lines: an arrival, a parameters change, a victory and a
// defeat, in Windows-1251 as the journal keeps them.
#pragma once

#include "core/game/game_parameters.h"

#include <cstdint>
#include <string>

std::string ArrivalLine(const std::string& playerName, const std::string& stamp);
std::string ParametersLine(const GameParameters& parameters);
std::string VictoryLine(std::int32_t answer);
std::string DefeatLine(std::int32_t rightTotal, std::int32_t answer);
