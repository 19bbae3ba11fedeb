// The entries of a folder with Windows-style attribute values, for the program's strict
// existence test of its files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The attribute bits that this system's files can show (the values Windows gives them).
namespace FileAttribute {
constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kDevice = 0x40;
}  // namespace FileAttribute

struct FolderEntry {
  std::string name;  // as stored on disk (UTF-8 on this system)
  std::uint32_t attributes = 0;
};

// Every entry of folder except "." and "..", in the order the system lists them. A symbolic
// link is listed as what it points to; a dangling one is left out. False when the folder
// cannot be read.
bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries);

// The attribute value of what path names (links followed); nothing when it names nothing or
// a dangling link.
std::optional<std::uint32_t> AttributesOfPath(const std::string& path);

// True when anything at all carries that name, a dangling link included.
bool PathNamesAnything(const std::string& path);
