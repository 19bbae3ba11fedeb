// The history journal read back: per player their visits, games and victories, per game its two
// numbers, for the results window and the --results command.
#pragma once

#include "core/game/game_parameters.h"
#include "core/game/journal_lines.h"
#include "core/storage/text_file_store.h"

#include <QDate>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One result line.
struct GameRecord {
  std::int32_t rightTotal = 0;
  std::int32_t answer = 0;
  bool victory = false;
  // The parameters this game was played with differ from those of the player's game before it:
  // parameters lines between the two changed the game (lines that set the same values again do
  // not).
  bool parametersChanged = false;
  // Index into JournalSummary::parameterSets of the last parameters line before the game; -1
  // when no parameters line came before it.
  std::int32_t parameters = -1;
};

// One run of the program: an arrival line and the results after it.
struct VisitRecord {
  QDate date;  // null for the results that stand before the journal's first arrival line
  std::int32_t games = 0;
  std::int32_t victories = 0;
};

struct PlayerSummary {
  std::string name;  // Windows-1251, as the arrival lines write it
  std::int64_t visits = 0;  // arrival lines
  std::int64_t games = 0;
  std::int64_t victories = 0;
  QDate lastVisit;  // date of the last arrival line; null when there was none
  std::vector<VisitRecord> visitList;
  std::vector<GameRecord> gameList;  // in the journal's order; empty unless games were kept

  // Victories per game, 0 to 1; 0 without games.
  double VictoryShare() const {
    return games > 0 ? static_cast<double>(victories) / static_cast<double>(games) : 0.0;
  }
};

struct JournalSummary {
  std::vector<PlayerSummary> players;  // in the order of their first line in the journal
  std::vector<GameParameters> parameterSets;  // every parameters line's values, in order
  std::int64_t lines = 0;  // every line, blank ones included
  // Lines that are none of the four kinds the game writes (another program's, damaged bytes);
  // blank lines are not counted: they carry nothing, and a journal whose lines end in LF CR
  // splits into a blank line after every one.
  std::int64_t unrecognisedLines = 0;

  const PlayerSummary* Find(const std::string& name) const;
};

// Builds the summary line by line, as the journal is read.
class JournalSummariser {
 public:
  // keepGames: whether each player's games and visits are kept (the window's chart), or only
  // the counts (the command line's table), which needs memory for the players alone.
  explicit JournalSummariser(bool keepGames = true) : keepGames_(keepGames) {}

  // whole false: the line went on beyond what was handed on; such a line is none the game wrote.
  void Add(std::string_view line, bool whole = true);
  JournalSummary Finish();

 private:
  PlayerSummary& Player(std::string_view name);
  PlayerSummary& CurrentPlayer();
  void AddGame(const GameRecord& game);
  // Whether two indices into parameterSets (-1: before any parameters line) hold the same
  // values.
  bool SameParameters(std::int32_t a, std::int32_t b) const;

  static constexpr std::int32_t kNoGameYet = -2;
  bool keepGames_;
  JournalSummary summary_;
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t current_ = 0;
  bool hasCurrent_ = false;
  // Per player, the parameters of their last game (an index as in GameRecord::parameters), or
  // kNoGameYet.
  std::vector<std::int32_t> lastParameters_;
};

// The journal at path summarised, read as a stream under the shared lock that loading takes,
// never written. summary is complete only on FileStatus::kDone; a missing journal gives
// kMissing and an empty summary. waitOutHolds as for ReadTextLineStarts: false gives a journal
// that another process holds one attempt, without a pause, and kHeld.
FileStatus SummariseJournal(const std::string& path, JournalSummary& summary,
                              bool keepGames = true, bool waitOutHolds = true);

// A visit's date as the results show it, ДД.ММ.ГГГГ; empty for a null date (results that no
// arrival line precedes).
QString VisitDateText(const QDate& date);

// The longest line the game can write, with room to spare: a name of the prompt's 18
// characters and a stamp make some 45 bytes, the parameters line about 70. Longer lines are
// read only this far, and are none of the game's.
inline constexpr std::size_t kLongestJournalLine = 256;
