/*
 * Sorts errno values into FileStatus answers by one switch, and the group chosen decides whether
 * Passes allows a later try.
 */
#include "platform/system/file_status.h"

#include <cerrno>

FileStatus StatusOfSystemError(unsigned long error, bool writing) {
  switch (static_cast<int>(error)) {
    case ENOENT:
    case ENOTDIR:
      return FileStatus::kMissing;
    case ENOSPC:
    case EDQUOT:
      return FileStatus::kNoRoom;
    // A lock refused (EWOULDBLOCK), or a share that answers for another's hold.
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
    // A signal broke the call off; as kHeld it counts as passing.
    case EINTR:
      return FileStatus::kHeld;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
      return FileStatus::kRefused;
    case EEXIST:
      return FileStatus::kNameTaken;
    case EISDIR:
    case ENXIO:
    case ENODEV:
      return FileStatus::kNotAFile;
    case EFBIG:
    case ENAMETOOLONG:
    case EOVERFLOW:
      return FileStatus::kTooLong;
    // Unlisted values, 0 included, end here, so call only after a failure: EIO gives kWriteError
    // when writing, else kReadError.
    default:
      return writing ? FileStatus::kWriteError : FileStatus::kReadError;
  }
}
