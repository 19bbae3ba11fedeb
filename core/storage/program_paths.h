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
