// Shared by the storage tests: scratch folders, raw file bytes, and child processes that run
// the storage routines from outside the test process (storage_child).
#pragma once

#include "core/base/line_list.h"
#include "platform/system/shared_files.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A fresh folder under /tmp, removed with everything in it at the end. Open to every user, so
// that a child running as "nobody" can work in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/schetovik-storage-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
    ::chmod(name, 0777);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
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

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// The changes that saves make to files (shared_files.h), counted for the lifetime of the object;
// with a plan, one chosen call fails as a failing disk's would, or every call from a chosen one
// on, which leaves a file as a process killed at that moment would (a kill cannot undo, and the
// restore's own calls fail too). Calls are numbered from 1.
struct FileChangePlan {
  int failing = 0;   // the one call that fails; 0: none
  int stopping = 0;  // the first of the calls that all fail; 0: none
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
  static bool Check(FileChange change) {
    made_.push_back(change);
    const int number = static_cast<int>(made_.size());
    if (number == plan_.failing || (plan_.stopping > 0 && number >= plan_.stopping)) {
      // A refused reservation means a full disk; anything else, a disk that fails.
      errno = change == FileChange::kReserve ? ENOSPC : EIO;
      return false;
    }
    return true;
  }
  static inline Plan plan_;
  static inline std::vector<FileChange> made_;
  FileChangeCheck previous_;
};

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

#ifdef STORAGE_CHILD
inline std::string ReachableStorageChild() { return ReachableExecutable(STORAGE_CHILD); }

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
    std::vector<std::string> words = {user ? ReachableStorageChild() : STORAGE_CHILD};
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
#endif  // STORAGE_CHILD
