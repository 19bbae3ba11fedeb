#include "platform/system/shared_files.h"

#include "platform/system/file_identity_posix.h"
#include "platform/system/held_file_calls.h"
#include "platform/system/in_place_rewrite.h"
#include "platform/system/side_names.h"
#include "platform/system/trusted_links.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// How the Windows sharing modes become locks here:
//   load (share read + write with others)  -> flock(LOCK_SH) on the file;
//   save (share with nobody)               -> flock(LOCK_EX) on the file.
// A save may rename a complete new file over the name. So whoever gets a lock must then check
// that the name still leads to the inode it locked: if a save replaced the file meanwhile, the
// lock guards a file that is no longer the current one, and the attempt has to start again on
// the new one. A save in place keeps the inode, and the lock keeps everybody out until it ends.
//
// Every failed call's errno becomes a FileStatus right where the call failed (Failed), and only
// the status travels on.

namespace {

PositionedRead g_read = nullptr;
FileLock g_lock = nullptr;
FileChangeCheck g_changeCheck = nullptr;
AfterLinkWalk g_afterWalk = nullptr;

FileStatus Failed(bool writing = false) { return StatusOfSystemError(errno, writing); }

// The check's answer for a change: 0 lets it go ahead; an error fails it as the system would.
bool ChangeAllowed(FileChange change) {
  const unsigned long error = g_changeCheck != nullptr ? g_changeCheck(change) : 0;
  if (error != 0) errno = static_cast<int>(error);
  return error == 0;
}

// The system calls that change a file, each behind the check.
ssize_t WriteCall(int fd, const char* data, std::size_t size, std::uint64_t offset) {
  if (!ChangeAllowed(FileChange::kWrite)) return -1;
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

FileStatus CutCall(int fd, std::uint64_t length) {
  return ChangeAllowed(FileChange::kCut) && ::ftruncate(fd, static_cast<off_t>(length)) == 0
             ? FileStatus::kDone
             : Failed(/*writing=*/true);
}

FileStatus FlushCall(int fd) {
  return ChangeAllowed(FileChange::kFlush) && ::fsync(fd) == 0 ? FileStatus::kDone
                                                               : Failed(/*writing=*/true);
}

// Room for count bytes from offset, the length unchanged.
FileStatus ReserveCall(int fd, std::uint64_t offset, std::uint64_t count) {
  if (ChangeAllowed(FileChange::kReserve) &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                  static_cast<off_t>(count)) == 0) {
    return FileStatus::kDone;
  }
  // Any refusal but a full disk, a quota or the size limit means no reservation here.
  const FileStatus status = Failed(/*writing=*/true);
  return status == FileStatus::kNoRoom || status == FileStatus::kTooLong ? status
                                                                         : FileStatus::kDone;
}

long ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    const ssize_t count = g_read != nullptr ? g_read(fd, buffer, size, static_cast<off_t>(offset))
                                            : ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

FileStatus WriteAt(int fd, std::string_view content, std::uint64_t offset, std::size_t blockSize) {
  std::size_t done = 0;
  while (done < content.size()) {
    const std::size_t piece = std::min(blockSize, content.size() - done);
    const ssize_t count = WriteCall(fd, content.data() + done, piece, offset + done);
    if (count < 0) {
      if (errno == EINTR) continue;
      return Failed(/*writing=*/true);
    }
    if (count == 0) return FileStatus::kWriteError;
    done += static_cast<std::size_t>(count);
  }
  return FileStatus::kDone;
}

// All of bytes at the file's end as the system finds it at each write (O_APPEND), not at an
// offset known before: another process appending at the same moment on a share whose locks do
// not exclude adds its bytes before or after ours, never over them. The file is opened afresh for
// it, with O_APPEND among the flags of the open itself: a FUSE or network file system learns of
// the append only there (a flag set on the held descriptor afterwards never reaches the server,
// which would write at the length this machine last knew).
FileStatus AppendCall(int fd, std::string_view bytes) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int appending = ::open(self.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  const int flags = appending < 0 ? ::fcntl(fd, F_GETFL) : 0;
  if (appending < 0 && (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_APPEND) != 0)) {
    return Failed(/*writing=*/true);
  }
  const int target = appending >= 0 ? appending : fd;
  FileStatus status = FileStatus::kDone;
  for (std::size_t done = 0; done < bytes.size();) {
    if (!ChangeAllowed(FileChange::kWrite)) {
      status = Failed(/*writing=*/true);
      break;
    }
    const ssize_t count = ::write(target, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      status = count < 0 ? Failed(/*writing=*/true) : FileStatus::kWriteError;
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  if (appending >= 0) {
    ::close(appending);
  } else {
    (void)::fcntl(fd, F_SETFL, flags);
  }
  return status;
}

std::uint64_t SizeOf(int fd) {
  struct stat status;
  return fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0
             ? static_cast<std::uint64_t>(status.st_size)
             : 0;
}

// Locks fd and confirms that path still names the same regular file; with followLink false,
// the name itself, not a link that may have come to stand under it. kHeld when another process
// holds it or has just put another file under the name.
FileStatus HoldAsCurrentFile(int fd, const std::string& path, int operation,
                             bool followLink = true) {
  struct stat held;
  if (::fstat(fd, &held) != 0) return Failed();
  if (!S_ISREG(held.st_mode)) return FileStatus::kNotAFile;
  const int locked = g_lock != nullptr ? g_lock(fd, operation | LOCK_NB)
                                       : ::flock(fd, operation | LOCK_NB);
  // Without a lock service (ENOLCK) the file goes without its lock rather than not at all; every
  // other refusal means that somebody holds it, or is as the system says.
  if (locked != 0 && errno != ENOLCK) return Failed();
  struct stat named;
  if ((followLink ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) != 0) {
    // Gone since the open: another process has just taken it away, which passes.
    return errno == ENOENT ? FileStatus::kHeld : Failed();
  }
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino ? FileStatus::kDone
                                                                    : FileStatus::kHeld;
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
    if (process && *process != static_cast<unsigned long>(::getpid()) &&
        ::kill(static_cast<pid_t>(*process), 0) != 0 && errno == ESRCH) {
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

  ~Replacement() {
    if (fd >= 0) ::close(fd);
  }
  void Discard() {
    if (!path.empty()) ::unlink(path.c_str());
    path.clear();
  }
};

FileStatus CreateReplacement(Replacement& replacement, const std::string& target, bool unnamed) {
#ifdef O_TMPFILE
  if (unnamed) {
    replacement.fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (replacement.fd >= 0) return FileStatus::kDone;
  }
#else
  (void)unnamed;
#endif
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = FreshSideName(target);
    replacement.fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
    if (replacement.fd >= 0) {
      replacement.path = name;
      return FileStatus::kDone;
    }
    if (errno != EEXIST) return Failed(/*writing=*/true);
  }
  return FileStatus::kWriteError;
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

// Writes what fill puts into a fresh file beside to, flushes it and gives it the name to, which
// must still be free: never replaces anything (kNameTaken). Nothing is left behind on failure.
// The one way a file comes to a free name, for a save of a new file and a copy alike.
FileStatus PlaceUnderFreeName(const std::string& to, const std::function<FileStatus(int fd)>& fill) {
  // The second round runs only where an unnamed file could not be given a name (no /proc).
  for (const bool unnamed : {true, false}) {
    Replacement replacement;
    const FileStatus created = CreateReplacement(replacement, to, unnamed);
    if (created != FileStatus::kDone) return created;
    // Flushed before it takes the name: a crash right after must not find it empty.
    FileStatus filled = fill(replacement.fd);
    if (filled == FileStatus::kDone) filled = FlushCall(replacement.fd);
    if (filled != FileStatus::kDone) {
      replacement.Discard();
      return filled;
    }
    const bool placed = replacement.path.empty() ? LinkUnnamed(replacement.fd, to)
                                                 : MoveOntoFreeName(replacement.path, to);
    if (!placed) {
      const FileStatus status = Failed(/*writing=*/true);
      const bool wasUnnamed = replacement.path.empty();
      replacement.Discard();
      if (status == FileStatus::kNameTaken || !wasUnnamed) return status;
      continue;
    }
    SyncFolder(FolderOf(to));
    return FileStatus::kDone;
  }
  return FileStatus::kWriteError;
}

// Copies the first count bytes of from to the start of to.
FileStatus CopyPrefix(int from, int to, std::uint64_t count, std::size_t blockSize) {
  std::vector<char> buffer(std::min<std::uint64_t>(blockSize, std::max<std::uint64_t>(count, 1)));
  std::uint64_t done = 0;
  while (done < count) {
    const long got =
        ReadAt(from, buffer.data(), std::min<std::uint64_t>(buffer.size(), count - done), done);
    if (got < 0) return Failed();
    if (got == 0) return FileStatus::kReadError;
    const FileStatus written =
        WriteAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)), done, blockSize);
    if (written != FileStatus::kDone) return written;
    done += static_cast<std::uint64_t>(got);
  }
  return FileStatus::kDone;
}

// Copies the whole of from (to its end, however long) to the start of to.
FileStatus CopyAll(int from, int to, std::size_t blockSize) {
  std::vector<char> buffer(blockSize);
  for (std::uint64_t done = 0;;) {
    const long got = ReadAt(from, buffer.data(), buffer.size(), done);
    if (got == 0) return FileStatus::kDone;
    if (got < 0) return Failed();
    const FileStatus written =
        WriteAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)), done, blockSize);
    if (written != FileStatus::kDone) return written;
    done += static_cast<std::uint64_t>(got);
  }
}

// The held file as the in-place rewrite sees it.
class HeldDescriptor final : public HeldFileAccess {
 public:
  explicit HeldDescriptor(int fd) : fd_(fd) {}
  std::uint64_t Size() override { return SizeOf(fd_); }
  long ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    return ::ReadAt(fd_, buffer, size, offset);
  }
  FileStatus WriteAt(std::string_view bytes, std::uint64_t offset,
                     std::size_t blockSize) override {
    return ::WriteAt(fd_, bytes, offset, blockSize);
  }
  FileStatus AppendAtEnd(std::string_view bytes) override { return AppendCall(fd_, bytes); }
  FileStatus ReadToEnd(std::uint64_t offset, std::string& bytes) override {
    // A fresh open: a FUSE or network file system drops this machine's cached pages of the file
    // on open, and a read past the length it knows asks the server for the real one.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const int fresh = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    const int from = fresh >= 0 ? fresh : fd_;
    bytes.clear();
    std::vector<char> buffer(4096);
    FileStatus status = FileStatus::kDone;
    for (;;) {
      const long got = ::ReadAt(from, buffer.data(), buffer.size(), offset + bytes.size());
      if (got == 0) break;
      if (got < 0) {
        status = Failed();
        break;
      }
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (fresh >= 0) ::close(fresh);
    return status;
  }
  FileStatus Cut(std::uint64_t length) override { return CutCall(fd_, length); }
  FileStatus Flush() override { return FlushCall(fd_); }
  FileStatus Reserve(std::uint64_t offset, std::uint64_t count) override {
    return ReserveCall(fd_, offset, count);
  }

 private:
  int fd_;
};

// Opens the file that the trusted links under path lead to, never following a link at the
// last name itself (a link swapped in after the walk fails the open with ELOOP, and the walk
// is made again). flags are the open's own; the result, or the status of the refusal.
struct Walked {
  int fd = -1;
  std::string target;  // the path opened, or that a save would create
  FileStatus status = FileStatus::kDone;
};

Walked OpenAlongTrustedLinks(const std::string& path, int flags, bool forSave) {
  for (int walks = 0; walks < 8; ++walks) {
    const auto followed = FollowTrustedLinks(path);
    if (!followed) return {-1, {}, FileStatus::kRefused};
    const std::string& target = *followed;
    if (forSave) {
      RemoveSideFilesOfGoneProcesses(target);
      if (g_afterWalk != nullptr) g_afterWalk(target);
    }
    const int fd = ::open(target.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd >= 0) return {fd, target, FileStatus::kDone};
    if (errno == ELOOP) continue;
    const FileStatus status = Failed();
    // Only a name that carries nothing at all is missing; a link that leads nowhere is not.
    struct stat named;
    if (status == FileStatus::kMissing && ::lstat(path.c_str(), &named) == 0) {
      return {-1, target, FileStatus::kRefused};
    }
    return {-1, target, status};
  }
  // A name that keeps changing between the walk and the open: as a file another process holds.
  return {-1, {}, FileStatus::kHeld};
}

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

OpenedFile<LoadingFile> LoadingFile::Open(const std::string& path, Links links) {
  Walked walked;
  if (links == Links::kAsSave) {
    // Never through a link that every save refuses (another user's, planted in a folder others
    // may write).
    walked = OpenAlongTrustedLinks(path, O_RDONLY, /*forSave=*/false);
  } else {
    walked.target = path;
    walked.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (walked.fd < 0) walked.status = Failed();
  }
  if (walked.fd < 0) return {nullptr, walked.status};
  const FileStatus hold = HoldAsCurrentFile(walked.fd, walked.target, LOCK_SH,
                                            /*followLink=*/links == Links::kAll);
  if (hold != FileStatus::kDone) {
    ::close(walked.fd);
    return {nullptr, hold};
  }
  return {std::unique_ptr<LoadingFile>(new LoadingFile(walked.fd)), FileStatus::kDone};
}

LoadingFile::~LoadingFile() { ::close(fd_); }

FileStatus LoadingFile::CopyToFreeName(const std::string& to, std::size_t blockSize) {
  // Nobody holds a file here but with the program's own locks, which the fresh copy never has.
  return PlaceUnderFreeName(to, [this, blockSize](int copy) { return CopyAll(fd_, copy, blockSize); });
}

OpenedFile<SavingFile> SavingFile::Open(const std::string& path) {
  // Asking for write access is what refuses a file this user may not write, as the system's
  // own open would.
  const Walked walked = OpenAlongTrustedLinks(path, O_RDWR, /*forSave=*/true);
  if (walked.fd < 0) {
    if (walked.status == FileStatus::kMissing) {
      return {std::unique_ptr<SavingFile>(new SavingFile(-1, walked.target)), FileStatus::kDone};
    }
    return {nullptr, walked.status};
  }
  // A file without its owner's write permission is read-only for everybody, root included, as
  // the read-only attribute is on the system the files come from.
  struct stat status;
  if (::fstat(walked.fd, &status) != 0 || (status.st_mode & S_IWUSR) == 0) {
    ::close(walked.fd);
    return {nullptr, FileStatus::kRefused};
  }
  const FileStatus hold = HoldAsCurrentFile(walked.fd, walked.target, LOCK_EX, /*followLink=*/false);
  if (hold != FileStatus::kDone) {
    ::close(walked.fd);
    return {nullptr, hold};
  }
  return {std::unique_ptr<SavingFile>(new SavingFile(walked.fd, walked.target)), FileStatus::kDone};
}

bool SavingFile::existed() const { return fd_ >= 0; }

SavingFile::~SavingFile() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock, after the new content already stands
}

FileStatus SavingFile::Replace(std::uint64_t keep, std::string_view tail, std::size_t blockSize) {
  if (!existed()) {
    return PlaceUnderFreeName(target_, [tail, blockSize](int fd) { return WriteAt(fd, tail, 0, blockSize); });
  }
  if (const auto byRename = ReplaceByRename(keep, tail, blockSize)) return *byRename;
  return ReplaceInPlace(keep, tail, blockSize);
}

std::optional<FileStatus> SavingFile::ReplaceByRename(std::uint64_t keep, std::string_view tail,
                                                      std::size_t blockSize) {
  struct stat old;
  if (::fstat(fd_, &old) != 0) return Failed();
  // A new inode would leave the other names with the old content.
  if (old.st_nlink != 1 || FolderOnlyTakesNewEntries(FolderOf(target_))) return std::nullopt;

  for (const bool unnamed : {true, false}) {
    Replacement replacement;
    // No file can be made beside it (a folder this user may not write, no room for an entry).
    if (CreateReplacement(replacement, target_, unnamed) != FileStatus::kDone) return std::nullopt;
    if (!TakeOwnerAndAttributes(replacement.fd, fd_, old)) {
      replacement.Discard();
      return std::nullopt;
    }
    // Flushed before it takes the name: a crash right after the rename must not find it empty.
    FileStatus written = CopyPrefix(fd_, replacement.fd, keep, blockSize);
    if (written == FileStatus::kDone) written = WriteAt(replacement.fd, tail, keep, blockSize);
    if (written == FileStatus::kDone) written = FlushCall(replacement.fd);
    if (written != FileStatus::kDone) {
      replacement.Discard();
      return written;
    }
    if (!TakeModeAndConfirm(replacement.fd, old)) {
      replacement.Discard();
      return std::nullopt;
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
      return std::nullopt;
    }
    replacement.path.clear();
    SyncFolder(FolderOf(target_));
    return FileStatus::kDone;
  }
  return std::nullopt;
}

FileStatus SavingFile::ReplaceInPlace(std::uint64_t keep, std::string_view tail,
                                      std::size_t blockSize) {
  HeldDescriptor held(fd_);
  return RewriteInPlace(held, keep, tail, blockSize);
}

FileStatus SavingFile::AppendInPlace(std::string_view bytes) {
  HeldDescriptor held(fd_);
  return ::AppendInPlace(held, bytes);
}

FileStatus CreateEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return Failed(/*writing=*/true);
  ::close(fd);
  return FileStatus::kDone;
}
