// Opening files the way copies of the program share them: a load lets other loads in and keeps
// saves out; a save keeps everybody out and replaces the content in one step.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Every open here is a single attempt that never waits; the caller decides about retries.
// Sharing is emulated with advisory locks (flock) on the file's inode, so it binds every copy
// of this program, not other programs that ignore the locks.

// A file held for a load (shared lock). Closing it releases the hold.
class LoadingFile {
 public:
  // Null when path is missing, not a regular file, or held by a save.
  static std::unique_ptr<LoadingFile> Open(const std::string& path);
  ~LoadingFile();
  LoadingFile(const LoadingFile&) = delete;
  LoadingFile& operator=(const LoadingFile&) = delete;

  // Up to size bytes; 0 at the end, below 0 on an error.
  long Read(char* buffer, std::size_t size);
  // The length of the file as it stands, for reserving room; 0 when unknown.
  std::size_t SizeHint() const;

 private:
  explicit LoadingFile(int fd) : fd_(fd) {}
  int fd_;
};

// A file held for a save (exclusive lock), or the free name of a file that does not exist yet.
// The new content never goes into the held file: it is written to a fresh file beside it,
// flushed to the disk and renamed over the old one, so that a process killed at any moment
// leaves the old content or the new one, never a mixture.
class SavingFile {
 public:
  enum class Outcome {
    kDone,       // the new content stands under the name
    kFailed,     // nothing changed (no room, folder not writable, ...)
    kNameTaken,  // the name was free when opened but another process created it meanwhile
  };

  // Null when the file is held by anybody else, may not be written, or is not a regular file.
  // A symbolic link is followed: the file it points to gets the new content, the link stays.
  static std::unique_ptr<SavingFile> Open(const std::string& path);
  ~SavingFile();
  SavingFile(const SavingFile&) = delete;
  SavingFile& operator=(const SavingFile&) = delete;

  // False when the name was free: there is nothing to read then.
  bool existed() const { return fd_ >= 0; }
  // The held content; up to size bytes, 0 at the end, below 0 on an error.
  long Read(char* buffer, std::size_t size);
  std::size_t SizeHint() const;  // as LoadingFile's
  // Puts content under the name in one step, written in pieces of at most blockSize bytes.
  // The file keeps its permission bits (and, where allowed, its owner). Call once.
  Outcome Replace(std::string_view content, std::size_t blockSize);

 private:
  SavingFile(int fd, std::string target) : fd_(fd), target_(std::move(target)) {}
  int fd_;              // the held file, or -1 when the name was free
  std::string target_;  // the real path that gets the content
};

// Creates an empty file unless something already carries the name; false when none was made.
bool CreateEmptyFile(const std::string& path);
