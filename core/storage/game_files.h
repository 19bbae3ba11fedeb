// The game's two files as the start-up chose them: the settings file and the history journal,
// both in one folder. Made once by the start-up and handed to the windows that use them.
#pragma once

#include "core/storage/data_folder.h"
#include "core/storage/journal_writer.h"
#include "core/storage/settings_file.h"

#include <string>

class GameFiles {
 public:
  explicit GameFiles(const std::string& folder);
  // The files where start-up placed them, with what it could not copy there yet.
  explicit GameFiles(const FilesPlace& place);

  GameFiles(const GameFiles&) = delete;
  GameFiles& operator=(const GameFiles&) = delete;

  SettingsFile& settings() { return settings_; }
  const SettingsFile& settings() const { return settings_; }
  // The journal that holds the player's history now, for those who read it (the results
  // window): the files' folder's, or, while its history still waits to be copied there, the
  // program folder's that it waits in, as the results command reads it then.
  const std::string& historyPath() const { return journal_.historyNow(); }

  // Appends one line to the journal, after any that still wait for it. A line the journal cannot
  // take now waits in journal() for a retry (anything but kDone).
  FileStatus AppendToJournal(const std::string& line);
  JournalWriter& journal() { return journal_; }
  // Makes the journal empty when it is missing, unless its history still waits to be copied.
  void EnsureJournal();

 private:
  SettingsFile settings_;
  std::string historyPath_;
  JournalWriter journal_;
};
