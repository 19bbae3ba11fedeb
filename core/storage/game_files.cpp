#include "core/storage/game_files.h"

#include "core/storage/history_journal.h"

GameFiles::GameFiles(const std::string& folder)
    : settings_(folder), historyPath_(HistoryPath(folder)) {}

bool GameFiles::AppendToJournal(const std::string& line) const {
  return AppendJournalLine(historyPath_, line);
}
