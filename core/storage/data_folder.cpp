#include "core/storage/data_folder.h"

#include "core/storage/history_journal.h"
#include "core/storage/settings_file.h"

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A file can be kept in the folder when it is there and may be written, or when the folder
// lets it be created or replaced. A read-only file in a writable folder stays: its owner made
// it so, and the save that fails on it is the same as ever.
bool CanBeKept(const FilesFolderFacts& facts, const std::string& path, bool folderWritable) {
  return folderWritable || facts.access(path) == PathAccess::Writable;
}

}  // namespace

std::string DataFolderPath(const std::string& xdgDataHome, const std::string& home) {
  std::string base;
  if (IsAbsolute(xdgDataHome)) {
    base = WithoutTrailingSlashes(xdgDataHome);
  } else if (IsAbsolute(home)) {
    base = WithoutTrailingSlashes(home);
    base += base == "/" ? ".local/share" : "/.local/share";
  } else {
    return {};
  }
  if (base.back() != '/') base += '/';
  return base + kDataFolderName;
}

FilesHome ChooseFilesHome(const FilesFolderFacts& facts) {
  if (facts.dataFolder.empty()) return FilesHome::ProgramFolder;
  // An installed executable's folder belongs to the package manager, even for root who could
  // write there.
  if (!facts.installedFolder.empty() && WithoutTrailingSlashes(facts.programFolder) ==
                                            WithoutTrailingSlashes(facts.installedFolder)) {
    return FilesHome::DataFolder;
  }
  const bool folderWritable = facts.access(facts.programFolder) == PathAccess::Writable;
  const SettingsFile settings(facts.programFolder);
  const bool kept = CanBeKept(facts, settings.SettingsPath(), folderWritable) &&
                    CanBeKept(facts, HistoryPath(facts.programFolder), folderWritable);
  return kept ? FilesHome::ProgramFolder : FilesHome::DataFolder;
}

std::string FilesFolder(const FilesFolderFacts& facts,
                        const std::function<bool(const std::string& folder)>& makeFolder) {
  if (ChooseFilesHome(facts) == FilesHome::DataFolder && makeFolder(facts.dataFolder)) {
    return facts.dataFolder;
  }
  return facts.programFolder;
}

FilesFolderFacts SystemFilesFolderFacts(const std::string& programFolder,
                                        const std::string& installedFolder) {
  return FilesFolderFacts{
      programFolder,
      installedFolder.empty() ? std::string() : CanonicalFolder(installedFolder),
      DataFolderPath(EnvironmentValue("XDG_DATA_HOME"), HomeFolder()),
      [](const std::string& path) { return AccessOf(path); },
  };
}
