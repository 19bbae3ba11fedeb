#include "core/storage/data_folder.h"

#include "core/storage/history_journal.h"
#include "core/storage/settings_file.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"
#include "platform/system/shared_files.h"
#include "platform/system/trusted_links.h"

#include <cstdio>

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A file can be kept in the folder when it is there and may be written, or when the folder
// lets it be created. A read-only file of the player's own in a folder the player may write
// stays too: the player made it so (and could undo it), and the save that fails on it is the
// one the player asked for. Another user's file that this player may not write cannot be kept:
// every save would fail.
bool CanBeKept(PathAccess file, bool folderWritable) {
  switch (file) {
    case PathAccess::kWritable:
      return true;
    case PathAccess::kMissing:
    case PathAccess::kOwnReadOnly:
      return folderWritable;
    case PathAccess::kReadOnly:
      return false;
  }
  return false;
}

// The two files of a folder, as the program names them.
std::string SettingsPathIn(const std::string& folder) {
  return SettingsFile(folder).settingsPath();
}

void ReportOnStandardError(const std::string& why) {
  std::fprintf(stderr, "schetovik: %s\n", why.c_str());
}

// Why a file of the program folder is not in the data folder yet, and when its copy is made
// again: no room there, or a read of the disk failed, neither of which lasts.
std::string CopyPutOffNote(const std::string& from, const std::string& dataFolder,
                           const std::string& when) {
  return from + " could not be copied to " + dataFolder +
         " now (no room, or a read of the disk failed); the copy is made again " + when;
}

// Windows' roaming application data where the system has it, the XDG data home elsewhere.
std::string DataFolderOfSystem() {
  const std::string roaming = RoamingAppDataFolder();
  if (!roaming.empty()) return roaming + "/" + kDataFolderName;
  return DataFolderPath(EnvironmentValue("XDG_DATA_HOME"), HomeFolder());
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
  // An installed executable's folder belongs to the package manager, even for root who could
  // write there.
  if (!facts.installedFolder.empty() && WithoutTrailingSlashes(facts.programFolder) ==
                                            WithoutTrailingSlashes(facts.installedFolder)) {
    return FilesHome::kDataFolder;
  }
  const bool folderWritable = facts.access(facts.programFolder) == PathAccess::kWritable;
  const bool kept = CanBeKept(facts.access(SettingsPathIn(facts.programFolder)), folderWritable) &&
                    CanBeKept(facts.access(HistoryPath(facts.programFolder)), folderWritable);
  return kept ? FilesHome::kProgramFolder : FilesHome::kDataFolder;
}

FileStatus StartFromProgramFolderFile(const std::string& from, const std::string& to,
                                      bool lookOnly) {
  return CopyTextFile(from, to, /*waitOutHolds=*/true, lookOnly);
}

FilesPlace PlaceFiles(const FilesFolderFacts& facts,
                      const std::function<bool(const std::string& folder)>& makeFolder,
                      const StartDataFile& start, const ReportNoHome& report) {
  if (ChooseFilesHome(facts) == FilesHome::kProgramFolder) return {facts.programFolder, {}, {}};
  const ReportNoHome& tell = report ? report : ReportNoHome(ReportOnStandardError);
  const std::string cannotKeep =
      "the settings and the journal cannot be kept in " + facts.programFolder + ", and ";
  const std::string outcome = "; the game runs on its defaults and saves nothing";
  if (facts.dataFolder.empty()) {
    tell(cannotKeep + "there is no home folder for them (HOME is unset or not absolute)" + outcome);
    return {};
  }
  if (!makeFolder(facts.dataFolder)) {
    tell(cannotKeep + "the data folder " + facts.dataFolder + " cannot be made" + outcome);
    return {};
  }
  const StartDataFile& startFile =
      start ? start : StartDataFile([](const std::string& from, const std::string& to) {
        return StartFromProgramFolderFile(from, to, /*lookOnly=*/false);
      });
  FilesPlace place{facts.dataFolder, {}, {}};
  // Nothing to copy, or a file already there: the data folder goes on with what it has.
  const auto settled = [](FileStatus status) {
    return status == FileStatus::kDone || status == FileStatus::kMissing ||
           status == FileStatus::kNameTaken;
  };
  const std::string settingsFrom = SettingsPathIn(facts.programFolder);
  const FileStatus settings = startFile(settingsFrom, SettingsPathIn(facts.dataFolder));
  if (Passes(settings)) {
    // Held, no room, a failing disk: copied later, never given up for good.
    if (settings != FileStatus::kHeld) {
      tell(CopyPutOffNote(settingsFrom, facts.dataFolder,
                          "while the game runs and at the next start; the game plays its "
                          "defaults meanwhile"));
    }
    place.settingsToCopy = settingsFrom;
  }
  // A settings file this player may not read: the defaults serve, as for any file that cannot
  // be read.
  const std::string journalFrom = HistoryPath(facts.programFolder);
  const FileStatus journal = startFile(journalFrom, HistoryPath(facts.dataFolder));
  if (Passes(journal)) {
    if (journal != FileStatus::kHeld) {
      tell(CopyPutOffNote(journalFrom, facts.dataFolder,
                          "before every line the game adds to it and at the next start"));
    }
    place.journalToCopy = journalFrom;
  } else if (!settled(journal)) {
    tell(HistoryLeftBehindNote(journalFrom, facts.dataFolder));
  }
  return place;
}

std::string FilesFolder(const FilesFolderFacts& facts,
                        const std::function<bool(const std::string& folder)>& makeFolder,
                        const CopyToDataFolder& copy, const ReportNoHome& report) {
  StartDataFile start;
  if (copy) {
    start = [&copy](const std::string& from, const std::string& to) {
      copy(from, to);
      return FileStatus::kDone;
    };
  }
  return PlaceFiles(facts, makeFolder, start, report).folder;
}

std::string JournalToRead(const FilesFolderFacts& facts, std::string& why) {
  std::string copiedFrom;
  const FilesPlace place = PlaceFiles(
      facts, FolderIsOrCouldBeMade,
      [&facts, &copiedFrom](const std::string& from, const std::string& to) {
        // The game's own decision, made without copying: the data folder starts from the
        // program folder's journal when it can be read, or once another program lets it go.
        const FileStatus outcome = StartFromProgramFolderFile(from, to, /*lookOnly=*/true);
        if (to == HistoryPath(facts.dataFolder) &&
            (outcome == FileStatus::kDone || outcome == FileStatus::kHeld)) {
          copiedFrom = from;
        }
        return outcome;
      },
      [&why](const std::string& reason) { why = reason; });
  if (place.folder.empty()) return {};
  return copiedFrom.empty() ? HistoryPath(place.folder) : copiedFrom;
}

FilesFolderFacts SystemFilesFolderFacts(const std::string& programFolder,
                                        const std::string& installedFolder) {
  return FilesFolderFacts{
      programFolder,
      installedFolder.empty() ? std::string() : CanonicalFolder(installedFolder),
      DataFolderOfSystem(),
      // A file counts under the name the store would read and write: another case of it
      // (ИСТОРИЯ.TXT) is the file, as on the system the files come from. It is judged as the
      // save will judge it: a link under the name that every save refuses (another user's in
      // a folder others may write, one that leads nowhere) is a file that may not be written,
      // whatever the file it leads to allows.
      [](const std::string& path) {
        const std::string target = SaveTargetOf(path);
        return SaveRefusesLinksOf(target) ? PathAccess::kReadOnly : AccessOf(target);
      },
  };
}
