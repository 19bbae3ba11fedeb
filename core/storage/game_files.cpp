/*
 * Binds the settings and the journal to one folder, and sends every journal line through one
 * writer.
 */
#include "core/storage/game_files.h"

#include "core/storage/history_journal.h"

GameFiles::GameFiles(const std::string& folder)
    : settings_(folder), historyPath_(HistoryPath(folder)), journal_(historyPath_) {}

GameFiles::GameFiles(const FilesPlace& place)
    : settings_(place.folder, place.settingsToCopy),
      historyPath_(HistoryPath(place.folder)),
      journal_(historyPath_, place.journalToCopy) {}

void GameFiles::EnsureJournal() {
  // An empty journal made now would take the copy's name, and the history would stay behind.
  if (!journal_.waitsForCopy()) EnsureJournalFile(historyPath_);
}

FileStatus GameFiles::AppendToJournal(const std::string& line) { return journal_.Append(line); }
