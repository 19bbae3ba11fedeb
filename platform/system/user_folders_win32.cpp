#include "platform/system/user_folders.h"

#include "platform/system/win32_text.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether a file can be made in the folder, found by making one that the system removes again
// as it is closed. The folder's security descriptor, a write-protected medium, a read-only
// share: the attempt meets every reason there is, where reading the descriptor would not.
bool CanCreateIn(const std::string& folder) {
  std::string probe = folder;
  if (!probe.empty() && probe.back() != '/' && probe.back() != '\\') probe += '/';
  probe += ".schetovik-probe-" + std::to_string(::GetCurrentProcessId());
  const HANDLE file = ::CreateFileW(
      WideFromUtf8(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_EXISTS;
  ::CloseHandle(file);
  return true;
}

// The length of the part of a path that cannot be made: "C:/", "//server/share/".
std::size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') {
    return path.size() >= 3 && (path[2] == '/' || path[2] == '\\') ? 3 : 2;
  }
  if (path.size() >= 2 && (path[0] == '/' || path[0] == '\\') &&
      (path[1] == '/' || path[1] == '\\')) {
    std::size_t end = path.find_first_of("/\\", 2);  // after the server
    if (end != std::string::npos) end = path.find_first_of("/\\", end + 1);  // after the share
    return end == std::string::npos ? path.size() : end + 1;
  }
  return path.empty() || (path[0] != '/' && path[0] != '\\') ? 0 : 1;
}

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\')) ||
         (path.size() >= 2 && (path[0] == '/' || path[0] == '\\') &&
          (path[1] == '/' || path[1] == '\\'));
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) &&
      path != nullptr) {
    folder = ProgramPathFromWide(path);
  }
  ::CoTaskMemFree(path);
  return folder;
}

}  // namespace

PathAccess AccessOf(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathAccess::Missing
                                                                          : PathAccess::ReadOnly;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return CanCreateIn(path) ? PathAccess::Writable : PathAccess::ReadOnly;
  }
  // The READONLY attribute is the player's own, set and cleared in the file's properties.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return PathAccess::OwnReadOnly;
  const HANDLE file =
      ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Held without sharing by another copy of the program: writable once it lets go.
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? PathAccess::Writable
                                                       : PathAccess::ReadOnly;
  }
  ::CloseHandle(file);
  return PathAccess::Writable;
}

std::string EnvironmentValue(const char* name) {
  const wchar_t* value = ::_wgetenv(WideFromUtf8(name).c_str());
  return value != nullptr ? Utf8FromWide(value) : std::string();
}

std::string HomeFolder() {
  const std::string profile = EnvironmentValue("USERPROFILE");
  if (!profile.empty()) return ProgramPathFromWide(WideFromUtf8(profile));
  return KnownFolder(FOLDERID_Profile);
}

std::string RoamingAppDataFolder() {
  const std::string folder = KnownFolder(FOLDERID_RoamingAppData);
  if (!folder.empty()) return folder;
  return ProgramPathFromWide(WideFromUtf8(EnvironmentValue("APPDATA")));
}

std::string CanonicalFolder(const std::string& folder) {
  const std::wstring wide = WideFromUtf8(folder);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return folder;
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return folder;
  full.resize(written);
  std::string canonical = ProgramPathFromWide(full);
  while (canonical.size() > RootLength(canonical) && canonical.back() == '/') canonical.pop_back();
  return canonical;
}

bool MakePrivateFolders(const std::string& folder) {
  if (folder.empty()) return false;
  // Parent by parent; the folders inherit the protection of %APPDATA%, the user's own.
  std::string::size_type end = RootLength(folder);
  while (end != std::string::npos && end < folder.size()) {
    end = folder.find_first_of("/\\", end + 1);
    const std::wstring part = WideFromUtf8(folder.substr(0, end));
    if (IsFolder(part)) continue;
    if (::CreateDirectoryW(part.c_str(), nullptr) == 0 &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return IsFolder(WideFromUtf8(folder));
}

bool FolderIsOrCouldBeMade(const std::string& folder) {
  if (!IsAbsolute(folder)) return false;
  std::string part = folder;
  for (;;) {
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(part).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
      return part == folder || CanCreateIn(part);
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    const std::size_t root = RootLength(part);
    if (part.size() <= root) return false;
    const std::string::size_type slash = part.find_last_of("/\\");
    part = slash == std::string::npos || slash < root ? part.substr(0, root)
                                                      : part.substr(0, std::max(slash, root));
  }
}
