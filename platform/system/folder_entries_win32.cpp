#include "platform/system/folder_entries.h"

#include "platform/system/win32_text.h"

#include <windows.h>

namespace {

std::uint32_t AttributesOf(const WIN32_FIND_DATAW& found) {
  return AttributesFromWindows(static_cast<std::uint32_t>(found.dwFileAttributes));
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
  const HANDLE search = ::FindFirstFileW(WideFromUtf8(pattern).c_str(), &found);
  entries.clear();
  if (search == INVALID_HANDLE_VALUE) {
    // Only the root of an empty drive lists nothing at all, not even "." and "..".
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name == "." || name == "..") continue;
    if (wanted && !wanted(name)) continue;
    entries.push_back({name, AttributesOf(found)});
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return true;
}

std::optional<std::uint32_t> AttributesOfPath(const std::string& path) {
  if (path.empty() || HasWildcards(path)) return std::nullopt;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(WideFromUtf8(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  return AttributesOf(found);
}

bool PathNamesAnything(const std::string& path) {
  if (path.empty() || HasWildcards(path)) return false;
  return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
