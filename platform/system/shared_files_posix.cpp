#include "platform/system/shared_files.h"

#include "platform/system/held_file_calls.h"
#include "platform/system/in_place_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// How the Windows sharing modes become locks here:
//   load (share read + write with others)  -> flock(LOCK_SH) on the file;
//   save (share with nobody)               -> flock(LOCK_EX) on the file.
// A save may rename a complete new file over the name. So whoever gets a lock must then check
// that the name still leads to the inode it locked: if a save replaced the file meanwhile, the
// lock guards a file that is no longer the current one, and the attempt has to start again on
// the new one. A save in place keeps the inode, and the lock keeps everybody out until it ends.

namespace {

PositionedRead g_read = nullptr;
FileLock g_lock = nullptr;
FileChangeCheck g_changeCheck = nullptr;
AfterLinkWalk g_afterWalk = nullptr;

bool ChangeAllowed(FileChange change) { return g_changeCheck == nullptr || g_changeCheck(change); }

// The system calls that change a file, each behind the check.
ssize_t WriteCall(int fd, const char* data, std::size_t size, std::uint64_t offset) {
  if (!ChangeAllowed(FileChange::kWrite)) return -1;
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

bool CutCall(int fd, std::uint64_t length) {
  return ChangeAllowed(FileChange::kCut) && ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool FlushCall(int fd) { return ChangeAllowed(FileChange::kFlush) && ::fsync(fd) == 0; }

// Room for count bytes from offset, the length unchanged; false with errno when refused.
bool ReserveCall(int fd, std::uint64_t offset, std::uint64_t count) {
  return ChangeAllowed(FileChange::kReserve) &&
         ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                     static_cast<off_t>(count)) == 0;
}

long ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    const ssize_t count = g_read != nullptr ? g_read(fd, buffer, size, static_cast<off_t>(offset))
                                            : ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

bool WriteAt(int fd, std::string_view content, std::uint64_t offset, std::size_t blockSize) {
  std::size_t done = 0;
  while (done < content.size()) {
    const std::size_t piece = std::min(blockSize, content.size() - done);
    const ssize_t count = WriteCall(fd, content.data() + done, piece, offset + done);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (count == 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

std::uint64_t SizeOf(int fd) {
  struct stat status;
  return fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0
             ? static_cast<std::uint64_t>(status.st_size)
             : 0;
}

enum class Hold {
  kOurs,     // locked, and path still names it
  kTheirs,   // another process holds it, or has just put another file under the name
  kRefused,  // not a regular file, or gone
};

// Locks fd and confirms that path still names the same regular file; with followLink false,
// the name itself, not a link that may have come to stand under it.
Hold HoldAsCurrentFile(int fd, const std::string& path, int operation, bool followLink = true) {
  struct stat held;
  if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return Hold::kRefused;
  const int locked = g_lock != nullptr ? g_lock(fd, operation | LOCK_NB)
                                       : ::flock(fd, operation | LOCK_NB);
  // Without a lock service (ENOLCK) the file goes without its lock rather than not at all; every
  // other refusal means that somebody holds it.
  if (locked != 0 && errno != ENOLCK) {
    return errno == EWOULDBLOCK || errno == EINTR ? Hold::kTheirs : Hold::kRefused;
  }
  struct stat named;
  if ((followLink ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) != 0) {
    return Hold::kRefused;
  }
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino ? Hold::kOurs
                                                                    : Hold::kTheirs;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside the target that no other save of ours picks at the same time.
std::string FreshSideName(const std::string& target) {
  static unsigned counter = 0;
  return FolderOf(target) + "/." + BaseNameOf(target) + "." + std::to_string(::getpid()) + "." +
         std::to_string(++counter) + ".tmp";
}

// Whether name is a side name that FreshSideName gave for base, and if so the process's id.
std::optional<pid_t> SideNameProcess(const std::string& name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  const std::string suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  const std::string middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const auto dot = middle.find('.');
  const auto allDigits = [](const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dot == std::string::npos || !allDigits(middle.substr(0, dot)) ||
      !allDigits(middle.substr(dot + 1))) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::stol(middle.substr(0, dot)));
}

// A save killed after its fresh file took a side name and before the rename leaves that file,
// a whole content nobody will ever use, beside the target for good. Before the first save of a
// target in this process, the side names of that target whose process is gone are removed.
// One of a live process is its save in progress (possibly on another machine sharing the
// folder, whose ids mean nothing here: its rename then fails, and it saves in place).
void RemoveSideFilesOfGoneProcesses(const std::string& target) {
  static std::mutex guard;
  static std::set<std::string> done;
  {
    const std::lock_guard<std::mutex> lock(guard);
    if (!done.insert(target).second) return;
  }
  const std::string base = BaseNameOf(target);
  DIR* const folder = ::opendir(FolderOf(target).c_str());
  if (folder == nullptr) return;
  std::vector<std::string> gone;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    const auto process = SideNameProcess(name, base);
    if (process && *process != ::getpid() && ::kill(*process, 0) != 0 && errno == ESRCH) {
      gone.push_back(name);
    }
  }
  for (const std::string& name : gone) ::unlinkat(::dirfd(folder), name.c_str(), 0);
  ::closedir(folder);
}

// The rename puts the new name into the folder; only a flushed folder keeps it after a crash.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A folder marked append-only takes a new entry but refuses to let it replace another, and then
// will not let it go either: a fresh file there would stay behind as litter after every save.
bool FolderOnlyTakesNewEntries(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool appendOnly = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  ::close(fd);
  return appendOnly;
}

// The file that receives the new content. Unnamed (O_TMPFILE) where the file system allows
// it, so that a process killed while writing leaves nothing behind; named and hidden otherwise.
struct Replacement {
  int fd = -1;
  std::string path;  // empty while unnamed

  // Neither changes errno: the caller tells from it why the replacement was given up.
  ~Replacement() {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    errno = error;
  }
  void Discard() {
    const int error = errno;
    if (!path.empty()) ::unlink(path.c_str());
    path.clear();
    errno = error;
  }
};

bool CreateReplacement(Replacement& replacement, const std::string& target, bool unnamed) {
#ifdef O_TMPFILE
  if (unnamed) {
    replacement.fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (replacement.fd >= 0) return true;
  }
#else
  (void)unnamed;
#endif
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = FreshSideName(target);
    replacement.fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
    if (replacement.fd >= 0) {
      replacement.path = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Gives an unnamed file the name; fails with EEXIST when the name is taken, never replaces.
bool LinkUnnamed(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Moves from onto the name to only if nothing carries that name yet (errno EEXIST otherwise).
bool MoveOntoFreeName(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // File systems without the no-replace rename still refuse a hard link onto a taken name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Whether a save may follow a link it opened (named, without following it) in folder: in a
// folder that users other than its owner may write (for its group or for all, sticky or not),
// only a link of this user's or of the folder's owner, the rule the system itself applies in
// sticky folders (protected_symlinks). Anybody else could have planted it there, to have this
// user's save overwrite a file of this user's that the planter cannot write.
bool LinkIsTrusted(const struct stat& link, const std::string& folder) {
  struct stat holder;
  if (::stat(folder.c_str(), &holder) != 0) return false;
  const bool othersWrite = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return !othersWrite || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

// Where the link opened as named points, as the link says it; nothing when it cannot be read.
std::optional<std::string> LinkText(int named, const struct stat& link) {
  // The length fstat gives may be 0 (some file systems) or stale: grow until the answer fits.
  std::string pointed(static_cast<std::size_t>(std::max<off_t>(link.st_size, 255)) + 1, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(named, "", pointed.data(), pointed.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < pointed.size()) {
      pointed.resize(static_cast<std::size_t>(length));
      return pointed;
    }
    pointed.resize(pointed.size() * 2);
  }
}

// How many links one path may lead through, as the system counts them before ELOOP.
constexpr int kMostLinks = 40;

// The names of a path between its slashes, empty ones and "." left out.
std::vector<std::string> NamesAlong(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(name);
    start = end + 1;
  }
  return names;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// The folder as an absolute path without links, each link along it judged as a link under a
// file's name is (LinkIsTrusted) before it is read: realpath would read them all unjudged, and
// the system's own rule never sees a link that is only read. Nothing when a link must not be
// followed, or they loop. A name that cannot be opened ends the walk: the rest is kept as it
// stands, and the file's own open then fails as it would have.
std::optional<std::string> TrustedFolderPath(const std::string& folder) {
  std::string resolved = "/";
  if (folder.empty() || folder.front() != '/') {
    char* const here = ::getcwd(nullptr, 0);
    if (here == nullptr) return std::nullopt;
    resolved = here;
    std::free(here);
  }
  std::vector<std::string> names = NamesAlong(folder);
  std::reverse(names.begin(), names.end());  // the next name to walk is the last one
  int links = 0;
  while (!names.empty()) {
    const std::string name = names.back();
    names.pop_back();
    if (name == "..") {
      resolved = FolderOf(resolved);  // what came before holds no link: the parent is its own
      continue;
    }
    const std::string candidate = Joined(resolved, name);
    const int named = ::open(candidate.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (named < 0 || ::fstatat(named, "", &status, AT_EMPTY_PATH) != 0) {
      if (named >= 0) ::close(named);
      resolved = candidate;
      while (!names.empty()) {
        resolved = Joined(resolved, names.back());
        names.pop_back();
      }
      return resolved;
    }
    if (!S_ISLNK(status.st_mode)) {
      ::close(named);
      resolved = candidate;
      continue;
    }
    const bool trusted = ++links <= kMostLinks && LinkIsTrusted(status, resolved);
    const auto pointed = trusted ? LinkText(named, status) : std::nullopt;
    ::close(named);
    if (!pointed) return std::nullopt;
    if (!pointed->empty() && pointed->front() == '/') resolved = "/";
    std::vector<std::string> inLink = NamesAlong(*pointed);
    names.insert(names.end(), inLink.rbegin(), inLink.rend());
  }
  return resolved;
}

// Where the links under a file's name lead a save; nothing when one of them must not be
// followed (LinkIsTrusted), whether it stands under the name itself or in a folder along the
// path: the path given back holds no link at all. Each name is opened once without being
// followed, and what is judged (the link's owner) and what is read (where it points) both come
// from that one open: another user who swaps the name meanwhile cannot have a trusted link
// judged and an untrusted one read.
std::optional<std::string> FollowTrustedLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    const auto folder = TrustedFolderPath(FolderOf(current));
    if (!folder) return std::nullopt;
    current = Joined(*folder, BaseNameOf(current));
    const int named = ::open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (named < 0) return current;
    struct stat link;
    if (::fstatat(named, "", &link, AT_EMPTY_PATH) != 0 || !S_ISLNK(link.st_mode)) {
      ::close(named);
      return current;
    }
    const auto pointed = LinkIsTrusted(link, *folder) ? LinkText(named, link) : std::nullopt;
    ::close(named);
    if (!pointed) return std::nullopt;
    current = !pointed->empty() && pointed->front() == '/' ? *pointed : Joined(*folder, *pointed);
  }
  return std::nullopt;  // a loop, as the system would say with ELOOP
}

// --- what a file is besides its bytes ---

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

// Copies the first count bytes of from to the start of to.
bool CopyPrefix(int from, int to, std::uint64_t count, std::size_t blockSize) {
  std::vector<char> buffer(std::min<std::uint64_t>(blockSize, std::max<std::uint64_t>(count, 1)));
  std::uint64_t done = 0;
  while (done < count) {
    const long got =
        ReadAt(from, buffer.data(), std::min<std::uint64_t>(buffer.size(), count - done), done);
    if (got <= 0) return false;
    if (!WriteAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)), done,
                 blockSize)) {
      return false;
    }
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The held file as the in-place rewrite sees it.
class HeldDescriptor final : public HeldFileAccess {
 public:
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  std::uint64_t Size() override { return SizeOf(fd_); }
  long ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    return ::ReadAt(fd_, buffer, size, offset);
  }
  bool WriteAt(std::string_view bytes, std::uint64_t offset, std::size_t blockSize) override {
    return ::WriteAt(fd_, bytes, offset, blockSize);
  }
  bool Cut(std::uint64_t length) override { return CutCall(fd_, length); }
  bool Flush() override { return FlushCall(fd_); }
  bool Reserve(std::uint64_t offset, std::uint64_t count) override {
    // Any refusal but a full disk, a quota or the size limit means no reservation here.
    return ReserveCall(fd_, offset, count) ||
           (errno != ENOSPC && errno != EDQUOT && errno != EFBIG);
  }

 private:
  int fd_;
};

}  // namespace

long ReadHeldFileAt(NativeFile file, char* buffer, std::size_t size, std::uint64_t offset) {
  return ReadAt(file, buffer, size, offset);
}

std::uint64_t SizeOfHeldFile(NativeFile file) { return SizeOf(file); }

PositionedRead ExchangePositionedRead(PositionedRead read) { return std::exchange(g_read, read); }

FileLock ExchangeFileLock(FileLock lock) { return std::exchange(g_lock, lock); }

AfterLinkWalk ExchangeAfterLinkWalk(AfterLinkWalk call) { return std::exchange(g_afterWalk, call); }

FileChangeCheck ExchangeFileChangeCheck(FileChangeCheck check) {
  return std::exchange(g_changeCheck, check);
}

std::unique_ptr<LoadingFile> LoadingFile::Open(const std::string& path, bool* heldByOther) {
  if (heldByOther != nullptr) *heldByOther = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  const Hold hold = HoldAsCurrentFile(fd, path, LOCK_SH);
  if (hold != Hold::kOurs) {
    if (heldByOther != nullptr) *heldByOther = hold == Hold::kTheirs;
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<LoadingFile>(new LoadingFile(fd));
}

LoadingFile::~LoadingFile() { ::close(fd_); }

bool LoadingFile::CopyToFreeName(const std::string& to, std::size_t blockSize, bool* held) {
  // Nobody holds a file here but with the program's own locks, which the fresh copy never has.
  if (held != nullptr) *held = false;
  // The second round runs only where an unnamed file could not be given a name (no /proc).
  for (const bool unnamed : {true, false}) {
    Replacement replacement;
    if (!CreateReplacement(replacement, to, unnamed)) return false;
    // Flushed before it takes the name: a crash right after must not find it empty.
    std::vector<char> buffer(blockSize);
    std::uint64_t done = 0;
    bool copied = true;
    for (;;) {
      const long got = ReadAt(fd_, buffer.data(), buffer.size(), done);
      if (got == 0) break;
      if (got < 0 || !WriteAt(replacement.fd,
                              std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                              done, blockSize)) {
        copied = false;
        break;
      }
      done += static_cast<std::uint64_t>(got);
    }
    if (!copied || !FlushCall(replacement.fd)) {
      replacement.Discard();
      return false;
    }
    const bool placed = replacement.path.empty() ? LinkUnnamed(replacement.fd, to)
                                                 : MoveOntoFreeName(replacement.path, to);
    if (!placed) {
      const int error = errno;
      const bool wasUnnamed = replacement.path.empty();
      replacement.Discard();
      if (wasUnnamed && error != EEXIST) continue;
      return false;
    }
    SyncFolder(FolderOf(to));
    return true;
  }
  return false;
}

std::unique_ptr<SavingFile> SavingFile::Open(const std::string& path, bool* heldByOther) {
  if (heldByOther != nullptr) *heldByOther = false;
  // The file opened is the one the walk of the links reached: the last name is opened without
  // following a link, so that a link put there after the walk is refused (ELOOP) and the walk
  // made again, where it is judged as any link is. Only a name that keeps changing between the
  // walk and the open gives up, as a file another process holds.
  for (int walks = 0; walks < 8; ++walks) {
    const auto followed = FollowTrustedLinks(path);
    if (!followed) return nullptr;
    const std::string& target = *followed;
    RemoveSideFilesOfGoneProcesses(target);
    if (g_afterWalk != nullptr) g_afterWalk(target);
    // Asking for write access is what refuses a file this user may not write, as the system's
    // own open would.
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
      if (errno == ELOOP) continue;
      // Only a name that carries nothing at all is free; a link that leads nowhere is not.
      struct stat status;
      if (errno == ENOENT && ::lstat(path.c_str(), &status) != 0) {
        return std::unique_ptr<SavingFile>(new SavingFile(-1, target));
      }
      return nullptr;
    }
    // A file without its owner's write permission is read-only for everybody, root included, as
    // the read-only attribute is on the system the files come from.
    struct stat status;
    if (::fstat(fd, &status) != 0 || (status.st_mode & S_IWUSR) == 0) {
      ::close(fd);
      return nullptr;
    }
    const Hold hold = HoldAsCurrentFile(fd, target, LOCK_EX, /*followLink=*/false);
    if (hold != Hold::kOurs) {
      if (heldByOther != nullptr) *heldByOther = hold == Hold::kTheirs;
      ::close(fd);
      return nullptr;
    }
    return std::unique_ptr<SavingFile>(new SavingFile(fd, target));
  }
  if (heldByOther != nullptr) *heldByOther = true;
  return nullptr;
}

bool SavingFile::existed() const { return fd_ >= 0; }

SavingFile::~SavingFile() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock, after the new content already stands
}

SavingFile::Outcome SavingFile::Replace(std::uint64_t keep, std::string_view tail,
                                        std::size_t blockSize) {
  if (!existed()) return CreateUnderFreeName(tail, blockSize);
  switch (ReplaceByRename(keep, tail, blockSize)) {
    case ByRename::kDone:
      return Outcome::kDone;
    case ByRename::kFailed:
      return Outcome::kFailed;
    case ByRename::kInPlace:
      break;
  }
  return ReplaceInPlace(keep, tail, blockSize);
}

SavingFile::Outcome SavingFile::CreateUnderFreeName(std::string_view content,
                                                    std::size_t blockSize) {
  // The second round runs only where an unnamed file could not be given a name (no /proc).
  for (const bool unnamed : {true, false}) {
    Replacement replacement;
    if (!CreateReplacement(replacement, target_, unnamed)) return Outcome::kFailed;
    // Flushed before it takes the name: a crash right after must not find it empty.
    if (!WriteAt(replacement.fd, content, 0, blockSize) || !FlushCall(replacement.fd)) {
      replacement.Discard();
      return Outcome::kFailed;
    }
    const bool placed = replacement.path.empty() ? LinkUnnamed(replacement.fd, target_)
                                                 : MoveOntoFreeName(replacement.path, target_);
    if (!placed) {
      const int error = errno;
      const bool wasUnnamed = replacement.path.empty();
      replacement.Discard();
      if (error == EEXIST) return Outcome::kNameTaken;
      if (wasUnnamed) continue;
      return Outcome::kFailed;
    }
    SyncFolder(FolderOf(target_));
    return Outcome::kDone;
  }
  return Outcome::kFailed;
}

SavingFile::ByRename SavingFile::ReplaceByRename(std::uint64_t keep, std::string_view tail,
                                                 std::size_t blockSize) {
  struct stat old;
  if (::fstat(fd_, &old) != 0) return ByRename::kFailed;
  // A new inode would leave the other names with the old content.
  if (old.st_nlink != 1 || FolderOnlyTakesNewEntries(FolderOf(target_))) return ByRename::kInPlace;

  for (const bool unnamed : {true, false}) {
    Replacement replacement;
    // No file can be made beside it (a folder this user may not write, no room for an entry).
    if (!CreateReplacement(replacement, target_, unnamed)) return ByRename::kInPlace;
    if (!TakeOwnerAndAttributes(replacement.fd, fd_, old)) {
      replacement.Discard();
      return ByRename::kInPlace;
    }
    // Flushed before it takes the name: a crash right after the rename must not find it empty.
    if (!CopyPrefix(fd_, replacement.fd, keep, blockSize) ||
        !WriteAt(replacement.fd, tail, keep, blockSize) || !FlushCall(replacement.fd)) {
      replacement.Discard();
      return ByRename::kFailed;
    }
    if (!TakeModeAndConfirm(replacement.fd, old)) {
      replacement.Discard();
      return ByRename::kInPlace;
    }

    if (replacement.path.empty()) {
      std::string name;
      bool linked = false;
      for (int tries = 0; tries < 100 && !linked; ++tries) {
        name = FreshSideName(target_);
        linked = LinkUnnamed(replacement.fd, name);
        if (!linked && errno != EEXIST) break;
      }
      if (!linked) continue;
      replacement.path = name;
    }
    // Refused, for one, in a sticky folder for a file of another owner.
    if (::rename(replacement.path.c_str(), target_.c_str()) != 0) {
      replacement.Discard();
      return ByRename::kInPlace;
    }
    replacement.path.clear();
    SyncFolder(FolderOf(target_));
    return ByRename::kDone;
  }
  return ByRename::kInPlace;
}

SavingFile::Outcome SavingFile::ReplaceInPlace(std::uint64_t keep, std::string_view tail,
                                               std::size_t blockSize) {
  HeldDescriptor held(fd_);
  return RewriteInPlace(held, keep, tail, blockSize) ? Outcome::kDone : Outcome::kFailed;
}

bool CreateEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool SaveRefusesLinksOf(const std::string& path) {
  const auto followed = FollowTrustedLinks(path);
  if (!followed) return true;
  // Only a name that carries nothing at all is free for a save; a link that leads nowhere is not.
  struct stat status;
  return ::lstat(followed->c_str(), &status) != 0 && errno == ENOENT &&
         ::lstat(path.c_str(), &status) == 0;
}
