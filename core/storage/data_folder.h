// Where the settings file and the journal live: beside the executable whenever they can be
// kept there, otherwise in the player's data folder. Chosen once at start-up, for both files.
#pragma once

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

enum class FilesHome { ProgramFolder, DataFolder };

// The player's data folder for the program: $XDG_DATA_HOME (ignored unless absolute, as the
// XDG base directory rules say), else home + "/.local/share", then kDataFolderName. Empty when
// neither gives an absolute folder.
std::string DataFolderPath(const std::string& xdgDataHome, const std::string& home);

// The choice itself, without touching the disk: the program folder when each of the two files
// either is there and may be written or may be created there, and the folder is not the
// installed executable's; the data folder otherwise, when there is one.
FilesHome ChooseFilesHome(const FilesFolderFacts& facts);

// The folder for both files: the choice above, and the data folder made (private to the
// player) when chosen. A data folder that cannot be made leaves the program folder, where the
// program then runs on what it can read, its defaults at worst.
std::string FilesFolder(const FilesFolderFacts& facts,
                        const std::function<bool(const std::string& folder)>& makeFolder);

// The facts of this process: its executable's folder, the given installed folder, the data
// folder from the environment, and the player's own rights on paths.
FilesFolderFacts SystemFilesFolderFacts(const std::string& programFolder,
                                        const std::string& installedFolder);
