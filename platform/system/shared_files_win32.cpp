#include "platform/system/shared_files.h"

#include "platform/system/held_file_calls.h"
#include "platform/system/in_place_rewrite.h"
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

bool ChangeAllowed(FileChange change) { return g_changeCheck == nullptr || g_changeCheck(change); }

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

bool WriteAt(HANDLE file, std::string_view content, std::uint64_t offset,
             std::size_t blockSize) {
  std::size_t done = 0;
  while (done < content.size()) {
    const std::size_t piece = std::min(blockSize, content.size() - done);
    if (!ChangeAllowed(FileChange::kWrite) || !MoveTo(file, offset + done)) return false;
    DWORD written = 0;
    if (::WriteFile(file, content.data() + done, static_cast<DWORD>(piece), &written, nullptr) ==
            0 ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

bool CutCall(HANDLE file, std::uint64_t length) {
  return ChangeAllowed(FileChange::kCut) && MoveTo(file, length) && ::SetEndOfFile(file) != 0;
}

bool FlushCall(HANDLE file) {
  return ChangeAllowed(FileChange::kFlush) && ::FlushFileBuffers(file) != 0;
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
  bool WriteAt(std::string_view bytes, std::uint64_t offset, std::size_t blockSize) override {
    return ::WriteAt(file_, bytes, offset, blockSize);
  }
  bool Cut(std::uint64_t length) override { return CutCall(file_, length); }
  bool Flush() override { return FlushCall(file_); }
  bool Reserve(std::uint64_t offset, std::uint64_t count) override {
    if (!ChangeAllowed(FileChange::kReserve)) return false;
    // Clusters for the bytes to come, the length unchanged: a full disk says so now.
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(offset + count);
    if (::SetFileInformationByHandle(file_, FileAllocationInfo, &allocation, sizeof allocation)) {
      return true;
    }
    const DWORD error = ::GetLastError();
    return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL;
  }

 private:
  HANDLE file_;
};

std::string::size_type LastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

std::string FolderOf(const std::string& path) {
  const auto slash = LastSeparator(path);
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside the target that no other save of ours picks at the same time.
std::string FreshSideName(const std::string& target) {
  static unsigned counter = 0;
  return FolderOf(target) + "/." + BaseNameOf(target) + "." +
         std::to_string(::GetCurrentProcessId()) + "." + std::to_string(++counter) + ".tmp";
}

enum class Placed { kDone, kFailed, kNameTaken, kHeld };

// Why a move of a fresh file failed although the name was free: another process opened the file
// just after it was closed, without letting others delete or rename it (a virus scanner or an
// indexer does so with every new file). That passes; the caller tries again, as it does when a
// file is held.
bool HeldByOther(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// Writes content through write into a fresh file beside to, flushes it and moves it onto the
// name to, which must still be free: the move never replaces anything. The fresh file is open
// through this one handle from its creation to its move or its deletion.
template <typename WriteContent>
Placed PlaceUnderFreeName(const std::string& to, WriteContent&& write) {
  for (int tries = 0; tries < 100; ++tries) {
    const std::string side = FreshSideName(to);
    const HANDLE file = OpenShared(side, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW);
    if (file == nullptr) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return Placed::kFailed;
    }
    // Flushed before it takes the name: a crash right after must not find it empty.
    Placed placed = Placed::kFailed;
    if (write(file) && FlushCall(file)) {
      if (MoveCall(file, AbsoluteSystemPath(to)) != 0) {
        placed = Placed::kDone;
      } else {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
          placed = Placed::kNameTaken;
        } else if (HeldByOther(error)) {
          placed = Placed::kHeld;
        }
      }
    }
    // Not moved: the fresh file goes with the handle (the next try makes another).
    if (placed != Placed::kDone) DeleteOnClose(file);
    ::CloseHandle(file);
    return placed;
  }
  return Placed::kFailed;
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

std::unique_ptr<LoadingFile> LoadingFile::Open(const std::string& path, bool* heldByOther) {
  if (heldByOther != nullptr) *heldByOther = false;
  const HANDLE file =
      OpenShared(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (file == nullptr) {
    if (heldByOther != nullptr) {
      const DWORD error = ::GetLastError();
      *heldByOther = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    return nullptr;
  }
  if (!IsDiskFile(file)) {
    ::CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<LoadingFile>(new LoadingFile(file));
}

LoadingFile::~LoadingFile() { ::CloseHandle(fd_); }

bool LoadingFile::CopyToFreeName(const std::string& to, std::size_t blockSize, bool* held) {
  const Placed placed = PlaceUnderFreeName(to, [this, blockSize](HANDLE copy) {
           std::vector<char> buffer(blockSize);
           for (std::uint64_t done = 0;;) {
             const long got = ReadAt(fd_, buffer.data(), buffer.size(), done);
             if (got == 0) return true;
             if (got < 0 ||
                 !WriteAt(copy, std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                          done, blockSize)) {
               return false;
             }
             done += static_cast<std::uint64_t>(got);
           }
         });
  if (held != nullptr) *held = placed == Placed::kHeld;
  return placed == Placed::kDone;
}

std::unique_ptr<SavingFile> SavingFile::Open(const std::string& path, bool* heldByOther) {
  if (heldByOther != nullptr) *heldByOther = false;
  // Asking for write access is what refuses a read-only file (the READONLY attribute, or a
  // security descriptor that does not let this user write).
  const HANDLE file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  if (file == nullptr) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return std::unique_ptr<SavingFile>(new SavingFile(nullptr, path));
    }
    if (heldByOther != nullptr) {
      *heldByOther = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    return nullptr;
  }
  if (!IsDiskFile(file)) {
    ::CloseHandle(file);
    return nullptr;
  }
  return std::unique_ptr<SavingFile>(new SavingFile(file, path));
}

bool SavingFile::existed() const { return fd_ != nullptr; }

SavingFile::~SavingFile() {
  if (fd_ != nullptr) ::CloseHandle(fd_);  // lets others in, after the new content stands
}

SavingFile::Outcome SavingFile::Replace(std::uint64_t keep, std::string_view tail,
                                        std::size_t blockSize) {
  if (!existed()) return CreateUnderFreeName(tail, blockSize);
  return ReplaceInPlace(keep, tail, blockSize);
}

SavingFile::Outcome SavingFile::CreateUnderFreeName(std::string_view content,
                                                    std::size_t blockSize) {
  switch (PlaceUnderFreeName(target_, [content, blockSize](HANDLE file) {
    return WriteAt(file, content, 0, blockSize);
  })) {
    case Placed::kDone:
      return Outcome::kDone;
    case Placed::kNameTaken:
      return Outcome::kNameTaken;
    case Placed::kHeld:
      return Outcome::kHeld;
    case Placed::kFailed:
      break;
  }
  return Outcome::kFailed;
}

SavingFile::Outcome SavingFile::ReplaceInPlace(std::uint64_t keep, std::string_view tail,
                                               std::size_t blockSize) {
  HeldHandle held(fd_);
  return RewriteInPlace(held, keep, tail, blockSize) ? Outcome::kDone : Outcome::kFailed;
}

bool CreateEmptyFile(const std::string& path) {
  const HANDLE file = OpenShared(path, GENERIC_WRITE, 0, CREATE_NEW);
  if (file == nullptr) return false;
  ::CloseHandle(file);
  return true;
}
