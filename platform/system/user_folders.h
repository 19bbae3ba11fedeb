// What the system says about the player's own folders: the environment's data home, the home
// folder, how the player may use a path, and the making of a private folder.
#pragma once

#include <string>

// How the player may use a path: Missing when nothing by that name exists; Writable when the
// real user (not merely the effective one) may write it, and for a folder also enter it; for a
// file, OwnReadOnly when the player owns it but it may not be written (the player's own choice,
// which the player can undo; on Windows, the READONLY attribute), ReadOnly otherwise. A file
// without its owner's write permission may not be written by anybody, as the file store treats it.
enum class PathAccess { kMissing, kReadOnly, kOwnReadOnly, kWritable };

PathAccess AccessOf(const std::string& path);

// The value of an environment variable; empty when it is unset.
std::string EnvironmentValue(const char* name);

// $HOME, or the password database's home of the real user when $HOME is unset or empty. On
// Windows the user's profile folder.
std::string HomeFolder();

// Windows' roaming application data folder (%APPDATA%), where programs keep a user's own files;
// empty on systems that have none (the XDG base directory rules apply there instead).
std::string RoamingAppDataFolder();

// The canonical form of a folder that need not exist (symbolic links of its existing part
// resolved); the folder itself when even that fails.
std::string CanonicalFolder(const std::string& folder);

// Makes the folder and any missing parents with mode 0700 (less the umask); true when the path
// is a folder afterwards.
bool MakePrivateFolders(const std::string& folder);

// Whether MakePrivateFolders(folder) would give a folder, found without making anything: the
// folder is there, or its nearest existing parent is a folder the real user may write and enter.
bool FolderIsOrCouldBeMade(const std::string& folder);
