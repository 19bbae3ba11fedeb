#include "core/storage/game_files.h"

#include "core/storage/history_journal.h"

GameFiles::GameFiles(const std::string& folder)
    : settings_(folder), historyPath_(HistoryPath(folder)), journal_(historyPath_) {}

bool GameFiles::AppendToJournal(const std::string& line) {
  return journal_.Append(line) != JournalWriter::Result::kFailed;
}
