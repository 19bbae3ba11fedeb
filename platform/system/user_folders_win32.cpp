#include "platform/system/user_folders.h"

#include "platform/system/win32_text.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the folder's security descriptor grants this process the right, as far as it can be
// read: a descriptor that cannot be had (a file system without security) raises no objection.
bool DescriptorGrants(const std::wstring& folder, DWORD right) {
  constexpr SECURITY_INFORMATION kParts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  ::GetFileSecurityW(folder.c_str(), kParts, nullptr, 0, &size);
  if (size == 0) return true;
  std::vector<unsigned char> descriptor(size);
  if (::GetFileSecurityW(folder.c_str(), kParts, descriptor.data(), size, &size) == 0) return true;
  HANDLE process = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process) == 0) {
    return true;
  }
  // AccessCheck takes an impersonation token, which a process's own token is not.
  HANDLE token = nullptr;
  const bool duplicated = ::DuplicateToken(process, SecurityImpersonation, &token) != 0;
  ::CloseHandle(process);
  if (!duplicated) return true;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  PRIVILEGE_SET privileges;
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const bool checked = ::AccessCheck(descriptor.data(), token, right, &mapping, &privileges,
                                     &privilegesSize, &granted, &allowed) != 0;
  ::CloseHandle(token);
  return !checked || allowed != FALSE;
}

// Whether something can be made in the folder (right: FILE_ADD_FILE for a file,
// FILE_ADD_SUBDIRECTORY for a folder), found without making anything: the folder itself is
// opened asking for that right, which meets what the system checks when a file is made there
// (the folder's security descriptor, a read-only share, a write-protected medium), and its
// descriptor is checked too, since Wine lets every folder be opened so. Nothing in the folder or
// on the disk changes; the open is not even counted as an access of the folder.
bool CanMakeIn(const std::string& folder, DWORD right) {
  const std::wstring wide = WideFromUtf8(folder);
  const HANDLE handle = ::CreateFileW(wide.c_str(), right | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return DescriptorGrants(wide, right);
}

// The length of the part of a path that cannot be made: "C:/", "//server/share/".
std::size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') {
    return path.size() >= 3 && (path[2] == '/' || path[2] == '\\') ? 3 : 2;
  }
  if (path.size() >= 2 && (path[0] == '/' || path[0] == '\\') &&
      (path[1] == '/' || path[1] == '\\')) {
    std::size_t end = path.find_first_of("/\\", 2);                          // after the server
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
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathAccess::kMissing
                                                                          : PathAccess::kReadOnly;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return CanMakeIn(path, FILE_ADD_FILE) ? PathAccess::kWritable : PathAccess::kReadOnly;
  }
  // The READONLY attribute is the player's own, set and cleared in the file's properties.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return PathAccess::kOwnReadOnly;
  const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Held without sharing by another copy of the program: writable once it lets go.
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? PathAccess::kWritable
                                                       : PathAccess::kReadOnly;
  }
  ::CloseHandle(file);
  return PathAccess::kWritable;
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
      return part == folder || CanMakeIn(part, FILE_ADD_SUBDIRECTORY);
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
