#include "core/storage/journal_summary.h"

#include "core/base/win1251.h"

#include <limits>
#include <utility>

namespace {

// The fixed pieces of the lines, as history_journal.cpp writes them.
struct LinePieces {
  std::string arrival = " :> ";
  std::string victory = Win1251("   Победа! Всего \"");
  std::string defeat = Win1251("   Поражение! Правильный ответ ");
  std::string defeatMiddle = Win1251(", а не ");
  std::string parameters = Win1251("   Параметры: seria = ");
};

const LinePieces& Pieces() {
  static const LinePieces pieces;
  return pieces;
}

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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// "dd.mm.yyyy hh?nn?ss", ? being the locale's one-character time separator; the date when the
// stamp has that form and names a real moment.
QDate ReadStamp(std::string_view stamp) {
  if (stamp.size() != 19) return {};
  static constexpr std::size_t kDigits[] = {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15, 17, 18};
  for (const std::size_t at : kDigits) {
    if (!IsDigit(stamp[at])) return {};
  }
  if (stamp[2] != '.' || stamp[5] != '.' || stamp[10] != ' ') return {};
  // The separator is the same one twice, and never a digit (the digits were checked around it).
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

std::optional<ArrivalFields> ReadArrivalLine(std::string_view line) {
  // The name may hold anything, " :> " included; the stamp after the last piece cannot.
  constexpr std::size_t kStamp = 19;
  const std::string& piece = Pieces().arrival;
  if (line.size() < piece.size() + kStamp + 1) return std::nullopt;  // a name of one character
  const std::size_t nameEnd = line.size() - kStamp - piece.size();
  if (line.substr(nameEnd, piece.size()) != piece) return std::nullopt;
  const QDate date = ReadStamp(line.substr(line.size() - kStamp));
  if (!date.isValid()) return std::nullopt;
  return ArrivalFields{line.substr(0, nameEnd), date};
}

std::optional<GameParameters> ReadParametersLine(std::string_view line) {
  if (!Take(line, Pieces().parameters)) return std::nullopt;
  GameParameters parameters;
  const auto seria = TakeInteger(line);
  if (!seria || !Take(line, "; strok = ")) return std::nullopt;
  const auto strok = TakeInteger(line);
  if (!strok || !Take(line, "; timeri = ")) return std::nullopt;
  const auto timeri = TakeInteger(line);
  if (!timeri || !Take(line, "; trud = ")) return std::nullopt;
  const auto trud = TakeInteger(line);
  if (!trud || !line.empty()) return std::nullopt;
  // Three of them are bytes: the game cannot write a value beyond a byte's range.
  for (const std::int32_t value : {*seria, *strok, *trud}) {
    if (value < 0 || value > 255) return std::nullopt;
  }
  parameters.seria = static_cast<std::uint8_t>(*seria);
  parameters.strok = static_cast<std::uint8_t>(*strok);
  parameters.timeri = *timeri;
  parameters.trud = static_cast<std::uint8_t>(*trud);
  return parameters;
}

std::optional<std::int32_t> ReadVictoryLine(std::string_view line) {
  if (!Take(line, Pieces().victory)) return std::nullopt;
  const auto answer = TakeInteger(line);
  if (!answer || line != "\"") return std::nullopt;
  return answer;
}

std::optional<GameRecord> ReadDefeatLine(std::string_view line) {
  if (!Take(line, Pieces().defeat)) return std::nullopt;
  const auto rightTotal = TakeInteger(line);
  if (!rightTotal || !Take(line, Pieces().defeatMiddle)) return std::nullopt;
  const auto answer = TakeInteger(line);
  if (!answer || line != "!") return std::nullopt;
  GameRecord game;
  game.rightTotal = *rightTotal;
  game.answer = *answer;
  game.victory = false;
  return game;
}

const PlayerSummary* JournalSummary::Find(const std::string& name) const {
  for (const PlayerSummary& player : players) {
    if (player.name == name) return &player;
  }
  return nullptr;
}

PlayerSummary& JournalSummariser::Player(std::string_view name) {
  const auto [at, added] = index_.try_emplace(std::string(name), summary_.players.size());
  if (added) {
    summary_.players.push_back(PlayerSummary{});
    summary_.players.back().name = std::string(name);
    lastParameters_.push_back(kNoGameYet);
  }
  current_ = at->second;
  hasCurrent_ = true;
  return summary_.players[current_];
}

PlayerSummary& JournalSummariser::CurrentPlayer() {
  if (hasCurrent_) return summary_.players[current_];
  // Results with no arrival line before them: the game's own name for a player without one.
  PlayerSummary& player = Player(UnnamedPlayer());
  if (keepGames_) player.visitList.push_back(VisitRecord{});
  return player;
}

bool JournalSummariser::SameParameters(std::int32_t a, std::int32_t b) const {
  if (a < 0 || b < 0) return a == b;
  return summary_.parameterSets[static_cast<std::size_t>(a)] ==
         summary_.parameterSets[static_cast<std::size_t>(b)];
}

void JournalSummariser::AddGame(const GameRecord& result) {
  PlayerSummary& player = CurrentPlayer();
  ++player.games;
  if (result.victory) ++player.victories;
  const auto parameters = static_cast<std::int32_t>(summary_.parameterSets.size()) - 1;
  std::int32_t& last = lastParameters_[current_];
  // Lines that set the values the player last played with again change nothing for them.
  const bool changed = last != kNoGameYet && !SameParameters(last, parameters);
  last = parameters;
  if (!keepGames_) return;
  GameRecord game = result;
  game.parametersChanged = changed;
  game.parameters = parameters;
  player.gameList.push_back(game);
  VisitRecord& visit = player.visitList.back();
  ++visit.games;
  if (game.victory) ++visit.victories;
}

void JournalSummariser::Add(std::string_view line, bool whole) {
  ++summary_.lines;
  if (line.find_first_not_of(' ') == std::string_view::npos && whole) return;  // blank
  if (!whole) {
    ++summary_.unrecognisedLines;
    return;
  }
  // The three indented kinds first: their fixed pieces are told apart by a few bytes, and none
  // of them ends in a stamp as an arrival line does.
  if (line.size() > 3 && line[0] == ' ' && line[1] == ' ' && line[2] == ' ') {
    if (const auto answer = ReadVictoryLine(line)) {
      GameRecord game;
      game.rightTotal = *answer;
      game.answer = *answer;
      game.victory = true;
      AddGame(game);
      return;
    }
    if (const auto game = ReadDefeatLine(line)) {
      AddGame(*game);
      return;
    }
    if (const auto parameters = ReadParametersLine(line)) {
      summary_.parameterSets.push_back(*parameters);
      return;
    }
  }
  if (const auto arrival = ReadArrivalLine(line)) {
    PlayerSummary& player = Player(arrival->name);
    ++player.visits;
    player.lastVisit = arrival->date;
    if (keepGames_) player.visitList.push_back(VisitRecord{arrival->date, 0, 0});
    return;
  }
  ++summary_.unrecognisedLines;
}

JournalSummary JournalSummariser::Finish() {
  JournalSummary finished = std::move(summary_);
  *this = JournalSummariser(keepGames_);
  return finished;
}

StreamedRead SummariseJournal(const std::string& path, JournalSummary& summary, bool keepGames) {
  JournalSummariser summariser(keepGames);
  const StreamedRead outcome = ReadTextLineStarts(
      path, kLongestJournalLine,
      [&summariser](std::string_view line, bool whole) { summariser.Add(line, whole); });
  summary = outcome == StreamedRead::kRead ? summariser.Finish() : JournalSummary{};
  return outcome;
}
