// Paths of the program: its executable and folder, and the splitting of a path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PathParts {
  std::string folder, name, extension;
};

std::string ExePath();        // full path of the running executable
std::string ProgramFolder();  // FolderOfPath(ExePath()), without a trailing separator
PathParts SplitPath(const std::string& path);  // both "\" and "/" separate folders
std::string FolderOfPath(const std::string& path);
std::string FileNameOfPath(const std::string& path);
std::string LowerCase1251(const std::string& text);  // A-Z and А-Я only
bool IntegerInList(std::int64_t value, const std::vector<std::int64_t>& list);
bool TextInList(const std::string& text, const std::vector<std::string>& list);

// The file that the Windows installer leaves beside the exe of an install for all users (under
// Program Files): that folder is then the install's and never the player's files' home, even for
// an administrator who may write there, so that every player's files stay their own.
inline constexpr const char* kAllUsersMarker = "all-users.txt";

// The folder an install put the executable in, whose files are the install's alone: builtFolder
// (where the build's own install puts it, empty for a build without one) when that is given, else
// programFolder when a file named kAllUsersMarker is in it, else empty.
std::string InstalledFolder(const std::string& programFolder, const std::string& builtFolder);
