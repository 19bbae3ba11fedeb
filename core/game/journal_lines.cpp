#include "core/game/journal_lines.h"

#include "core/base/win1251.h"

#include <limits>

namespace {

// The fixed pieces of the lines, for the writers and the readers alike.
struct LinePieces {
  std::string arrival = " :> ";
  std::string seria = Win1251("   Параметры: seria = ");
  std::string strok = "; strok = ";
  std::string timeri = "; timeri = ";
  std::string trud = "; trud = ";
  std::string victory = Win1251("   Победа! Всего \"");
  std::string victoryEnd = "\"";
  std::string defeat = Win1251("   Поражение! Правильный ответ ");
  std::string defeatMiddle = Win1251(", а не ");
  std::string defeatEnd = "!";
};

const LinePieces& Pieces() {
  static const LinePieces pieces;
  return pieces;
}

// The stamp NowStamp writes: "dd.mm.yyyy hh?nn?ss", ? the locale's one-character separator.
constexpr std::size_t kStampLength = 19;

// Takes prefix off the front of text; false when text does not begin with it.
bool Take(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Takes off the front of text an integer in exactly the form std::to_string gives an int32:
// an optional minus, no plus, no leading zero, no "-0", within range.
std::optional<std::int32_t> TakeInteger(std::string_view& text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) at = 1;
  const std::size_t first = at;
  std::int64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    ++at;
  }
  const std::size_t digits = at - first;
  if (digits == 0) return std::nullopt;
  if (text[first] == '0' && (digits > 1 || negative)) return std::nullopt;
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  text.remove_prefix(at);
  return static_cast<std::int32_t>(value);
}

// A value of a parameter kept in a byte; the writer cannot write one beyond a byte's range.
std::optional<std::uint8_t> TakeByte(std::string_view& text) {
  const auto value = TakeInteger(text);
  if (!value || *value < 0 || *value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The date of a stamp in NowStamp's form that names a real moment; a null date otherwise.
QDate ReadStamp(std::string_view stamp) {
  if (stamp.size() != kStampLength) return {};
  static constexpr std::size_t kDigits[] = {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15, 17, 18};
  for (const std::size_t at : kDigits) {
    if (!IsDigit(stamp[at])) return {};
  }
  if (stamp[2] != '.' || stamp[5] != '.' || stamp[10] != ' ') return {};
  // The separator is the same one twice, and never a digit.
  if (stamp[13] != stamp[16] || IsDigit(stamp[13])) return {};
  if (TwoDigits(stamp, 11) > 23 || TwoDigits(stamp, 14) > 59 || TwoDigits(stamp, 17) > 59) {
    return {};
  }
  const QDate date(TwoDigits(stamp, 6) * 100 + TwoDigits(stamp, 8), TwoDigits(stamp, 3),
                   TwoDigits(stamp, 0));
  return date.isValid() ? date : QDate();
}

}  // namespace

std::string UnnamedPlayer() { return Win1251("Игрок"); }

std::string ArrivalLine(const std::string& playerName, const std::string& stamp) {
  return playerName + Pieces().arrival + stamp;
}

std::string ParametersLine(const GameParameters& parameters) {
  const LinePieces& p = Pieces();
  return p.seria + std::to_string(parameters.seria) + p.strok + std::to_string(parameters.strok) +
         p.timeri + std::to_string(parameters.timeri) + p.trud + std::to_string(parameters.trud);
}

std::string VictoryLine(std::int32_t answer) {
  return Pieces().victory + std::to_string(answer) + Pieces().victoryEnd;
}

std::string DefeatLine(std::int32_t rightTotal, std::int32_t answer) {
  const LinePieces& p = Pieces();
  return p.defeat + std::to_string(rightTotal) + p.defeatMiddle + std::to_string(answer) +
         p.defeatEnd;
}

std::optional<ArrivalFields> ReadArrivalLine(std::string_view line) {
  // The name may hold anything, the arrow included; the stamp after the last arrow cannot.
  const std::string& arrow = Pieces().arrival;
  if (line.size() < arrow.size() + kStampLength + 1) return std::nullopt;  // a name of one byte
  const std::size_t nameEnd = line.size() - kStampLength - arrow.size();
  if (line.substr(nameEnd, arrow.size()) != arrow) return std::nullopt;
  const QDate date = ReadStamp(line.substr(line.size() - kStampLength));
  if (!date.isValid()) return std::nullopt;
  return ArrivalFields{line.substr(0, nameEnd), date};
}

std::optional<GameParameters> ReadParametersLine(std::string_view line) {
  const LinePieces& p = Pieces();
  if (!Take(line, p.seria)) return std::nullopt;
  const auto seria = TakeByte(line);
  if (!seria || !Take(line, p.strok)) return std::nullopt;
  const auto strok = TakeByte(line);
  if (!strok || !Take(line, p.timeri)) return std::nullopt;
  const auto timeri = TakeInteger(line);
  if (!timeri || !Take(line, p.trud)) return std::nullopt;
  const auto trud = TakeByte(line);
  if (!trud || !line.empty()) return std::nullopt;
  GameParameters parameters;
  parameters.seria = *seria;
  parameters.strok = *strok;
  parameters.timeri = *timeri;
  parameters.trud = *trud;
  return parameters;
}

std::optional<std::int32_t> ReadVictoryLine(std::string_view line) {
  if (!Take(line, Pieces().victory)) return std::nullopt;
  const auto answer = TakeInteger(line);
  if (!answer || line != Pieces().victoryEnd) return std::nullopt;
  return answer;
}

std::optional<DefeatFields> ReadDefeatLine(std::string_view line) {
  const LinePieces& p = Pieces();
  if (!Take(line, p.defeat)) return std::nullopt;
  const auto rightTotal = TakeInteger(line);
  if (!rightTotal || !Take(line, p.defeatMiddle)) return std::nullopt;
  const auto answer = TakeInteger(line);
  if (!answer || line != p.defeatEnd) return std::nullopt;
  return DefeatFields{*rightTotal, *answer};
}
