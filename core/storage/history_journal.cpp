#include "core/storage/history_journal.h"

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

std::string HistoryPath(const std::string& programFolder) { return programFolder + "/История.txt"; }

void EnsureJournalFile(const std::string& path) {
  if (FileIsPresent(path) || PathNamesAnything(path)) return;
  CreateEmptyFile(path);  // only where nothing carries the name, so never truncates
}

bool AppendJournalLine(const std::string& path, const std::string& line) {
  if (NameTakenByOther(path)) return false;
  // One locked step, so that two copies of the program appending at once both keep their line.
  return AppendTextLine(path, line);
}
