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

std::string HistoryPath(const std::string& programFolder) {
  // No folder, no journal: an empty path, which the file store never reads or writes.
  return programFolder.empty() ? std::string() : programFolder + "/История.txt";
}

std::string HistoryLeftBehindNote(const std::string& from, const std::string& where) {
  return "the journal " + from + " cannot be read by this player, or not copied to " + where +
         "; the journal there starts empty, and the history stays behind";
}

void EnsureJournalFile(const std::string& path) {
  if (path.empty() || FileIsPresent(path) || PathNamesAnything(path)) return;
  // Only where nothing carries the name, so never truncates; a journal that cannot be made now
  // is made by the first line that goes in.
  (void)CreateEmptyFile(path);
}

FileStatus AppendJournalLine(const std::string& path, const std::string& line) {
  return AppendJournalLines(path, {line}, /*waitOutHolds=*/true);
}

FileStatus AppendJournalLines(const std::string& path, const LineList& lines, bool waitOutHolds) {
  if (NameTakenByOther(path)) return FileStatus::kNotAFile;
  // One locked step, so that two copies of the program appending at once both keep their lines.
  return AppendTextLines(path, lines, waitOutHolds);
}
