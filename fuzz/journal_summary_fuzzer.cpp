// The journal read back on any file bytes, through the real file routines in a scratch folder:
// the streamed reader hands on every line the bytes hold, cut to the length asked for and said
// to be cut exactly when it was; the summary counts every line once (blank, recognised or not),
// gives each game to one player, and its counts are the same with and without the games kept;
// and every line the game writes, for any values, is read back as what it was written from.
#include "core/game/journal_lines.h"
#include "core/storage/history_journal.h"
#include "core/storage/journal_summary.h"
#include "core/storage/text_file_store.h"
#include "fuzz_support.h"
#include "tests/support/storage_test_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The game's own lines come up often, with values of every kind, between breaks, NULs and
// random bytes; now and then a line longer than the reader keeps.
std::string JournalBytes(FuzzedDataProvider& data) {
  std::string bytes;
  while (data.remaining_bytes() > 0 && bytes.size() < 8192) {
    switch (data.ConsumeIntegralInRange(0, 9)) {
      case 0:
        bytes += ArrivalLine(data.ConsumeRandomLengthString(20),
                             data.ConsumeBool() ? "01.02.2024 10:20:30"
                                                : data.ConsumeRandomLengthString(19));
        break;
      case 1:
        bytes += VictoryLine(data.ConsumeIntegral<std::int32_t>());
        break;
      case 2:
        bytes += DefeatLine(data.ConsumeIntegral<std::int32_t>(), data.ConsumeIntegral<std::int32_t>());
        break;
      case 3:
        bytes += ParametersLine({data.ConsumeIntegral<std::uint8_t>(),
                                 data.ConsumeIntegral<std::uint8_t>(),
                                 data.ConsumeIntegral<std::int32_t>(),
                                 data.ConsumeIntegral<std::uint8_t>()});
        break;
      case 4:
        bytes += std::string(data.ConsumeIntegralInRange<std::size_t>(0, 70000), 'x');
        break;
      case 5:
        bytes += std::string(1, '\0');
        break;
      default: {
        static const char* const kBreaks[] = {"\r\n", "\r", "\n", "\n\r"};
        bytes += data.ConsumeBool() ? std::string(kBreaks[data.ConsumeIntegralInRange(0, 3)])
                                    : data.ConsumeRandomLengthString(24);
      }
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const ScratchFolder folder;  // for the whole run
  FuzzedDataProvider data(bytes, size);
  const std::string path = HistoryPath(folder.path());

  // Values the game writes come back from the lines it writes them in.
  const auto a = data.ConsumeIntegral<std::int32_t>();
  const auto b = data.ConsumeIntegral<std::int32_t>();
  FUZZ_CHECK(ReadVictoryLine(VictoryLine(a)) == a);
  const auto defeat = ReadDefeatLine(DefeatLine(a, b));
  FUZZ_CHECK(defeat && defeat->rightTotal == a && defeat->answer == b);
  const GameParameters parameters{data.ConsumeIntegral<std::uint8_t>(),
                                  data.ConsumeIntegral<std::uint8_t>(), b,
                                  data.ConsumeIntegral<std::uint8_t>()};
  FUZZ_CHECK(ReadParametersLine(ParametersLine(parameters)) == parameters);

  const std::size_t longest = data.ConsumeIntegralInRange<std::size_t>(1, 300);
  const std::string original = JournalBytes(data);
  WriteBytes(path, original);
  const std::vector<std::string> expected = ExpectedLines(original);

  // The reader: every line, cut where it is longer than asked, and said so exactly then.
  std::vector<std::pair<std::string, bool>> read;
  FUZZ_CHECK(ReadTextLineStarts(path, longest, [&read](std::string_view start, bool whole) {
               read.emplace_back(start, whole);
             }) == FileStatus::kDone);
  FUZZ_CHECK(read.size() == expected.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    FUZZ_CHECK(read[i].first == expected[i].substr(0, longest));
    FUZZ_CHECK(read[i].second == (expected[i].size() <= longest));
  }

  // The summary: the file as it was, every line counted once, every game given to one player.
  JournalSummary kept, counted;
  FUZZ_CHECK(SummariseJournal(path, kept, true) == FileStatus::kDone);
  FUZZ_CHECK(SummariseJournal(path, counted, false) == FileStatus::kDone);
  FUZZ_CHECK(ReadBytes(path) == original);
  std::int64_t blank = 0, games = 0, arrivals = 0, parameterLines = 0;
  for (const std::string& line : expected) {
    if (line.find_first_not_of(' ') == std::string::npos && line.size() <= kLongestJournalLine) {
      ++blank;
    } else if (line.size() <= kLongestJournalLine &&
               (ReadVictoryLine(line) || ReadDefeatLine(line))) {
      ++games;
    } else if (line.size() <= kLongestJournalLine && ReadParametersLine(line)) {
      ++parameterLines;
    } else if (line.size() <= kLongestJournalLine && ReadArrivalLine(line)) {
      ++arrivals;
    }
  }
  FUZZ_CHECK(kept.lines == static_cast<std::int64_t>(expected.size()));
  FUZZ_CHECK(kept.unrecognisedLines ==
             kept.lines - blank - games - arrivals - parameterLines);
  FUZZ_CHECK(kept.parameterSets.size() == static_cast<std::size_t>(parameterLines));
  std::int64_t summedGames = 0, summedVisits = 0;
  FUZZ_CHECK(kept.players.size() == counted.players.size());
  for (std::size_t i = 0; i < kept.players.size(); ++i) {
    const PlayerSummary& player = kept.players[i];
    summedGames += player.games;
    summedVisits += player.visits;
    FUZZ_CHECK(player.victories <= player.games);
    FUZZ_CHECK(static_cast<std::int64_t>(player.gameList.size()) == player.games);
    std::int64_t visitGames = 0, datedVisits = 0;
    for (const VisitRecord& visit : player.visitList) {
      visitGames += visit.games;
      datedVisits += visit.date.isNull() ? 0 : 1;
    }
    FUZZ_CHECK(visitGames == player.games);
    FUZZ_CHECK(datedVisits == player.visits);
    const PlayerSummary& same = counted.players[i];
    FUZZ_CHECK(same.name == player.name && same.games == player.games &&
               same.victories == player.victories && same.visits == player.visits &&
               same.lastVisit == player.lastVisit);
  }
  FUZZ_CHECK(summedGames == games);
  FUZZ_CHECK(summedVisits == arrivals);
  FUZZ_CHECK(counted.unrecognisedLines == kept.unrecognisedLines);
  return 0;
}
