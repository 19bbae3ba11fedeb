/*
 * Turns a FileStatus into a fixed English phrase for reports; the result is a string literal, so
 * callers never free it.
 */
#include "platform/system/file_status.h"

const char* DescribeFileStatus(FileStatus status) {
  switch (status) {
    case FileStatus::kDone:
      return "done";
    case FileStatus::kMissing:
      return "missing";
    case FileStatus::kNotAFile:
      return "not a file";
    case FileStatus::kHeld:
      return "held by another program";
    case FileStatus::kRefused:
      return "not allowed for this player";
    case FileStatus::kNoRoom:
      return "no room on the disk";
    case FileStatus::kTooLong:
      return "too long";
    case FileStatus::kReadError:
      return "a read of the disk failed";
    case FileStatus::kWriteError:
      return "a write to the disk failed";
    case FileStatus::kNameTaken:
      return "the name is taken";
  }
  // Reached only by a value outside the enumerators; without a default, a compiler can warn when a
  // new one lacks its phrase.
  return "unknown";
}
