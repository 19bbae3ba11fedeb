#include "platform/system/folder_entries.h"

#include "platform/system/win32_text.h"

#include <windows.h>

namespace {

// The attributes of what a link at path leads to: opened without the flag that would open the
// link itself, so the system follows it. Nothing when it leads nowhere.
std::optional<std::uint32_t> LinkTargetAttributes(const std::string& path) {
  const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool read = ::GetFileInformationByHandle(file, &information) != 0;
  ::CloseHandle(file);
  if (!read) return std::nullopt;
  return static_cast<std::uint32_t>(information.dwFileAttributes);
}

// found, an entry listed under path: its attributes as the program sees them (nothing for a
// dangling link). Only a link is looked at beyond what the listing says.
std::optional<std::uint32_t> AttributesOf(const WIN32_FIND_DATAW& found, const std::string& path) {
  const auto reported = static_cast<std::uint32_t>(found.dwFileAttributes);
  // dwReserved0 holds the reparse tag when the entry is a reparse point.
  const auto tag = (reported & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                       ? static_cast<std::uint32_t>(found.dwReserved0)
                       : 0u;
  const auto seen = AttributesFromWindows(reported, tag, std::nullopt);
  if (seen || tag == 0) return seen;
  return AttributesFromWindows(reported, tag, LinkTargetAttributes(path));
}

// Wildcards are the search's, never a name's: no file can carry them.
bool HasWildcards(const std::string& path) {
  return path.find_first_of("*?") != std::string::npos;
}

}  // namespace

bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries,
                       const std::function<bool(const std::string& name)>& wanted) {
  if (HasWildcards(folder)) return false;
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
  pattern += '*';
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(SystemPath(pattern).c_str(), &found);
  entries.clear();
  if (search == INVALID_HANDLE_VALUE) {
    // Only the root of an empty drive lists nothing at all, not even "." and "..".
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name == "." || name == "..") continue;
    if (wanted && !wanted(name)) continue;
    std::string entryPath = folder;
    if (!entryPath.empty() && entryPath.back() != '/' && entryPath.back() != '\\') entryPath += '/';
    const auto attributes = AttributesOf(found, entryPath + name);
    if (!attributes) continue;  // a dangling link
    entries.push_back({name, *attributes});
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return true;
}

std::optional<std::uint32_t> AttributesOfPath(const std::string& path) {
  if (path.empty() || HasWildcards(path)) return std::nullopt;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(SystemPath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  return AttributesOf(found, path);
}

bool PathNamesAnything(const std::string& path) {
  if (path.empty() || HasWildcards(path)) return false;
  return ::GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
