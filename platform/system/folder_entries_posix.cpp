#include "platform/system/folder_entries.h"

#include "platform/system/side_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// The one place where POSIX file kinds become Windows attribute bits:
//   regular file          -> ARCHIVE (0x20), as every file that was written since the last backup;
//                            + READONLY (0x1) when its owner's write permission is off (read-only
//                              for everybody, root included, as the attribute is on the system
//                              the files come from), or when this process may not write it
//                              (access W_OK with the effective user, as open() would decide);
//                            + HIDDEN (0x2) when its name begins with a dot, the Unix way of
//                            hiding;
//   folder                -> DIRECTORY (0x10);
//   FIFO, socket, device  -> DEVICE (0x40): nothing that can be read and written whole.
// A symbolic link counts as what it points to (the caller stats through it); one that points
// nowhere has no attributes at all.
std::uint32_t AttributesFromStat(const struct stat& status, bool writable, bool hidden) {
  if (S_ISREG(status.st_mode)) {
    std::uint32_t attributes = FileAttribute::kArchive;
    if (!writable || (status.st_mode & S_IWUSR) == 0) attributes |= FileAttribute::kReadOnly;
    if (hidden) attributes |= FileAttribute::kHidden;
    return attributes;
  }
  if (S_ISDIR(status.st_mode)) return FileAttribute::kDirectory;
  return FileAttribute::kDevice;
}

EntryStatus g_status = nullptr;

int StatusAt(int folderFd, const char* name, struct stat* status) {
  return g_status != nullptr ? g_status(folderFd, name, status, 0)
                             : ::fstatat(folderFd, name, status, 0);
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name.front() == '.'; }

}  // namespace

bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries,
                       const std::function<bool(const std::string& name)>& wanted) {
  DIR* const dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  const int dirFd = ::dirfd(dir);
  entries.clear();
  while (const dirent* const entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (wanted && !wanted(name)) continue;  // its name is all that is read of it
    struct stat status;
    if (StatusAt(dirFd, entry->d_name, &status) != 0) continue;  // dangling or gone
    const bool writable = ::faccessat(dirFd, entry->d_name, W_OK, AT_EACCESS) == 0;
    entries.push_back({name, AttributesFromStat(status, writable, IsHiddenName(name))});
  }
  ::closedir(dir);
  return true;
}

EntryStatus ExchangeEntryStatus(EntryStatus status) { return std::exchange(g_status, status); }

std::optional<std::uint32_t> AttributesOfPath(const std::string& path) {
  struct stat status;
  if (StatusAt(AT_FDCWD, path.c_str(), &status) != 0) return std::nullopt;
  const bool writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  return AttributesFromStat(status, writable, IsHiddenName(BaseNameOf(path)));
}

bool PathNamesAnything(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}
