/*
 * Sorts GetLastError values into the FileStatus answers that the POSIX mapping also gives, so
 * callers handle one set of outcomes on both systems.
 */
#include "platform/system/file_status.h"

#include <windows.h>

FileStatus StatusOfSystemError(unsigned long error, bool writing) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return FileStatus::kMissing;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileStatus::kNoRoom;
    // Another handle's share mode or byte-range lock is in the way; that ends when it closes, so
    // Passes allows a retry.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileStatus::kHeld;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
      return FileStatus::kRefused;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileStatus::kNameTaken;
    case ERROR_DIRECTORY:
    case ERROR_BAD_PATHNAME:
      return FileStatus::kNotAFile;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_FILE_TOO_LARGE:
      return FileStatus::kTooLong;
    // Unlisted codes count as disk errors: ERROR_CRC gives kReadError unless writing is true.
    default:
      return writing ? FileStatus::kWriteError : FileStatus::kReadError;
  }
}
