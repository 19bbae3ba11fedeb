#include "core/storage/history_journal.h"

#include "core/base/win1251.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"
#include "platform/system/shared_files.h"

namespace {

// Something that is not a file of ours carries the journal's name (a folder, a device, a file
// the existence test does not admit): it is left alone, never emptied or replaced.
bool NameTakenByOther(const std::string& path) {
  return !FileIsPresent(path) && PathNamesAnything(path);
}

}  // namespace

std::string HistoryPath(const std::string& programFolder) {
  // No folder, no journal: an empty path, which the file store never reads or writes.
  return programFolder.empty() ? std::string() : programFolder + "/История.txt";
}

void EnsureJournalFile(const std::string& path) {
  if (path.empty() || FileIsPresent(path) || PathNamesAnything(path)) return;
  CreateEmptyFile(path);  // only where nothing carries the name, so never truncates
}

bool AppendJournalLine(const std::string& path, const std::string& line) {
  return AppendJournalLines(path, {line}, /*waitOutHolds=*/true) == WriteOutcome::kWritten;
}

WriteOutcome AppendJournalLines(const std::string& path, const LineList& lines, bool waitOutHolds) {
  if (NameTakenByOther(path)) return WriteOutcome::kFailed;
  // One locked step, so that two copies of the program appending at once both keep their lines.
  return AppendTextLines(path, lines, waitOutHolds);
}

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
