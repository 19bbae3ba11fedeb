// Opening files the way copies of the program share them: a load lets other loads in and keeps
// saves out; a save keeps everybody out and puts the new content under the name.
#pragma once

#include "platform/system/file_status.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Every open here is a single attempt that never waits; the caller decides about retries.
// On Windows a load opens the file sharing reading and writing with others and a save shares
// nothing, so the system itself keeps saves out of a loaded file and everybody out of a saved
// one. Elsewhere sharing is emulated with advisory locks (flock) on the file's inode, so it binds every copy
// of this program, not other programs that ignore the locks. Where the file system has no lock
// service (a network share that answers ENOLCK), a file is used without its lock, as Windows
// uses files on a share without locking: two copies of the program that write it at the same
// moment may then lose one of the two writes.

#ifndef _WIN32
#include <sys/types.h>

// Every read of a held file goes through this call (pread's signature). A test puts in one that
// fails, as a failing disk would, to show that what could not be read is never written over.
using PositionedRead = ssize_t (*)(int fd, void* buffer, std::size_t size, off_t offset);
// Puts read in place of the system's pread (nullptr: the system's again); gives the previous.
PositionedRead ExchangePositionedRead(PositionedRead read);

// Every lock goes through this call (flock's signature). A test puts in one that answers as a
// file system without a lock service does (ENOLCK).
using FileLock = int (*)(int fd, int operation);
// Puts lock in place of the system's flock (nullptr: the system's again); gives the previous.
FileLock ExchangeFileLock(FileLock lock);

// Called by every save between the walk along the links under a file's name and the open of the
// file it reached, with that file's path. A test puts in one that swaps the name for a planted
// link right then, as another user racing the save could, to show that the save never writes
// where the link points.
using AfterLinkWalk = void (*)(const std::string& reached);
// Puts call in place (nullptr: none); gives the previous one.
AfterLinkWalk ExchangeAfterLinkWalk(AfterLinkWalk call);
#else
// Every move of a fresh file onto its free name goes through this call: file is the fresh file's
// own handle (opened with DELETE access, shared with nobody), to the name; nonzero when moved,
// the error left in GetLastError otherwise. A test puts in one that answers as a virus scanner
// that holds a file for a moment does (ERROR_SHARING_VIOLATION), and passes on to
// MoveOpenFileTo, the system's.
using FileMove = int(__stdcall*)(void* file, const wchar_t* to);
int __stdcall MoveOpenFileTo(void* file, const wchar_t* to);
// Puts move in place of MoveOpenFileTo (nullptr: the system's again); gives the previous.
FileMove ExchangeFileMove(FileMove move);
#endif

// The system's own file: a descriptor, or a HANDLE on Windows.
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

// Every change that a save makes to a file's bytes or length asks this check first: room
// reserved, bytes written, length cut, bytes flushed to the disk. When it answers anything but 0
// the call fails with that error (an errno, or a Win32 error code on Windows), as on a failing
// or full disk. A test puts in one that fails a chosen call with the error it chooses, to show
// that the old content comes back and what the failure is taken for; or every call from a chosen
// one on, which leaves the file as a process killed at that moment would.
enum class FileChange { kReserve, kWrite, kCut, kFlush };
using FileChangeCheck = unsigned long (*)(FileChange change);
// Puts check in place (nullptr: every change goes ahead); gives the previous one.
FileChangeCheck ExchangeFileChangeCheck(FileChangeCheck check);

// A file opened for a load or a save, or why it was not: file is null unless status is kDone.
template <typename File>
struct OpenedFile {
  std::unique_ptr<File> file;
  FileStatus status = FileStatus::kDone;
};

// A file held for a load (shared lock). Closing it releases the hold.
class LoadingFile {
 public:
  // Which links under the name and along its path a load goes through: all of them, as the
  // system resolves the name; or only those a save would follow (SavingFile::Open), for a copy
  // that must start from the file a save of the name would write, never from where another
  // user's planted link points.
  enum class Links { kAll, kAsSave };
  // kMissing, kNotAFile, kRefused (may not be read, or with kAsSave a link a save would not
  // follow) or kHeld (a save holds it) give no file.
  static OpenedFile<LoadingFile> Open(const std::string& path, Links links = Links::kAll);
  ~LoadingFile();
  LoadingFile(const LoadingFile&) = delete;
  LoadingFile& operator=(const LoadingFile&) = delete;

  // The next bytes, up to size; 0 at the end, below 0 on an error.
  long Read(char* buffer, std::size_t size);
  // The next Read starts at this byte.
  void ReadFrom(std::uint64_t offset) { offset_ = offset; }
  // The length of the file as it stands.
  std::uint64_t Size() const;
  // Puts a copy of the held file's bytes, flushed to the disk, under the name to, unless
  // something carries that name already (another copy of the program was quicker: kNameTaken,
  // and nothing is left behind). Never replaces anything. kHeld: another process held the fresh
  // copy for a moment (a virus scanner looking at it on Windows); nothing is left behind then
  // either, and a later try may pass. kNoRoom, kReadError, kWriteError as the disk said.
  FileStatus CopyToFreeName(const std::string& to, std::size_t blockSize);

 private:
  explicit LoadingFile(NativeFile fd) : fd_(fd) {}
  NativeFile fd_;
  std::uint64_t offset_ = 0;
};

// A file held for a save (exclusive lock), or the free name of a file that does not exist yet.
//
// Where it keeps everything the file was, the new content goes into a fresh file beside the
// held one, flushed to the disk and renamed over it, so that a process killed at any moment
// leaves the old content or the new one, never a mixture. Where it would not (no file can be made
// in the folder, the rename is refused, the file has other links, or the fresh file cannot get
// the held one's owner, group, mode or extended attributes), the held file itself is rewritten
// under the lock, from the line of the first byte that changes on: lines only added at the end
// are simply written there; otherwise the new lines are first written after the old ones and
// flushed, then at their place, and the copy is cut away last. A process killed at any moment
// thus leaves every old line in the file, in its old or its new form (a line may show twice,
// never not at all), and the new lines, once complete, after all old ones; besides them at most
// empty lines, never a piece of a line that would read as one nobody wrote.
class SavingFile {
 public:
  // A file when the name carries a file this user may write, or nothing yet (existed() false).
  // kHeld when the file is held by anybody else or another process has just put another file
  // under the name; kRefused when it may not be written (by this user, or by anybody: its
  // owner's write permission is off); kNotAFile when it is not a regular file. A symbolic link is followed
  // (the file it points to gets the new content, the link stays), except, in a folder that
  // others than its owner may write, a link that neither this user nor the folder's owner made:
  // such a link gives null, like a file that may not be written. The file opened is the one the
  // walk along the links reached: a link swapped in under the name meanwhile is never followed.
  static OpenedFile<SavingFile> Open(const std::string& path);
  ~SavingFile();
  SavingFile(const SavingFile&) = delete;
  SavingFile& operator=(const SavingFile&) = delete;

  // False when the name was free: there is nothing to read then.
  bool existed() const;
  // The next bytes of the held content, up to size; 0 at the end, below 0 on an error.
  long Read(char* buffer, std::size_t size);
  // The next Read starts at this byte.
  void ReadFrom(std::uint64_t offset) { offset_ = offset; }
  std::uint64_t Size() const;  // 0 when the name was free

  // The new content is the first keep bytes of the held file followed by tail, written in
  // pieces of at most blockSize bytes. Call once. kDone: the new content stands under the name;
  // kNameTaken: the name was free when opened but another process created it meanwhile; kHeld:
  // the name was free, but another process held the fresh file for a moment and kept it from
  // taking the name (a virus scanner, on Windows); anything else: nothing changed, for the
  // reason given (kNoRoom, kWriteError, ...).
  FileStatus Replace(std::uint64_t keep, std::string_view tail, std::size_t blockSize);
  FileStatus Replace(std::string_view content, std::size_t blockSize) {
    return Replace(0, content, blockSize);
  }
  // Adds bytes at the file's real end, in place: where the bytes land is where the file ends
  // when they are written, even if another process (on a share whose locks do not reach the
  // server) added to it since it was opened. Then checks that they stand there whole, and
  // writes them again if not. Call once.
  FileStatus Append(std::string_view bytes, std::size_t blockSize);

 private:
  SavingFile(NativeFile fd, std::string target) : fd_(fd), target_(std::move(target)) {}
  // How the replace by a fresh file ended; nothing where a fresh file would not keep what the
  // file is, or cannot be made beside it: the caller then rewrites in place.
  std::optional<FileStatus> ReplaceByRename(std::uint64_t keep, std::string_view tail, std::size_t blockSize);
  FileStatus ReplaceInPlace(std::uint64_t keep, std::string_view tail, std::size_t blockSize);
  FileStatus AppendInPlace(std::string_view bytes);

  NativeFile fd_;       // the held file; -1 (a null HANDLE on Windows) when the name was free
  std::string target_;  // the real path that gets the content
  std::uint64_t offset_ = 0;
};

// Creates an empty file unless something already carries the name (kNameTaken).
FileStatus CreateEmptyFile(const std::string& path);
