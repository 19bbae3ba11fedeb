/*
 * Answers questions about the user's folders from the environment, the password database and the
 * file system. Nothing is cached, so an answer can be out of date by the time it is used. Only
 * MakePrivateFolders changes the disk; FolderIsOrCouldBeMade predicts its outcome by climbing to
 * the nearest existing parent.
 */
#include "platform/system/user_folders.h"

#include "platform/system/side_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

PathAccess AccessOf(const std::string& path) {
  struct stat status;
  // Only ENOENT counts as missing; a path that cannot be examined, say behind a closed folder, is
  // reported as read-only.
  if (::stat(path.c_str(), &status) != 0)
    return errno == ENOENT ? PathAccess::kMissing : PathAccess::kReadOnly;
  // access() asks with the real user's rights, which is how the player will meet the path; a
  // folder is only of use when it can also be entered.
  if (S_ISDIR(status.st_mode)) {
    return ::access(path.c_str(), W_OK | X_OK) == 0 ? PathAccess::kWritable : PathAccess::kReadOnly;
  }
  // The mode bit is tested too because access() grants root writing even on a file of mode 0444.
  if (::access(path.c_str(), W_OK) == 0 && (status.st_mode & S_IWUSR) != 0) {
    return PathAccess::kWritable;
  }
  return status.st_uid == ::getuid() ? PathAccess::kOwnReadOnly : PathAccess::kReadOnly;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384, '\0');
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    // pw_dir points into buffer, so it is copied out before buffer goes; a failed lookup leaves
    // home empty.
    home = found->pw_dir;
  }
  return home;
}

std::string CanonicalFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
  return error ? folder : canonical.string();
}

bool MakePrivateFolders(const std::string& folder) {
  if (folder.empty()) return false;
  // Parent by parent, as mkdir -p does, each new one private to the player as the XDG base
  // directory rules ask.
  std::string::size_type end = 0;
  while (end != std::string::npos) {
    // Searching from end + 1 skips a leading slash: "/a/b" gives "/a", then "/a/b" once find
    // returns npos.
    end = folder.find('/', end + 1);
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat status;
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FolderIsOrCouldBeMade(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return false;
  std::string part = folder;
  for (;;) {
    struct stat status;
    if (::stat(part.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) return false;
      // The folder itself need not be writable, but a parent must be, since mkdir would add an
      // entry there.
      return part == folder || ::access(part.c_str(), W_OK | X_OK) == 0;
    }
    if (errno != ENOENT) return false;
    part = FolderOf(part);
  }
}

std::string RoamingAppDataFolder() { return {}; }
