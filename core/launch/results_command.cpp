#include "core/launch/results_command.h"

#include "core/base/victory_share.h"
#include "core/base/win1251.h"

#include <filesystem>
#include <system_error>

namespace {

// A cell never holds a tab or a line break that would break the table's shape; a name written
// by hand may.
std::string Cell(const std::string& win1251) {
  std::string text = FromWin1251(win1251).toStdString();
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

std::string Reason(FileStatus outcome) {
  switch (outcome) {
    case FileStatus::kMissing:
      return "no such file";
    case FileStatus::kNotAFile:
      return "not a file";
    case FileStatus::kTooLong:
      return "longer than 256 MiB, the most the game reads (it still adds its lines at the end)";
    default:
      break;
  }
  return "it cannot be opened or read (held by another copy of the game, or not permitted)";
}

// The table on out; false, with a line on err, when it cannot be written whole.
bool WriteTable(const JournalSummary& summary, std::FILE* out, std::FILE* err) {
  const std::string table = ResultsTable(summary);
  if (std::fwrite(table.data(), 1, table.size(), out) == table.size() && std::fflush(out) == 0) {
    return true;
  }
  std::fprintf(err, "schetovik: cannot write the table\n");
  return false;
}

}  // namespace

std::string ResultsTable(const JournalSummary& summary) {
  std::string table = "Игрок\tПосещений\tИгр\tПобед\t" + std::string(kShareHeading) +
                      "\tПоследнее посещение\n";
  for (const PlayerSummary& player : summary.players) {
    table += Cell(player.name) + '\t' + std::to_string(player.visits) + '\t' +
             std::to_string(player.games) + '\t' + std::to_string(player.victories) + '\t' +
             ShareText(player.victories, player.games, '.') + '\t' +
             VisitDateText(player.lastVisit).toStdString() + '\n';
  }
  return table;
}

int PrintResults(const std::string& path, bool namedByPlayer, std::FILE* out, std::FILE* err) {
  // The store finds a file from its folder, which must be named in full. The path is UTF-8,
  // which std::filesystem reads as such only from char8_t text: on Windows a narrow string is
  // read in the ANSI code page and the journal's Cyrillic name would come back garbled.
  const std::filesystem::path given(std::u8string(path.begin(), path.end()));
  std::string full = path;
  if (!given.is_absolute()) {
    std::error_code error;
    const std::u8string absolute = std::filesystem::absolute(given, error).u8string();
    if (!error) full.assign(absolute.begin(), absolute.end());
  }

  JournalSummary summary;
  const FileStatus outcome = SummariseJournal(full, summary, false);
  if (outcome != FileStatus::kDone && (outcome != FileStatus::kMissing || namedByPlayer)) {
    std::fprintf(err, "schetovik: cannot read %s: %s\n", full.c_str(), Reason(outcome).c_str());
    return 1;
  }
  if (!WriteTable(summary, out, err)) return 1;
  if (summary.unrecognisedLines > 0) {
    std::fprintf(err, "schetovik: %lld line(s) of %s not recognised\n",
                 static_cast<long long>(summary.unrecognisedLines), full.c_str());
  }
  return 0;
}

int PrintGameResults(const FilesFolderFacts& facts, std::FILE* out, std::FILE* err) {
  std::string why;
  const std::string journal = JournalToRead(facts, why);
  if (!journal.empty()) {
    // The game's own note, such as a history it leaves behind, comes before the table.
    if (!why.empty()) std::fprintf(err, "schetovik: %s\n", why.c_str());
    return PrintResults(journal, false, out, err);
  }
  std::fprintf(err, "schetovik: %s\n", why.c_str());
  return WriteTable(JournalSummary{}, out, err) ? 0 : 1;
}
