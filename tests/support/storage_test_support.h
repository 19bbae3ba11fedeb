// Shared by the storage tests: scratch folders, raw file bytes, and child processes that run
// the storage routines from outside the test process (storage_child).
#pragma once

#include "core/base/line_list.h"
#include "platform/system/shared_files.h"
#include "tests/support/test_paths.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The tests' paths are UTF-8, as the program's are. std::filesystem reads a narrow string in
// the ANSI code page on Windows, which would lose the files' Cyrillic names: these two convert.
inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A fresh folder for scratch files, removed with everything in it at the end. On Linux under
// /tmp and open to every user, so that a child running as "nobody" can work in it; on Windows
// in the user's temporary folder.
class ScratchFolder {
 public:
  ScratchFolder() {
#ifdef _WIN32
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0;; ++attempt) {
      const std::filesystem::path folder =
          base / ("schetovik-storage-" + std::to_string(::GetCurrentProcessId()) + "-" +
                  std::to_string(::GetTickCount64()) + "-" + std::to_string(attempt));
      std::error_code error;
      if (std::filesystem::create_directory(folder, error)) {
        const std::u8string text = folder.generic_u8string();
        path_.assign(text.begin(), text.end());
        break;
      }
      if (attempt == 100) throw std::runtime_error("no scratch folder could be made");
    }
#else
    char name[] = "/tmp/schetovik-storage-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
    ::chmod(name, 0777);
#endif
  }
  ~ScratchFolder() {
    std::error_code ignored;
#ifdef _WIN32
    // A file left read-only by a test would keep its folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FsPath(path_), ignored)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
#endif
    std::filesystem::remove_all(FsPath(path_), ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Gives a file its owner's write permission or takes it away, with the rest of the mode as
// given: on Windows the write permission is the READONLY attribute, and the rest means nothing.
inline bool SetFileMode(const std::string& path, unsigned mode) {
#ifdef _WIN32
  const std::wstring name = FsPath(path).wstring();
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD readOnly = (mode & 0200) ? 0 : FILE_ATTRIBUTE_READONLY;
  return ::SetFileAttributesW(name.c_str(),
                              (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) | readOnly) != 0;
#else
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
#endif
}

// What makes a file the same file under each of its names, and how many names it has.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t links = 0;
};

inline std::optional<FileIdentity> IdentityOf(const std::string& path) {
#ifdef _WIN32
  const HANDLE handle = ::CreateFileW(FsPath(path).wstring().c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const BOOL known = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber,
                      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
                      information.nNumberOfLinks};
#else
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino),
                      static_cast<std::uint64_t>(status.st_nlink)};
#endif
}

// Makes the file that long, sparse where the file system can: bytes past the old end are zero.
// MinGW's own truncate takes a 32-bit length, so Windows sets the end of the file itself.
inline bool ResizeFile(const std::string& path, std::uint64_t size) {
#ifdef _WIN32
  const HANDLE file = ::CreateFileW(FsPath(path).wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool done = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  ::CloseHandle(file);
  return done;
#else
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  return !error;
#endif
}

inline bool MakeHardLink(const std::string& existing, const std::string& name) {
  std::error_code error;
  std::filesystem::create_hard_link(FsPath(existing), FsPath(name), error);
  return !error;
}

inline std::string CrLfBytes(const LineList& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The two contents that a saving child alternates between; both span several 61440-byte blocks
// and differ in length, so that any mixture or cut of them is told apart from either.
inline LineList AlternatingContent(char which) {
  const int count = which == 'A' ? 6000 : 9000;
  LineList lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back(std::string(1, which) + " line " + std::to_string(i) + " \xD1\xF7\xE5\xF2");
  }
  return lines;
}

// Bytes as a test name can show them: printable ASCII as it is, everything else as \xNN.
inline std::string Visible(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown.push_back(c);
    } else {
      shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    }
  }
  return shown;
}

inline std::string VisibleLines(const LineList& lines) {
  std::string shown = "{";
  for (const auto& line : lines) shown += (shown.size() > 1 ? "|" : "") + Visible(line);
  return shown + "}";
}

#ifndef _WIN32
inline bool RunningAsRoot() { return ::geteuid() == 0; }
#endif

// The changes that saves make to files (shared_files.h), counted for the lifetime of the object;
// with a plan, one chosen call fails as a failing disk's would, or every call from a chosen one
// on, which leaves a file as a process killed at that moment would (a kill cannot undo, and the
// restore's own calls fail too). Calls are numbered from 1.
// The error of a full disk, as the system gives it.
#ifdef _WIN32
inline constexpr unsigned long kNoRoomError = ERROR_DISK_FULL;
#else
inline constexpr unsigned long kNoRoomError = ENOSPC;
#endif

struct FileChangePlan {
  int failing = 0;   // the one call that fails; 0: none
  int stopping = 0;  // the first of the calls that all fail; 0: none
  // The error the failing calls give (an errno; a Win32 error code on Windows); 0: a full disk
  // for a reservation, a failing disk for anything else.
  unsigned long error = 0;
};

class FileChangeCalls {
 public:
  using Plan = FileChangePlan;
  explicit FileChangeCalls(Plan plan = {}) {
    plan_ = plan;
    made_.clear();
    previous_ = ExchangeFileChangeCheck(&Check);
  }
  ~FileChangeCalls() { ExchangeFileChangeCheck(previous_); }
  FileChangeCalls(const FileChangeCalls&) = delete;
  FileChangeCalls& operator=(const FileChangeCalls&) = delete;

  // Every call asked for so far, the failed ones included, in order.
  const std::vector<FileChange>& made() const { return made_; }

 private:
  static unsigned long Check(FileChange change) {
    made_.push_back(change);
    const int number = static_cast<int>(made_.size());
    if (number == plan_.failing || (plan_.stopping > 0 && number >= plan_.stopping)) {
      if (plan_.error != 0) return plan_.error;
#ifdef _WIN32
      return change == FileChange::kReserve ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
#else
      return change == FileChange::kReserve ? ENOSPC : EIO;
#endif
    }
    return 0;
  }
  static inline Plan plan_;
  static inline std::vector<FileChange> made_;
  FileChangeCheck previous_;
};

#ifndef _WIN32
// Who a child runs as. Root ignores permission bits, so every permission case runs its child as
// an ordinary user; a test run by another user runs the child as itself.
struct ChildUser {
  uid_t uid = 65534;
  gid_t gid = 65534;
  std::vector<gid_t> groups;  // supplementary groups
};

// A program of the tests where any user can run it. The build folder may lie where an ordinary
// user cannot enter (a clone in root's home, a 0700 temporary folder), so root's tests run a
// copy in a folder of their own that everybody may enter, removed when the tests end.
inline std::string ReachableExecutable(const std::string& program) {
  if (!RunningAsRoot()) return program;
  static const std::string folder = [] {
    char name[] = "/tmp/schetovik-child-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed for the child");
    ::chmod(name, 0755);
    static const std::string made = name;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return made;
  }();
  const std::string path = folder + "/" + std::filesystem::path(program).filename().string();
  if (!std::filesystem::exists(path)) {
    std::filesystem::copy_file(program, path);
    ::chmod(path.c_str(), 0755);
  }
  return path;
}

#endif  // !_WIN32

#ifdef _WIN32
// One argument of a Windows command line, quoted as CommandLineToArgvW takes it apart.
inline std::wstring QuotedArgument(const std::string& utf8) {
  const std::wstring text = FsPath(utf8).wstring();
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped; elsewhere they stand alone.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}
#endif

#ifdef _WIN32
// ChildProcess::Kill ends the child with the status a SIGKILL gives on Linux.
#ifndef SIGKILL
#define SIGKILL 9
#endif

// storage_child started with CreateProcessW, its stdin and stdout on pipes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inputRead = nullptr, outputWrite = nullptr;
    if (!::CreatePipe(&inputRead, &input_, &inheritable, 0) ||
        !::CreatePipe(&output_, &outputWrite, &inheritable, 0)) {
      throw std::runtime_error("CreatePipe failed");
    }
    // Only the child's ends go to the child: our ends stay ours, so that closing the input is
    // the end of input that the child waits for.
    ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = QuotedArgument(test_paths::StorageChild());
    for (const auto& argument : arguments) line += L" " + QuotedArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    const BOOL made = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                       nullptr, &startup, &started);
    ::CloseHandle(inputRead);
    ::CloseHandle(outputWrite);
    if (!made) throw std::runtime_error("CreateProcessW failed for the storage child");
    ::CloseHandle(started.hThread);
    process_ = started.hProcess;
  }
  ~ChildProcess() {
    Kill();
    Wait();
    CloseInput();
    if (output_ != nullptr) ::CloseHandle(output_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next byte the child writes; 0 when it wrote nothing more.
  char ReadByte() {
    char byte = 0;
    DWORD count = 0;
    return ::ReadFile(output_, &byte, 1, &count, nullptr) && count == 1 ? byte : 0;
  }
  std::string ReadAll() {
    std::string text;
    char buffer[4096];
    DWORD count = 0;
    while (::ReadFile(output_, buffer, sizeof buffer, &count, nullptr) && count > 0) {
      text.append(buffer, count);
    }
    return text;
  }
  // End of input tells a waiting child to go on.
  void CloseInput() {
    if (input_ != nullptr) ::CloseHandle(input_);
    input_ = nullptr;
  }
  void Kill() {
    if (process_ != nullptr) ::TerminateProcess(process_, 128 + 9);
  }
  // True once the child has ended; false while it runs.
  bool Ended() {
    if (process_ == nullptr) return true;
    if (::WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
    Wait();
    return true;
  }
  // The exit code (128 + 9 for a child that was killed).
  int Wait() {
    if (process_ == nullptr) return status_;
    ::WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    ::CloseHandle(process_);
    process_ = nullptr;
    status_ = static_cast<int>(code);
    return status_;
  }

 private:
  HANDLE process_ = nullptr;
  int status_ = -1;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
};
#else
inline std::string ReachableStorageChild() { return ReachableExecutable(test_paths::StorageChild()); }

// storage_child started with fork + exec, its stdin and stdout on pipes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments, bool asNobody = false)
      : ChildProcess(arguments, asNobody ? std::optional<ChildUser>(ChildUser{})
                                         : std::optional<ChildUser>()) {}
  ChildProcess(const std::vector<std::string>& arguments, const std::optional<ChildUser>& user) {
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> words = {user ? ReachableStorageChild() : test_paths::StorageChild()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(input[0], 0);
      ::dup2(output[1], 1);
      if (user && ::geteuid() == 0) {
        // An ordinary user: root may write into any file, read-only or not.
        if (::setgroups(user->groups.size(), user->groups.data()) != 0 ||
            ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0) {
          ::_exit(126);
        }
      }
      std::vector<char*> argv;
      for (auto& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    CloseInput();
    if (output_ >= 0) ::close(output_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next byte the child writes; 0 when it wrote nothing more.
  char ReadByte() {
    char byte = 0;
    return ::read(output_, &byte, 1) == 1 ? byte : 0;
  }
  std::string ReadAll() {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(output_, buffer, sizeof buffer)) > 0) text.append(buffer, count);
    return text;
  }
  // End of input tells a waiting child to go on.
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // True once the child has ended (it is then waited for); false while it runs.
  bool Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done != pid_) return false;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  // The exit code, or 128 + the signal that ended the child.
  int Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  int input_ = -1;
  int output_ = -1;
};
#endif  // _WIN32
