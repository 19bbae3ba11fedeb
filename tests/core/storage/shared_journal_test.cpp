// Copies of the program appending to one journal where the locks do not keep them apart: one
// folder reached through two FUSE mounts (bindfs), as two machines on a share whose locks do not
// reach the server, and a file system that refuses every lock (ENOLCK). Their writes are slowed
// (100 ms before each write to the journal), so that they overlap. Every line lands, whole.
#include "core/storage/history_journal.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The preloaded library beside this test program (tests/support/slow_journal_shim.c).
std::string ShimPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
          "libslow_journal_shim.so")
      .string();
}

bool HaveBindfs() { return std::system("command -v bindfs >/dev/null 2>&1") == 0; }

// The environment every child gets while it lives: the shim and its settings. A sanitizer build
// wants its runtime first among the libraries; the shim comes first here, which it is told.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(bool noLocks) {
    ::setenv("LD_PRELOAD", ShimPath().c_str(), 1);
    ::setenv("SCHETOVIK_SLOW_JOURNAL_MS", "100", 1);
    if (noLocks) ::setenv("SCHETOVIK_NO_LOCKS", "1", 1);
    const char* const asan = std::getenv("ASAN_OPTIONS");
    asanBefore_ = asan != nullptr ? std::optional<std::string>(asan) : std::nullopt;
    ::setenv("ASAN_OPTIONS",
             ((asan != nullptr ? std::string(asan) + ":" : std::string()) +
              "verify_asan_link_order=0")
                 .c_str(),
             1);
  }
  ~ChildEnvironment() {
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("SCHETOVIK_SLOW_JOURNAL_MS");
    ::unsetenv("SCHETOVIK_NO_LOCKS");
    if (asanBefore_) {
      ::setenv("ASAN_OPTIONS", asanBefore_->c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
  }

 private:
  std::optional<std::string> asanBefore_;
};

// Starts one child per path, each to append the line "<tag> 0" once all are started, and checks
// that every child says it wrote its line and the journal holds each line once, whole.
void EveryLineLands(const std::vector<std::string>& paths, const std::string& journal,
                    bool noLocks) {
  std::vector<std::unique_ptr<ChildProcess>> children;
  std::vector<std::string> expected;
  {
    ChildEnvironment environment(noLocks);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const std::string tag = "player" + std::to_string(i);
      children.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{"append", paths[i], tag, "1"}));
      expected.push_back(tag + " 0");
    }
  }
  for (auto& child : children) child->CloseInput();  // all start appending at once
  for (auto& child : children) EXPECT_EQ(child->Wait(), 0) << "a copy was told its line failed";
  const std::string bytes = ReadBytes(journal);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a cut last line: " << bytes.substr(start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected) << bytes;
}

TEST(SharedJournal, TwoMountsOfOneFolderKeepEveryLine) {
  if (!RunningAsRoot() || !HaveBindfs() || !std::filesystem::exists("/dev/fuse")) {
    GTEST_SKIP() << "needs root, bindfs and /dev/fuse";
  }
  ScratchFolder folder;
  const std::string shared = folder / "shared", left = folder / "left", right = folder / "right";
  for (const std::string& name : {shared, left, right}) {
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(name)));
  }
  WriteBytes(shared + "/История.txt", "");
  ASSERT_EQ(std::system(("bindfs '" + shared + "' '" + left + "'").c_str()), 0);
  ASSERT_EQ(std::system(("bindfs '" + shared + "' '" + right + "'").c_str()), 0);
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) paths.push_back((i % 2 == 0 ? left : right) + "/История.txt");
  EveryLineLands(paths, shared + "/История.txt", /*noLocks=*/false);
  ::umount2(left.c_str(), MNT_DETACH);
  ::umount2(right.c_str(), MNT_DETACH);
}

TEST(SharedJournal, AFileSystemWithoutLocksKeepsEveryLine) {
  ScratchFolder folder;
  const std::string journal = folder / "История.txt";
  WriteBytes(journal, "");
  EveryLineLands(std::vector<std::string>(20, journal), journal, /*noLocks=*/true);
}

}  // namespace
