#include "platform/system/file_identity_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// The names of fd's extended attributes; false when they cannot be listed. A file system
// without extended attributes has none.
bool ListAttributes(int fd, std::vector<std::string>& names) {
  names.clear();
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (got < 0) return false;
    for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
      const std::size_t end = buffer.find('\0', start);
      if (end == std::string::npos) break;
      names.push_back(buffer.substr(start, end - start));
      start = end + 1;
    }
    return true;
  }
}

bool AttributeValue(int fd, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    value.resize(static_cast<std::size_t>(got));
    return true;
  }
}

// Gives to exactly the extended attributes of from (ACLs, security labels, user attributes):
// the ones from lacks are removed (a default ACL of the folder, say), the others copied. False
// when any of them cannot be given; the file then cannot stand in for the other.
bool CopyExtendedAttributes(int from, int to) {
  std::vector<std::string> wanted, present;
  if (!ListAttributes(from, wanted) || !ListAttributes(to, present)) return false;
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (::fremovexattr(to, name.c_str()) != 0) return false;
  }
  for (const std::string& name : wanted) {
    std::string value, current;
    if (!AttributeValue(from, name, value)) return false;
    if (AttributeValue(to, name, current) && current == value) continue;
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace

// Makes the fresh file fd the held file's equal in owner, group and extended attributes; false
// where this user may not (another owner, a group the user is not in, a label it may not set).
bool TakeOwnerAndAttributes(int fd, int held, const struct stat& old) {
  struct stat fresh;
  if (::fstat(fd, &fresh) != 0) return false;
  if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return CopyExtendedAttributes(held, fd);
}

// The mode last: writing and changing owners may clear the set-id bits. Confirmed afterwards,
// since a set-group-id bit is dropped without a word for a group the user is not in.
bool TakeModeAndConfirm(int fd, const struct stat& old) {
  if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
  struct stat fresh;
  if (::fstat(fd, &fresh) != 0) return false;
  return fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid &&
         (fresh.st_mode & 07777) == (old.st_mode & 07777);
}
