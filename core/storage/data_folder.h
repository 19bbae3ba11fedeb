// Where the settings file and the journal live: beside the executable whenever they can be
// kept there, otherwise in the player's data folder. Chosen once at start-up, for both files.
#pragma once

#include "core/storage/text_file_store.h"
#include "platform/system/user_folders.h"

#include <functional>
#include <string>

// The name of the program's folder inside the player's data home.
inline constexpr const char* kDataFolderName = "schetovik";

struct FilesFolderFacts {
  std::string programFolder;    // folder of the running executable
  std::string installedFolder;  // where an install puts the executable; the package's, not ours
  std::string dataFolder;       // the player's data folder for the program; empty when unknown
  std::function<PathAccess(const std::string& path)> access;  // as the player may use a path
};

enum class FilesHome { kProgramFolder, kDataFolder };

// The player's data folder for the program: $XDG_DATA_HOME (ignored unless absolute, as the
// XDG base directory rules say), else home + "/.local/share", then kDataFolderName. Empty when
// neither gives an absolute folder.
std::string DataFolderPath(const std::string& xdgDataHome, const std::string& home);

// The choice itself, without touching the disk. The program folder, unless it is the installed
// executable's, when each of the two files can be kept there: it is there and may be written,
// or it may be created there, or it is the player's own file in a folder the player may write
// and read-only by the player's choice (saves of it fail, as the player asked). The data folder
// otherwise: the folder is read-only as a whole (a write-protected medium, a read-only mount, no
// write permission), or a file belongs to another user who does not let this player write it.
FilesHome ChooseFilesHome(const FilesFolderFacts& facts);

// Copies a file of the program folder to the data folder (from, to) when the data folder has
// nothing under its name; the program folder's file is only read.
using CopyToDataFolder = std::function<void(const std::string& from, const std::string& to)>;
// Tells the player, in one line, why the files have no home, or why the history stays behind.
using ReportNoHome = std::function<void(const std::string& why)>;

// Where the files live, and what of the program folder's could not be copied there yet.
struct FilesPlace {
  std::string folder;  // empty: the files have no home
  // The program folder's settings file or journal that could not be copied into the data
  // folder yet (empty when none): another program held it through every attempt, or the copy
  // met no room or a failing read. Such a file is not made in the data folder this visit: the
  // next start copies again; the settings' copy is tried again before the parameters dialog
  // shows and saves them (SettingsFile), the journal's before every append (JournalWriter).
  std::string settingsToCopy;
  std::string journalToCopy;
};

// How the data folder starts from one file of the program folder (from) under its own name (to):
// the one decision that both the game and the results command follow. lookOnly: open the file
// as the copy would, copy nothing (the results command). A file this player cannot read lasts:
// the data folder's file starts empty. A held one passes, and so do no room and a failing read.
FileStatus StartFromProgramFolderFile(const std::string& from, const std::string& to,
                                      bool lookOnly);
using StartDataFile = std::function<FileStatus(const std::string& from, const std::string& to)>;

// FilesFolder telling also what could not be copied yet. start copies each file (by default
// StartFromProgramFolderFile); report gets one line for a journal whose history stays behind
// (one the player may not read), and one for each file whose copy met no room or a failing
// read, besides the lines FilesFolder gives.
FilesPlace PlaceFiles(const FilesFolderFacts& facts,
                      const std::function<bool(const std::string& folder)>& makeFolder,
                      const StartDataFile& start = nullptr, const ReportNoHome& report = nullptr);

// The folder for both files: the choice above; when it is the data folder, that folder made
// (private to the player) and started from copies of the program folder's readable files, so
// that the stored parameters and the history carry over. Empty when the data folder is chosen
// but there is none (no home, a relative home) or it cannot be made: the files then have no
// home at all, the game runs on its defaults and writes nothing, and report says why. The
// program folder is never their home in that case (it could be the installed folder, writable
// by root, or one whose every save would fail without a word).
std::string FilesFolder(const FilesFolderFacts& facts,
                        const std::function<bool(const std::string& folder)>& makeFolder,
                        const CopyToDataFolder& copy = nullptr,
                        const ReportNoHome& report = nullptr);

// The journal that the game, started now, would read, found without making or copying anything:
// the journal in the folder FilesFolder would give; where the game would first copy the program
// folder's journal into a data folder that has none (or that it would make), the program
// folder's journal itself, also when another program holds it now. Empty when the files would
// have no home; why then says why, as it does for a journal the game would leave behind.
std::string JournalToRead(const FilesFolderFacts& facts, std::string& why);

// The facts of this process: its executable's folder, the given installed folder, the data
// folder from the environment, and the player's own rights on paths.
FilesFolderFacts SystemFilesFolderFacts(const std::string& programFolder,
                                        const std::string& installedFolder);
