// Rewriting a held file in place so that a process killed at any moment loses no old line.
#pragma once

#include "platform/system/file_status.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a rewrite needs of the held file; each system implements it with its own calls.
class HeldFileAccess {
 public:
  virtual ~HeldFileAccess() = default;
  virtual std::uint64_t Size() = 0;
  // The bytes at offset, up to size; 0 at the end, below 0 on an error.
  virtual long ReadAt(char* buffer, std::size_t size, std::uint64_t offset) = 0;
  // All of bytes at offset, in pieces of at most blockSize.
  virtual FileStatus WriteAt(std::string_view bytes, std::uint64_t offset,
                             std::size_t blockSize) = 0;
  // All of bytes at the file's end as the system finds it at the moment of the write (not as
  // Size() gave it before), in one write where the system takes it whole.
  virtual FileStatus AppendAtEnd(std::string_view bytes) = 0;
  // The bytes from offset to the file's real end, read to the end of what the system gives (not
  // to a length known before), through a view of the file that no cache of this machine's stands
  // in for: on a network or FUSE file system another machine may have added to it meanwhile.
  virtual FileStatus ReadToEnd(std::uint64_t offset, std::string& bytes) = 0;
  virtual FileStatus Cut(std::uint64_t length) = 0;
  virtual FileStatus Flush() = 0;
  // Room for count more bytes after offset, the length unchanged. kNoRoom only when the disk
  // says there is no room; where the system cannot reserve, kDone.
  virtual FileStatus Reserve(std::uint64_t offset, std::uint64_t count) = 0;
};

// Makes the file's content its first keep bytes (a line start) followed by tail, rewriting
// from the line of the first byte that changes on: lines only added at the end are simply
// written there; otherwise the new lines are first written after the old ones and flushed,
// then at their place, and the copy is cut away last. A process killed at any moment thus
// leaves every old line in the file, in its old or its new form (a line may show twice, never
// not at all), and the new lines, once complete, after all old ones. Every write ends with a whole
// line, and one that stops inside a line that stood there covers its rest with line breaks, so
// that a kill between two writes leaves no line that was never written: only old lines, new lines
// and empty lines. When a write, the cut or a flush fails, the old bytes are put back. kDone when
// the new content stands; the failure otherwise.
FileStatus RewriteInPlace(HeldFileAccess& file, std::uint64_t keep, std::string_view tail,
                          std::size_t blockSize);

// Adds bytes (whole lines) at the file's real end, never at an offset known before: where the
// locks do not keep other copies out (a share whose locks do not reach the server, a file system
// without a lock service), another copy's line may land at the same moment, before or after ours,
// never under it, and nothing already in the file is written over or cut away. Room is asked for
// first; the bytes are then checked to stand whole after the file's old end, and written again
// if not, a few times at most. A failed write cuts away only a piece of its own.
FileStatus AppendInPlace(HeldFileAccess& file, std::string_view bytes);
