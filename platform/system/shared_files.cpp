// What the file classes do the same on every system, over the calls each system implements.
#include "platform/system/shared_files.h"

#include "platform/system/held_file_calls.h"
#include "platform/system/trusted_links.h"

long LoadingFile::Read(char* buffer, std::size_t size) {
  const long count = ReadHeldFileAt(fd_, buffer, size, offset_);
  if (count > 0) offset_ += static_cast<std::uint64_t>(count);
  return count;
}

std::uint64_t LoadingFile::Size() const { return SizeOfHeldFile(fd_); }

long SavingFile::Read(char* buffer, std::size_t size) {
  if (!existed()) return 0;
  const long count = ReadHeldFileAt(fd_, buffer, size, offset_);
  if (count > 0) offset_ += static_cast<std::uint64_t>(count);
  return count;
}

std::uint64_t SavingFile::Size() const { return existed() ? SizeOfHeldFile(fd_) : 0; }

FileStatus SavingFile::Append(std::string_view bytes, std::size_t blockSize) {
  if (!existed()) return Replace(0, bytes, blockSize);
  // Never through the rewrite, which compares the file with a length read before: without
  // working locks another copy's line may have come in meanwhile, and would be written over.
  return AppendInPlace(bytes);
}

#ifdef _WIN32
// Windows saves open the name as the system resolves it, links and all: none is refused first.
bool SaveRefusesLinksOf(const std::string&) { return false; }
#endif
