#include "core/game/journal_lines.h"

#include "core/base/win1251.h"

std::string ArrivalLine(const std::string& playerName, const std::string& stamp) {
  return playerName + " :> " + stamp;
}

std::string ParametersLine(const GameParameters& parameters) {
  return Win1251("   Параметры: seria = ") + std::to_string(parameters.seria) +
         "; strok = " + std::to_string(parameters.strok) +
         "; timeri = " + std::to_string(parameters.timeri) +
         "; trud = " + std::to_string(parameters.trud);
}

std::string VictoryLine(std::int32_t answer) {
  return Win1251("   Победа! Всего \"") + std::to_string(answer) + "\"";
}

std::string DefeatLine(std::int32_t rightTotal, std::int32_t answer) {
  return Win1251("   Поражение! Правильный ответ ") + std::to_string(rightTotal) +
         Win1251(", а не ") + std::to_string(answer) + "!";
}
