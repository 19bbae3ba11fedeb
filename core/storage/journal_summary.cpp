/*
 * Folds a journal, read line by line, into totals per player. An arrival line selects the current
 * player, and the results after it count for that player until the next arrival. A parameters line
 * belongs to no player: it applies to whichever game comes next. The order of lines therefore
 * decides the outcome, so they must be added as the journal holds them, with Finish called last.
 */
#include "core/storage/journal_summary.h"

#include <utility>

const PlayerSummary* JournalSummary::Find(const std::string& name) const {
  for (const PlayerSummary& player : players) {
    if (player.name == name) return &player;
  }
  return nullptr;
}

PlayerSummary& JournalSummariser::Player(std::string_view name) {
  // index_, players and lastParameters_ grow together, so one position serves all three. The
  // returned reference holds only until another player is added.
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
  // AddGame takes visitList.back(), so the list needs an entry here, although no arrival is
  // counted in visits.
  if (keepGames_) player.visitList.push_back(VisitRecord{});
  return player;
}

bool JournalSummariser::SameParameters(std::int32_t a, std::int32_t b) const {
  // A negative index has no values to look up: -1 matches only -1 and differs from every stored
  // set.
  if (a < 0 || b < 0) return a == b;
  return summary_.parameterSets[static_cast<std::size_t>(a)] ==
         summary_.parameterSets[static_cast<std::size_t>(b)];
}

void JournalSummariser::AddGame(const GameRecord& result) {
  PlayerSummary& player = CurrentPlayer();
  ++player.games;
  if (result.victory) ++player.victories;
  // The newest set's index, or -1 while there is none. With sets A, B, A and one player's games
  // after the first and third, last is 0 and parameters is 2, yet the values match, so changed is
  // false.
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
  // An overlong line counts as unrecognised even when the part handed on is all blanks.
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
    if (const auto defeat = ReadDefeatLine(line)) {
      GameRecord game;
      game.rightTotal = defeat->rightTotal;
      game.answer = defeat->answer;
      game.victory = false;
      AddGame(game);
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
  // The move takes the players that index_ and current_ refer to, so all state is reset together;
  // keepGames_ alone carries over.
  JournalSummary finished = std::move(summary_);
  *this = JournalSummariser(keepGames_);
  return finished;
}

FileStatus SummariseJournal(const std::string& path, JournalSummary& summary, bool keepGames,
                              bool waitOutHolds) {
  JournalSummariser summariser(keepGames);
  const FileStatus outcome = ReadTextLineStarts(
      path, kLongestJournalLine,
      [&summariser](std::string_view line, bool whole) { summariser.Add(line, whole); },
      waitOutHolds);
  // A read that fails midway discards what was already counted, so the caller gets no partial
  // totals.
  summary = outcome == FileStatus::kDone ? summariser.Finish() : JournalSummary{};
  return outcome;
}

QString VisitDateText(const QDate& date) {
  return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
