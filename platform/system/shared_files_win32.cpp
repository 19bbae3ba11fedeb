#include "platform/system/shared_files.h"

#include "platform/system/held_file_calls.h"
#include "platform/system/in_place_rewrite.h"
#include "platform/system/side_names.h"
#include "platform/system/win32_text.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

// The sharing modes do the work here: a load opens with FILE_SHARE_READ | FILE_SHARE_WRITE, a
// save with no sharing at all, so the system refuses a save while anybody loads and everybody
// while a save holds the file (ERROR_SHARING_VIOLATION, which the caller retries).
//
// A save rewrites the held file in place, never by putting a fresh file over it. ReplaceFileW
// (or a rename over the name) needs delete access to the old file, which nobody can have while
// our own handle shares nothing; closing the handle first would let another copy load or save
// between our close and the replace, and a save of theirs then would be lost. In place, the
// file keeps everything Windows keeps for it (attributes, security descriptor, streams, hard
// links) without our copying any of it, and the rewrite's order of writes leaves every old line
// in the file should the process be killed midway. Only a file that does not exist yet is
// written under a fresh name first and then moved onto its own, so that nobody ever finds it
// half-written. That fresh file is written, moved and, when the move fails, deleted through
// one handle that shares nothing: no other program can open it meanwhile, so none can keep it
// from being moved or deleted, and a save that fails leaves no fresh file behind.

namespace {

FileChangeCheck g_changeCheck = nullptr;
FileMove g_move = nullptr;

BOOL MoveCall(HANDLE file, const std::wstring& to) {
  return g_move != nullptr ? g_move(file, to.c_str()) : MoveOpenFileTo(file, to.c_str());
}

// The target of a move by handle: made absolute, as the rename of an open file asks.
std::wstring AbsoluteSystemPath(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const std::wstring full = FullPathOf(wide);
  return full.empty() ? wide : full;
}

// Marks the file that handle holds to be deleted when the handle is closed.
void DeleteOnClose(HANDLE file) {
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

FileStatus Failed(bool writing = false) { return StatusOfSystemError(::GetLastError(), writing); }

// The check's answer for a change: 0 lets it go ahead; an error fails it as the system would.
bool ChangeAllowed(FileChange change) {
  const unsigned long error = g_changeCheck != nullptr ? g_changeCheck(change) : 0;
  if (error != 0) ::SetLastError(static_cast<DWORD>(error));
  return error == 0;
}

// A file of the disk, not a device that happens to carry the name (CON, NUL, a pipe).
bool IsDiskFile(HANDLE file) { return ::GetFileType(file) == FILE_TYPE_DISK; }

HANDLE OpenShared(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), access, share, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

bool MoveTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != 0;
}

long ReadAt(HANDLE file, char* buffer, std::size_t size, std::uint64_t offset) {
  if (!MoveTo(file, offset)) return -1;
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(file, buffer, want, &got, nullptr) == 0) return -1;
  return static_cast<long>(got);
}

FileStatus WriteAt(HANDLE file, std::string_view content, std::uint64_t offset,
                   std::size_t blockSize) {
  std::size_t done = 0;
  while (done < content.size()) {
    const std::size_t piece = std::min(blockSize, content.size() - done);
    if (!ChangeAllowed(FileChange::kWrite) || !MoveTo(file, offset + done)) {
      return Failed(/*writing=*/true);
    }
    DWORD written = 0;
    if (::WriteFile(file, content.data() + done, static_cast<DWORD>(piece), &written, nullptr) ==
        0) {
      return Failed(/*writing=*/true);
    }
    if (written == 0) return FileStatus::kWriteError;
    done += written;
  }
  return FileStatus::kDone;
}

// All of bytes at the file's end as the system finds it at the write, as FILE_APPEND_DATA would:
// an offset of all ones in the OVERLAPPED asks WriteFile for exactly that.
FileStatus AppendCall(HANDLE file, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    if (!ChangeAllowed(FileChange::kWrite)) return Failed(/*writing=*/true);
    OVERLAPPED atEnd{};
    atEnd.Offset = 0xFFFFFFFF;
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (::WriteFile(file, bytes.data() + done, piece, &written, &atEnd) == 0) {
      return Failed(/*writing=*/true);
    }
    if (written == 0) return FileStatus::kWriteError;
    done += written;
  }
  return FileStatus::kDone;
}

FileStatus CutCall(HANDLE file, std::uint64_t length) {
  return ChangeAllowed(FileChange::kCut) && MoveTo(file, length) && ::SetEndOfFile(file) != 0
             ? FileStatus::kDone
             : Failed(/*writing=*/true);
}

FileStatus FlushCall(HANDLE file) {
  return ChangeAllowed(FileChange::kFlush) && ::FlushFileBuffers(file) != 0
             ? FileStatus::kDone
             : Failed(/*writing=*/true);
}

std::uint64_t SizeOf(HANDLE file) {
  LARGE_INTEGER size;
  return file != nullptr && ::GetFileSizeEx(file, &size) != 0 && size.QuadPart > 0
             ? static_cast<std::uint64_t>(size.QuadPart)
             : 0;
}

class HeldHandle final : public HeldFileAccess {
 public:
  explicit HeldHandle(HANDLE file) : file_(file) {}
  std::uint64_t Size() override { return SizeOf(file_); }
  long ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    return ::ReadAt(file_, buffer, size, offset);
  }
  FileStatus WriteAt(std::string_view bytes, std::uint64_t offset,
                     std::size_t blockSize) override {
    return ::WriteAt(file_, bytes, offset, blockSize);
  }
  FileStatus AppendAtEnd(std::string_view bytes) override { return AppendCall(file_, bytes); }
  FileStatus ReadToEnd(std::uint64_t offset, std::string& bytes) override {
    bytes.clear();
    std::vector<char> buffer(4096);
    for (;;) {
      const long got = ::ReadAt(file_, buffer.data(), buffer.size(), offset + bytes.size());
      if (got == 0) return FileStatus::kDone;
      if (got < 0) return Failed();
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  FileStatus Cut(std::uint64_t length) override { return CutCall(file_, length); }
  FileStatus Flush() override { return FlushCall(file_); }
  FileStatus Reserve(std::uint64_t offset, std::uint64_t count) override {
    // Clusters for the bytes to come, the length unchanged: a full disk says so now.
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(offset + count);
    if (ChangeAllowed(FileChange::kReserve) &&
        ::SetFileInformationByHandle(file_, FileAllocationInfo, &allocation, sizeof allocation)) {
      return FileStatus::kDone;
    }
    // Any refusal but a full disk means no reservation here.
    const FileStatus status = Failed(/*writing=*/true);
    return status == FileStatus::kNoRoom ? status : FileStatus::kDone;
  }

 private:
  HANDLE file_;
};

// Writes content through write into a fresh file beside to, flushes it and moves it onto the
// name to, which must still be free: the move never replaces anything (kNameTaken). The fresh
// file is open through this one handle from its creation to its move or its deletion. kHeld:
// another process opened the fresh file just after it was made, without letting others delete
// or rename it (a virus scanner or an indexer does so with every new file); that passes.
template <typename WriteContent>
FileStatus PlaceUnderFreeName(const std::string& to, WriteContent&& write) {
  for (int tries = 0; tries < 100; ++tries) {
    const std::string side = FreshSideName(to);
    const HANDLE file = OpenShared(side, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW);
    if (file == nullptr) {
      const FileStatus status = Failed(/*writing=*/true);
      if (status == FileStatus::kNameTaken) continue;
      return status;
    }
    // Flushed before it takes the name: a crash right after must not find it empty.
    FileStatus placed = write(file);
    if (placed == FileStatus::kDone) placed = FlushCall(file);
    if (placed == FileStatus::kDone && MoveCall(file, AbsoluteSystemPath(to)) == 0) {
      placed = Failed(/*writing=*/true);
      // Denied access to a fresh file of our own: somebody opened it meanwhile.
      if (placed == FileStatus::kRefused) placed = FileStatus::kHeld;
    }
    // Not moved: the fresh file goes with the handle (the next try makes another).
    if (placed != FileStatus::kDone) DeleteOnClose(file);
    ::CloseHandle(file);
    return placed;
  }
  return FileStatus::kWriteError;
}

}  // namespace

long ReadHeldFileAt(NativeFile file, char* buffer, std::size_t size, std::uint64_t offset) {
  return ReadAt(file, buffer, size, offset);
}

std::uint64_t SizeOfHeldFile(NativeFile file) { return SizeOf(file); }

FileChangeCheck ExchangeFileChangeCheck(FileChangeCheck check) {
  return std::exchange(g_changeCheck, check);
}

FileMove ExchangeFileMove(FileMove move) { return std::exchange(g_move, move); }

int __stdcall MoveOpenFileTo(void* file, const wchar_t* to) {
  // FILE_RENAME_INFO ends in the name's first character; the rest follows it.
  const std::size_t characters = std::wcslen(to);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + characters * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(characters * sizeof(wchar_t));
  std::wmemcpy(rename->FileName, to, characters + 1);
  if (::SetFileInformationByHandle(file, FileRenameInfo, rename,
                                   static_cast<DWORD>(buffer.size())) == 0) {
    return 0;
  }
  // As MOVEFILE_WRITE_THROUGH would: the new name is on the disk before the save counts as done.
  ::FlushFileBuffers(file);
  return 1;
}

// Windows saves open the name as the system resolves it, links and all: so does every load.
OpenedFile<LoadingFile> LoadingFile::Open(const std::string& path, Links) {
  const HANDLE file =
      OpenShared(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (file == nullptr) return {nullptr, Failed()};
  if (!IsDiskFile(file)) {
    ::CloseHandle(file);
    return {nullptr, FileStatus::kNotAFile};
  }
  return {std::unique_ptr<LoadingFile>(new LoadingFile(file)), FileStatus::kDone};
}

LoadingFile::~LoadingFile() { ::CloseHandle(fd_); }

FileStatus LoadingFile::CopyToFreeName(const std::string& to, std::size_t blockSize) {
  return PlaceUnderFreeName(to, [this, blockSize](HANDLE copy) {
    std::vector<char> buffer(blockSize);
    for (std::uint64_t done = 0;;) {
      const long got = ReadAt(fd_, buffer.data(), buffer.size(), done);
      if (got == 0) return FileStatus::kDone;
      if (got < 0) return Failed();
      const FileStatus written = WriteAt(
          copy, std::string_view(buffer.data(), static_cast<std::size_t>(got)), done, blockSize);
      if (written != FileStatus::kDone) return written;
      done += static_cast<std::uint64_t>(got);
    }
  });
}

OpenedFile<SavingFile> SavingFile::Open(const std::string& path) {
  // Asking for write access is what refuses a read-only file (the READONLY attribute, or a
  // security descriptor that does not let this user write).
  const HANDLE file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  if (file == nullptr) {
    const FileStatus status = Failed();
    if (status == FileStatus::kMissing) {
      return {std::unique_ptr<SavingFile>(new SavingFile(nullptr, path)), FileStatus::kDone};
    }
    return {nullptr, status};
  }
  if (!IsDiskFile(file)) {
    ::CloseHandle(file);
    return {nullptr, FileStatus::kNotAFile};
  }
  return {std::unique_ptr<SavingFile>(new SavingFile(file, path)), FileStatus::kDone};
}

bool SavingFile::existed() const { return fd_ != nullptr; }

SavingFile::~SavingFile() {
  if (fd_ != nullptr) ::CloseHandle(fd_);  // lets others in, after the new content stands
}

FileStatus SavingFile::Replace(std::uint64_t keep, std::string_view tail, std::size_t blockSize) {
  if (!existed()) {
    return PlaceUnderFreeName(target_, [tail, blockSize](HANDLE file) {
      return WriteAt(file, tail, 0, blockSize);
    });
  }
  return ReplaceInPlace(keep, tail, blockSize);
}

FileStatus SavingFile::ReplaceInPlace(std::uint64_t keep, std::string_view tail,
                                      std::size_t blockSize) {
  HeldHandle held(fd_);
  return RewriteInPlace(held, keep, tail, blockSize);
}

FileStatus SavingFile::AppendInPlace(std::string_view bytes) {
  HeldHandle held(fd_);
  return ::AppendInPlace(held, bytes);
}

FileStatus CreateEmptyFile(const std::string& path) {
  const HANDLE file = OpenShared(path, GENERIC_WRITE, 0, CREATE_NEW);
  if (file == nullptr) return Failed(/*writing=*/true);
  ::CloseHandle(file);
  return FileStatus::kDone;
}
