// How a step on a file ended: the one answer every file operation gives, from the system's
// calls up to the settings file and the journal, so that a caller can tell "not now" from
// "never" without looking anywhere else.
#pragma once

#include <cstdint>

enum class FileStatus : std::uint8_t {
  kDone,        // the step did what it was asked
  kMissing,     // nothing carries the name (nor, for some steps, its folder)
  kNotAFile,    // something that is not a plain file of ours carries the name
  kHeld,        // another process holds the file, or has just put another under the name: passes
  kRefused,     // this user may not do it (permissions, a read-only file, a link not followed): lasts
  kNoRoom,      // a full disk or a quota: passes once room is made
  kTooLong,     // longer than can be read into memory, or than the system takes
  kReadError,   // a read of the disk failed
  kWriteError,  // a write of the disk failed
  kNameTaken,   // the step needed a free name, and something carries it
};

// Whether a later try of the same step may pass without anybody changing a right: another
// process lets the file go, room is made, the disk answers again.
constexpr bool Passes(FileStatus status) {
  return status == FileStatus::kHeld || status == FileStatus::kNoRoom ||
         status == FileStatus::kReadError || status == FileStatus::kWriteError;
}

// A short English phrase for reports on standard error ("held by another program").
const char* DescribeFileStatus(FileStatus status);

// The status of a failed system call, from the error that call left: errno on POSIX,
// GetLastError's value on Windows. Each platform maps its own errors here and nowhere else.
// writing tells what the call was doing when the error says only "input/output error".
FileStatus StatusOfSystemError(unsigned long error, bool writing = false);
