// The entries of a folder with Windows-style attribute values, for the program's strict
// existence test of its files.
#pragma once

#include <cstdint>
#include <functional>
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

// The value the program sees for an entry that Windows lists: reported, the full value that
// FindFirstFileW gives (a WIN32_FIND_DATAW's dwFileAttributes), since the admitted values of the
// file store speak of exactly those bits, and any bit they leave out (ENCRYPTED, OFFLINE, SPARSE,
// the cloud-placeholder bits, ...) keeps an entry from counting as a file. The one exception is a
// symbolic link or a junction (a reparse point whose tag, reparseTag, is a name surrogate):
// FindFirstFileW reports the link's own bits, and it is seen as what it points to, target (the
// attributes of the entry it leads to), or not at all when it leads nowhere. Pure, so that it is
// tested everywhere.
std::optional<std::uint32_t> AttributesFromWindows(std::uint32_t reported, std::uint32_t reparseTag,
                                                   std::optional<std::uint32_t> target);

struct FolderEntry {
  std::string name;  // as stored on disk, in UTF-8
  std::uint32_t attributes = 0;
};

// Every entry of folder except "." and ".." whose name wanted accepts (every one when wanted is
// empty), in the order the system lists them. A symbolic link is listed as what it points to; a
// dangling one is left out. Only the accepted entries are looked at beyond their names: an entry
// that hangs when looked at (a network mount that stopped answering) holds up nobody who does not
// want it. False when the folder cannot be read.
bool ReadFolderEntries(const std::string& folder, std::vector<FolderEntry>& entries,
                       const std::function<bool(const std::string& name)>& wanted = {});

#ifndef _WIN32
#include <sys/stat.h>

// Every look at what an entry is (fstatat's signature; AT_FDCWD with a path for a path) goes
// through this call. A test puts in one that records the names, to show which entries were
// looked at.
using EntryStatus = int (*)(int folderFd, const char* name, struct stat* status, int flags);
// Puts status in place of the system's fstatat (nullptr: the system's again); gives the previous.
EntryStatus ExchangeEntryStatus(EntryStatus status);
#endif

// The attribute value of what path names (links followed); nothing when it names nothing or
// a dangling link.
std::optional<std::uint32_t> AttributesOfPath(const std::string& path);

// True when anything at all carries that name, a dangling link included.
bool PathNamesAnything(const std::string& path);
