#include "platform/shared_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// How the Windows sharing modes become locks here:
//   load (share read + write with others)  -> flock(LOCK_SH) on the file;
//   save (share with nobody)               -> flock(LOCK_EX) on the file.
// A save never writes into the file it holds; it renames a complete new file over the name. So
// whoever gets a lock must then check that the name still leads to the inode it locked: if a
// save replaced the file meanwhile, the lock guards a file that is no longer the current one,
// and the attempt has to start again on the new one.

namespace {

long ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd, buffer, size);
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

bool WriteInBlocks(int fd, std::string_view content, std::size_t blockSize) {
  std::size_t offset = 0;
  while (offset < content.size()) {
    const std::size_t piece = std::min(blockSize, content.size() - offset);
    const ssize_t count = ::write(fd, content.data() + offset, piece);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    offset += static_cast<std::size_t>(count);
  }
  return true;
}

std::size_t SizeOf(int fd) {
  struct stat status;
  return fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0
             ? static_cast<std::size_t>(status.st_size)
             : 0;
}

// Locks fd and confirms that path still names the same regular file.
bool HoldAsCurrentFile(int fd, const std::string& path, int operation) {
  struct stat held;
  if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return false;
  if (::flock(fd, operation | LOCK_NB) != 0) return false;
  struct stat named;
  if (::stat(path.c_str(), &named) != 0) return false;
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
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

// The rename puts the new name into the folder; only a flushed folder keeps it after a crash.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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

}  // namespace

std::unique_ptr<LoadingFile> LoadingFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  if (!HoldAsCurrentFile(fd, path, LOCK_SH)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<LoadingFile>(new LoadingFile(fd));
}

LoadingFile::~LoadingFile() { ::close(fd_); }

long LoadingFile::Read(char* buffer, std::size_t size) { return ReadSome(fd_, buffer, size); }

std::size_t LoadingFile::SizeHint() const { return SizeOf(fd_); }

std::unique_ptr<SavingFile> SavingFile::Open(const std::string& path) {
  std::string target = path;
  if (char* const real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  // Asking for write access is what refuses a read-only file, as the system's own open would.
  const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    struct stat status;
    if (errno == ENOENT && ::lstat(target.c_str(), &status) != 0) {
      return std::unique_ptr<SavingFile>(new SavingFile(-1, target));
    }
    return nullptr;
  }
  if (!HoldAsCurrentFile(fd, target, LOCK_EX)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SavingFile>(new SavingFile(fd, target));
}

SavingFile::~SavingFile() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock, after the new file already stands
}

long SavingFile::Read(char* buffer, std::size_t size) {
  return fd_ >= 0 ? ReadSome(fd_, buffer, size) : 0;
}

std::size_t SavingFile::SizeHint() const { return SizeOf(fd_); }

SavingFile::Outcome SavingFile::Replace(std::string_view content, std::size_t blockSize) {
  struct stat old;
  if (existed() && ::fstat(fd_, &old) != 0) return Outcome::kFailed;

  // The second round runs only where an unnamed file could not be given a name (no /proc).
  for (const bool unnamed : {true, false}) {
    Replacement replacement;
    if (!CreateReplacement(replacement, target_, unnamed)) return Outcome::kFailed;
    bool ready = WriteInBlocks(replacement.fd, content, blockSize);
    if (ready && existed()) {
      ready = ::fchmod(replacement.fd, old.st_mode & 07777) == 0;
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        (void)!::fchown(replacement.fd, old.st_uid, old.st_gid);  // allowed to root only
      }
    }
    // Flushed before it takes the name: a crash right after the rename must not find it empty.
    if (ready) ready = ::fsync(replacement.fd) == 0;
    if (!ready) {
      replacement.Discard();
      return Outcome::kFailed;
    }

    if (!existed()) {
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
    if (::rename(replacement.path.c_str(), target_.c_str()) != 0) {
      replacement.Discard();
      return Outcome::kFailed;
    }
    replacement.path.clear();
    SyncFolder(FolderOf(target_));
    return Outcome::kDone;
  }
  return Outcome::kFailed;
}

bool CreateEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
