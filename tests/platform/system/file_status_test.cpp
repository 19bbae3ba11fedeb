// What every file step tells when the system fails it: the error the fixture injects into a
// step's changes of the disk becomes the one status the whole step reports, the file stays as it
// was, and nothing is left under a name that was free.
#include "core/base/random_generator.h"
#include "core/storage/text_file_store.h"
#include "platform/system/file_status.h"
#include "platform/system/shared_files.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct InjectedCase {
  const char* what;
  unsigned long error;  // errno, or a Win32 error code on Windows
  FileStatus status;
};

void PrintTo(const InjectedCase& c, std::ostream* out) { *out << c.what; }

class InjectedError : public ::testing::TestWithParam<InjectedCase> {
 protected:
  ScratchFolder folder_;
  std::string path_ = folder_ / "История.txt";
  std::string copy_ = folder_ / "copy.txt";
  // A hold is waited out through every attempt: without pauses, so that it takes no time.
  ScriptedGenerator pauses_{std::vector<int>(5 * 300, 0)};
  ProgramGeneratorOverride use_{pauses_};
};

TEST_P(InjectedError, IsTheStatusOfEveryStepThatMeetsIt) {
  const InjectedCase& c = GetParam();
  WriteBytes(path_, "old\r\n");
  {
    FileChangeCalls failing(FileChangePlan{0, 1, c.error});
    EXPECT_EQ(SaveTextFile({"new"}, path_), c.status) << "save";
    EXPECT_EQ(AppendTextLine(path_, "added"), c.status) << "append";
    EXPECT_EQ(CopyTextFile(path_, copy_), c.status) << "copy";
    EXPECT_EQ(SaveTextFile({"new"}, folder_ / "new.txt"), c.status) << "save of a new file";
  }
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder_.path()))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), 1u) << "no copy, no new file, no side file is left";
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Win32, InjectedError,
    ::testing::Values(InjectedCase{"disk full", ERROR_DISK_FULL, FileStatus::kNoRoom},
                      InjectedCase{"handle disk full", ERROR_HANDLE_DISK_FULL, FileStatus::kNoRoom},
                      InjectedCase{"write fault", ERROR_WRITE_FAULT, FileStatus::kWriteError},
                      InjectedCase{"sharing violation", ERROR_SHARING_VIOLATION, FileStatus::kHeld},
                      InjectedCase{"lock violation", ERROR_LOCK_VIOLATION, FileStatus::kHeld},
                      InjectedCase{"write protect", ERROR_WRITE_PROTECT, FileStatus::kRefused}),
    [](const auto& info) { return std::to_string(info.index); });
#else
INSTANTIATE_TEST_SUITE_P(
    Posix, InjectedError,
    ::testing::Values(InjectedCase{"ENOSPC", ENOSPC, FileStatus::kNoRoom},
                      InjectedCase{"EDQUOT", EDQUOT, FileStatus::kNoRoom},
                      InjectedCase{"EIO", EIO, FileStatus::kWriteError},
                      InjectedCase{"EFBIG", EFBIG, FileStatus::kTooLong},
                      InjectedCase{"EROFS", EROFS, FileStatus::kRefused},
                      // A share that reports another's hold on the file.
                      InjectedCase{"EBUSY", EBUSY, FileStatus::kHeld},
                      InjectedCase{"ETXTBSY", ETXTBSY, FileStatus::kHeld},
                      InjectedCase{"EAGAIN", EAGAIN, FileStatus::kHeld}),
    [](const auto& info) { return std::string(info.param.what); });
#endif

// Which statuses a later try may get past: the data folder's copy and the journal's lines are
// tried again for these, and a lasting refusal is told instead.
TEST(FileStatus, PassesOnlyWhatTimeOrRoomCanEnd) {
  for (const FileStatus passes : {FileStatus::kHeld, FileStatus::kNoRoom, FileStatus::kReadError,
                                  FileStatus::kWriteError}) {
    EXPECT_TRUE(Passes(passes)) << DescribeFileStatus(passes);
  }
  for (const FileStatus lasts : {FileStatus::kDone, FileStatus::kMissing, FileStatus::kNotAFile,
                                 FileStatus::kRefused, FileStatus::kTooLong,
                                 FileStatus::kNameTaken}) {
    EXPECT_FALSE(Passes(lasts)) << DescribeFileStatus(lasts);
  }
}

// The copy is flushed before it takes its name: a flush that fails leaves no name behind, and a
// crash after the name was given could never find the copy empty.
TEST(CopyTextFile, IsFlushedBeforeItTakesItsName) {
  ScratchFolder folder;
  const std::string from = folder / "from.txt", to = folder / "to.txt";
  WriteBytes(from, "the history\r\n");
  {
    FileChangeCalls calls(FileChangePlan{2, 0, kNoRoomError});
    EXPECT_EQ(CopyTextFile(from, to), FileStatus::kNoRoom);
    EXPECT_EQ(calls.made(), (std::vector<FileChange>{FileChange::kWrite, FileChange::kFlush}));
  }
  EXPECT_FALSE(std::filesystem::exists(FsPath(to)));
  EXPECT_EQ(CopyTextFile(from, to), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(to), "the history\r\n");
}

#ifndef _WIN32
// A read that the disk fails is a read error: a load gives nothing, a copy makes nothing, and
// both may pass later.
TEST(FailingRead, IsAReadError) {
  ScratchFolder folder;
  const std::string from = folder / "from.txt", to = folder / "to.txt";
  WriteBytes(from, "the history\r\n");
  const PositionedRead previous =
      ExchangePositionedRead([](int, void*, std::size_t, off_t) -> ssize_t {
        errno = EIO;
        return -1;
      });
  LineList lines = {"mine"};
  const FileStatus loaded = LoadTextFile(lines, from);
  const FileStatus copied = CopyTextFile(from, to);
  ExchangePositionedRead(previous);
  EXPECT_EQ(loaded, FileStatus::kReadError);
  EXPECT_EQ(lines, LineList{"mine"});
  EXPECT_EQ(copied, FileStatus::kReadError);
  EXPECT_FALSE(std::filesystem::exists(FsPath(to)));
}

// Relative links lead from the folder that holds them, never from the current one, as GNU Stow
// makes them: one along the path (play -> game) and one under the name (История.txt ->
// ../real/История.txt). Decoys where the same texts would lead from the current folder must
// stay as they are.
TEST(RelativeLinks, LeadFromTheFolderThatHoldsThem) {
  ScratchFolder root;
  const std::string real = root / "real/История.txt";
  const std::string decoyHere = root / "decoy/inner";
  for (const std::string& folder : {root / "real", root / "game", root / "decoy",
                                    decoyHere, decoyHere + "/game", root / "decoy/real"}) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << folder;
  }
  WriteBytes(real, "old\r\n");
  WriteBytes(decoyHere + "/game/История.txt", "decoy\r\n");
  WriteBytes(root / "decoy/real/История.txt", "decoy\r\n");
  ASSERT_EQ(::symlink("game", (root / "play").c_str()), 0);
  ASSERT_EQ(::symlink("../real/История.txt", (root / "game/История.txt").c_str()), 0);
  const std::string path = root / "play/История.txt";

  const auto fromDecoy = [&decoyHere] { ASSERT_EQ(::chdir(decoyHere.c_str()), 0); };
  fromDecoy();
  EXPECT_EQ(AppendTextLine(path, "added"), FileStatus::kDone);
  fromDecoy();
  LineList lines;
  EXPECT_EQ(LoadTextFile(lines, path), FileStatus::kDone);
  EXPECT_EQ(lines, (LineList{"old", "added"}));
  fromDecoy();
  EXPECT_EQ(SaveTextFile({"saved"}, path), FileStatus::kDone);
  ASSERT_EQ(::chdir("/"), 0);

  EXPECT_EQ(ReadBytes(real), "saved\r\n");
  EXPECT_EQ(ReadBytes(decoyHere + "/game/История.txt"), "decoy\r\n");
  EXPECT_EQ(ReadBytes(root / "decoy/real/История.txt"), "decoy\r\n");
  struct stat status;
  ASSERT_EQ(::lstat((root / "game/История.txt").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
}

// The data folder's first copy reads only the file that a save of the name would write: another
// user's link in a folder all may write never picks the history it starts from.
TEST(LinkASaveRefuses, IsNeverReadThrough) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give links to other users";
  ScratchFolder folder;
  const std::string shared = folder / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const std::string secret = folder / "secret.txt";
  WriteBytes(secret, "somebody else's history\r\n");
  const std::string link = shared + "/История.txt";
  ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 1234, 1234), 0);
  const std::string to = folder / "data.txt";

  EXPECT_EQ(CopyTextFile(link, to), FileStatus::kRefused);
  EXPECT_EQ(CopyTextFile(link, to, /*waitOutHolds=*/true, /*lookOnly=*/true), FileStatus::kRefused);
  EXPECT_FALSE(std::filesystem::exists(FsPath(to)));
}
#endif

}  // namespace
