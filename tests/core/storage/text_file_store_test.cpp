#include "core/storage/text_file_store.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/storage/program_paths.h"
#include "platform/system/folder_entries.h"
#include "platform/system/shared_files.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#endif

#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace {

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
    names.push_back(Utf8Path(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// --- the admitted attribute values ---

TEST(AdmittedFileAttributes, HoldsThirtyEightDistinctValues) {
  const auto& admitted = AdmittedFileAttributes();
  EXPECT_EQ(admitted.size(), 38u);
  EXPECT_EQ(std::set<std::int64_t>(admitted.begin(), admitted.end()).size(), 38u);
}

struct AttributeCase {
  std::int64_t value;
  bool admitted;
};

void PrintTo(const AttributeCase& c, std::ostream* out) { *out << std::hex << "0x" << c.value; }

class AdmittedAttributeTable : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AdmittedAttributeTable, AdmitsPlainFilesOnly) {
  EXPECT_EQ(IntegerInList(GetParam().value, AdmittedFileAttributes()), GetParam().admitted)
      << std::hex << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, AdmittedAttributeTable,
    ::testing::Values(
        AttributeCase{0x0001, true}, AttributeCase{0x0007, true}, AttributeCase{0x0020, true},
        AttributeCase{0x0021, true}, AttributeCase{0x0027, true}, AttributeCase{0x0080, true},
        AttributeCase{0x0122, true}, AttributeCase{0x0800, true}, AttributeCase{0x0826, true},
        AttributeCase{0x2006, true}, AttributeCase{0x2026, true}, AttributeCase{0x2822, true},
        AttributeCase{0x0000, false}, AttributeCase{0x0008, false}, AttributeCase{0x0010, false},
        AttributeCase{0x0030, false}, AttributeCase{0x0040, false}, AttributeCase{0x0081, false},
        AttributeCase{0x0123, false}, AttributeCase{0x0801, false}, AttributeCase{0x0827, false},
        AttributeCase{0x2000, false}, AttributeCase{0x2007, false}, AttributeCase{0x2027, false},
        AttributeCase{0x2823, false}, AttributeCase{0x4020, false}, AttributeCase{0x0220, false},
        AttributeCase{0x0420, false}, AttributeCase{0x1020, false}));

// --- the existence test ---

struct PresenceCase {
  const char* asked;  // file name inside the folder
  bool present;
};

void PrintTo(const PresenceCase& c, std::ostream* out) { *out << "[" << c.asked << "]"; }

class FileIsPresentTable : public ::testing::TestWithParam<PresenceCase> {
 protected:
  void SetUp() override {
    WriteBytes(folder_ / "История.txt", "x");
    WriteBytes(folder_ / "Ёлка.txt", "x");
    WriteBytes(folder_ / "日本.txt", "x");
    std::filesystem::create_directory(FsPath(folder_ / "Папка.txt"));
#ifndef _WIN32
    ::mkfifo((folder_ / "канал.txt").c_str(), 0666);
    ::symlink((folder_ / "История.txt").c_str(), (folder_ / "ссылка.txt").c_str());
    ::symlink((folder_ / "нет").c_str(), (folder_ / "пусто.txt").c_str());
#endif
  }
  ScratchFolder folder_;
};

TEST_P(FileIsPresentTable, FindsPlainFilesWhateverTheCaseOfTheirNames) {
  EXPECT_EQ(FileIsPresent(folder_ / GetParam().asked), GetParam().present) << GetParam().asked;
  // The tested folder stays the current one.
  EXPECT_EQ(std::filesystem::current_path(), FsPath(folder_.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileIsPresentTable,
    ::testing::Values(PresenceCase{"История.txt", true}, PresenceCase{"история.txt", true},
                      PresenceCase{"ИСТОРИЯ.TXT", true}, PresenceCase{"История.txt.", true},
                      PresenceCase{"ЁЛКА.TXT", true}, PresenceCase{"ёлка.txt", false},
                      PresenceCase{"日本.txt", true},
                      // Both names read as "??.txt" in Windows-1251, yet they are not the same.
                      PresenceCase{"中国.txt", false}, PresenceCase{"Папка.txt", false},
                      PresenceCase{"нет.txt", false}, PresenceCase{"", false}));

// A FIFO and symbolic links under the names: POSIX file kinds.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(
    PosixKinds, FileIsPresentTable,
    ::testing::Values(PresenceCase{"канал.txt", false}, PresenceCase{"ссылка.txt", true},
                      PresenceCase{"пусто.txt", false}));
#endif

// An ordinary user shut out of root's folder, and the fstatat hook of the POSIX folder entries.
#ifndef _WIN32
// Asked by an ordinary user about a file in a folder of root's that only root may enter; the
// same question once the folder opens shows that the file itself is there to be found.
TEST(FileIsPresent, IsFalseWhenTheFolderCannotBeEntered) {
  ScratchFolder folder;
  const std::string locked = folder / "locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
  WriteBytes(locked + "/История.txt", "x");
  const auto askAsOrdinaryUser = [&] {
    ChildProcess child({"present", locked + "/История.txt"}, /*asNobody=*/true);
    const std::string answer = child.ReadAll();
    EXPECT_EQ(child.Wait(), 0);
    return answer;
  };
  EXPECT_EQ(askAsOrdinaryUser(), "1\n") << "the open folder";
  // Root enters any folder, so root's own folder keeps the child out; another user's test run
  // shuts itself out.
  ASSERT_EQ(::chmod(locked.c_str(), RunningAsRoot() ? 0700 : 0000), 0);
  EXPECT_EQ(askAsOrdinaryUser(), "0\n") << "the folder that cannot be entered";
  ::chmod(locked.c_str(), 0755);
}

// The names of the entries looked at beyond their names (kind, attributes), for the lifetime of
// the object.
class LookedAtEntries {
 public:
  LookedAtEntries() {
    names_.clear();
    previous_ = ExchangeEntryStatus(&Record);
  }
  ~LookedAtEntries() { ExchangeEntryStatus(previous_); }
  LookedAtEntries(const LookedAtEntries&) = delete;
  LookedAtEntries& operator=(const LookedAtEntries&) = delete;
  const std::vector<std::string>& names() const { return names_; }

 private:
  static int Record(int folderFd, const char* name, struct stat* status, int flags) {
    names_.push_back(std::filesystem::path(name).filename().string());
    return ::fstatat(folderFd, name, status, flags);
  }
  static inline std::vector<std::string> names_;
  EntryStatus previous_;
};

// Finding the file reads the folder's names and looks further only at the entry whose name
// matches: any other might be a network mount that hangs when looked at, and would hang the
// start and every append.
TEST(FileIsPresent, LooksAtNoEntryButTheOneNamed) {
  ScratchFolder folder;
  WriteBytes(folder / "История.txt", "old\r\n");
  for (int i = 0; i < 10; ++i) WriteBytes(folder / ("other" + std::to_string(i) + ".txt"), "x");
  ::mkdir((folder / "mount").c_str(), 0755);
  ::symlink("/nowhere", (folder / "link.txt").c_str());
  LookedAtEntries looked;
  EXPECT_TRUE(FileIsPresent(folder / "история.txt"));
  LineList lines;
  EXPECT_EQ(LoadTextFile(lines, folder / "ИСТОРИЯ.TXT"), FileStatus::kDone);
  EXPECT_EQ(AppendTextLine(folder / "история.txt", "new"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(folder / "История.txt"), "old\r\nnew\r\n");
  ASSERT_FALSE(looked.names().empty());
  for (const std::string& name : looked.names()) EXPECT_EQ(name, "История.txt");
}
#endif  // !_WIN32

// --- loading and saving ---

class TextFileStore : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  std::string path_ = folder_ / "Файл.txt";
};

struct SplitCase {
  std::string bytes;
  LineList lines;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << Visible(c.bytes); }

class LoadTextFileTable : public TextFileStore, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(LoadTextFileTable, SplitsAtCrLfAndAtLoneBreaks) {
  WriteBytes(path_, GetParam().bytes);
  LineList lines = {"old"};
  ASSERT_EQ(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LoadTextFileTable,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a\rb\nc", {"a", "b", "c"}},
        SplitCase{"a\r\n", {"a"}}, SplitCase{"a\n\r", {"a", ""}}, SplitCase{"a\r\n\r\n", {"a", ""}},
        SplitCase{"\r\n", {""}}, SplitCase{"\n\n\n", {"", "", ""}},
        SplitCase{"a\r\r\nb", {"a", "", "b"}}, SplitCase{std::string("a\0b\r\n", 5), {"a b"}},
        // Every NUL of a run is a blank, at a line's start and end too.
        SplitCase{std::string("\0\0a\0\0\0b\0\r\n\0", 11), {"  a   b ", " "}},
        SplitCase{"\xCC\xE0\xF8\xE0 :> 01.02.2024\r\n", {"\xCC\xE0\xF8\xE0 :> 01.02.2024"}}));

// A streamed read keeps no more of a line than its reader wants, and says when it cut one; the
// cases put lines across the 61440-byte blocks in which the file is read.
struct StartsCase {
  const char* what;
  std::string bytes;
  std::size_t longest;
  std::vector<std::pair<std::string, bool>> lines;  // each start and whether it was whole
};

void PrintTo(const StartsCase& c, std::ostream* out) { *out << c.what; }

class ReadTextLineStartsTable : public TextFileStore,
                                public ::testing::WithParamInterface<StartsCase> {};

TEST_P(ReadTextLineStartsTable, HandsOnEachLineCutToItsLongest) {
  WriteBytes(path_, GetParam().bytes);
  std::vector<std::pair<std::string, bool>> lines;
  ASSERT_EQ(ReadTextLineStarts(path_, GetParam().longest,
                               [&lines](std::string_view start, bool whole) {
                                 lines.emplace_back(start, whole);
                               }),
            FileStatus::kDone);
  EXPECT_EQ(lines, GetParam().lines);
}

constexpr std::size_t kBlock = 61440;

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadTextLineStartsTable,
    ::testing::Values(
        StartsCase{"short and long lines", "abc\r\ndefgh\nij\n\rk", 3,
                   {{"abc", true}, {"def", false}, {"ij", true}, {"", true}, {"k", true}}},
        StartsCase{"a long line across blocks",
                   std::string(3 * kBlock, 'a') + "\r\nb\r\n", 10,
                   {{std::string(10, 'a'), false}, {"b", true}}},
        StartsCase{"a long last line without a break", "b\n" + std::string(kBlock + 5, 'a'), 4,
                   {{"b", true}, {"aaaa", false}}},
        StartsCase{"exactly the longest, across a block's end",
                   std::string(kBlock - 3, 'x') + "\n" + std::string(10, 'a') + "\r\n" +
                       std::string(10, 'b') + "c\r\n",
                   10,
                   {{std::string(10, 'x'), false}, {std::string(10, 'a'), true},
                    {std::string(10, 'b'), false}}},
        StartsCase{"a CR at a block's end and its LF in the next",
                   std::string(kBlock - 1, 'x') + "\r\ny", kBlock,
                   {{std::string(kBlock - 1, 'x'), true}, {"y", true}}},
        StartsCase{"the longest spanning two blocks",
                   std::string(kBlock + 10, 'x') + "\n" + std::string(kBlock + 11, 'z'),
                   kBlock + 10,
                   {{std::string(kBlock + 10, 'x'), true}, {std::string(kBlock + 10, 'z'), false}}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(TextFileStore, StreamedReadTellsAMissingFileFromOthers) {
  const auto visit = [](std::string_view, bool) { ADD_FAILURE() << "no line to visit"; };
  EXPECT_EQ(ReadTextLineStarts(path_, 10, visit), FileStatus::kMissing);
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(path_)));
  EXPECT_EQ(ReadTextLineStarts(path_, 10, visit), FileStatus::kNotAFile);
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(path_)));
}

struct JoinCase {
  LineList lines;
  std::string bytes;
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << VisibleLines(c.lines); }

class SaveTextFileTable : public TextFileStore, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(SaveTextFileTable, EndsEveryLineWithCrLf) {
  WriteBytes(path_, "an older and longer content\r\n");
  ASSERT_EQ(SaveTextFile(GetParam().lines, path_), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SaveTextFileTable,
    ::testing::Values(JoinCase{{}, ""}, JoinCase{{"a", ""}, "a\r\n\r\n"}, JoinCase{{""}, "\r\n"},
                      JoinCase{{"\xC8\xE3\xF0\xEE\xEA"}, "\xC8\xE3\xF0\xEE\xEA\r\n"},
                      // A break or a NUL inside a line would split or cut it when read back.
                      JoinCase{{"a\rb", "c\nd", std::string("e\0f", 3), "\r\n"},
                               "a b\r\nc d\r\ne f\r\n  \r\n"}));

TEST_F(TextFileStore, MissingFileEmptiesTheListAndSaveCreatesIt) {
  LineList lines = {"kept?"};
  EXPECT_NE(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(SaveTextFile({"new"}, path_), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), "new\r\n");
}

TEST_F(TextFileStore, TextOfManyBlocksComesBackByteForByte) {
  LineList lines;
  std::string line;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') line.push_back(static_cast<char>(byte));
  }
  for (int i = 0; i < 1000; ++i) lines.push_back(std::to_string(i) + line);
  ASSERT_EQ(SaveTextFile(lines, path_), FileStatus::kDone);
  EXPECT_GT(ReadBytes(path_).size(), 4u * 61440u);
  EXPECT_EQ(ReadBytes(path_), CrLfBytes(lines));
  LineList loaded;
  ASSERT_EQ(LoadTextFile(loaded, path_), FileStatus::kDone);
  EXPECT_EQ(loaded, lines);
}

TEST_F(TextFileStore, NamesDifferingInCaseOnlyLeadToTheSameFile) {
  WriteBytes(folder_ / "История.txt", "old\r\n");
  LineList lines;
  ASSERT_EQ(LoadTextFile(lines, folder_ / "ИСТОРИЯ.TXT"), FileStatus::kDone);
  EXPECT_EQ(lines, LineList{"old"});
  ASSERT_EQ(SaveTextFile({"new"}, folder_ / "история.txt"), FileStatus::kDone);
  EXPECT_EQ(FolderNames(folder_.path()), std::vector<std::string>{"История.txt"});
  EXPECT_EQ(ReadBytes(folder_ / "История.txt"), "new\r\n");
}

// POSIX modes, owners and symbolic links, planted by other users.
#ifndef _WIN32
TEST_F(TextFileStore, SaveKeepsPermissionsAndSymbolicLinks) {
  WriteBytes(path_, "old\r\n");
  ::chmod(path_.c_str(), 0640);
  const uid_t owner = RunningAsRoot() ? 65534 : ::geteuid();
  ASSERT_EQ(::chown(path_.c_str(), owner, static_cast<gid_t>(-1)), 0);
  const std::string link = folder_ / "link.txt";
  ::symlink(path_.c_str(), link.c_str());

  ASSERT_EQ(SaveTextFile({"new"}, link), FileStatus::kDone);
  struct stat status;
  ASSERT_EQ(::lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_EQ(ReadBytes(path_), "new\r\n");
  EXPECT_EQ(FolderNames(folder_.path()), (std::vector<std::string>{"link.txt", "Файл.txt"}));
}

// A symbolic link under the file's name, in a folder that other users may write: the player's
// save follows it only when the link is the player's own or the folder owner's, as the system's
// protected_symlinks rule has it for sticky folders. A link planted by anybody else would have
// the player's own program overwrite a file of the player's that the link points to.
struct PlantedLinkCase {
  const char* what;
  uid_t folderOwner;
  mode_t folderMode;
  uid_t linkOwner;
  bool followed;
  // The link stands for a folder along the path (shared/sub -> the player's home) instead of
  // under the file's name: the same rule holds for it.
  bool alongThePath = false;
};

void PrintTo(const PlantedLinkCase& c, std::ostream* out) { *out << c.what; }

class PlantedLinkTable : public TextFileStore,
                         public ::testing::WithParamInterface<PlantedLinkCase> {};

TEST_P(PlantedLinkTable, IsFollowedOnlyWhenThePlayerOrTheFolderOwnerMadeIt) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give links to other users";
  const PlantedLinkCase& c = GetParam();
  constexpr gid_t kTeam = 4321;
  const std::string home = folder_ / "home";
  const std::string notes = home + "/notes.txt";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  WriteBytes(notes, "the player's notes\n");
  ASSERT_EQ(::chown(notes.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);

  const std::string shared = folder_ / "shared";
  const std::string link = shared + (c.alongThePath ? "/sub" : "/Программа.ini");
  const std::string settings = c.alongThePath ? link + "/notes.txt" : link;
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::symlink((c.alongThePath ? home : notes).c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, kTeam), 0);
  ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, kTeam), 0);
  ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

  for (const char* step : {"save", "append-one"}) {
    ChildProcess child({step, settings, "seria=5"}, ChildUser{65534, 65534, {kTeam}});
    EXPECT_EQ(child.Wait(), c.followed ? 0 : 1) << step;
  }
  EXPECT_EQ(ReadBytes(notes), c.followed ? "seria=5\r\nseria=5\r\n" : "the player's notes\n");
  EXPECT_EQ(FolderNames(home), std::vector<std::string>{"notes.txt"});
  struct stat status;
  ASSERT_EQ(::lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PlantedLinkTable,
    ::testing::Values(
        PlantedLinkCase{"a team member's link in the team's folder", 0, 02775, 1234, false},
        PlantedLinkCase{"another user's link in a sticky folder", 0, 01777, 1234, false},
        PlantedLinkCase{"another user's link in a folder all may write", 0, 0777, 1234, false},
        PlantedLinkCase{"the player's own link in the team's folder", 0, 02775, 65534, true},
        PlantedLinkCase{"the folder owner's link in the team's folder", 1234, 02775, 1234, true},
        PlantedLinkCase{"another user's link where only root writes", 0, 0755, 1234, true}));

// The system's own rule (protected_symlinks) never sees a link that is only read, as a walk of
// the path with realpath reads them: the save judges the folders' links itself.
INSTANTIATE_TEST_SUITE_P(
    FolderLinks, PlantedLinkTable,
    ::testing::Values(
        PlantedLinkCase{"a team member's folder link in the team's folder", 0, 02775, 1234,
                        false, true},
        PlantedLinkCase{"another user's folder link in a sticky folder", 0, 01777, 1234, false,
                        true},
        PlantedLinkCase{"the player's own folder link in the team's folder", 0, 02775, 65534,
                        true, true},
        PlantedLinkCase{"the folder owner's folder link in the team's folder", 1234, 02775, 1234,
                        true, true},
        PlantedLinkCase{"another user's folder link where only root writes", 0, 0755, 1234, true,
                        true}));

// A refusal that no attempt can get past (a read-only file, a link the save does not follow,
// under the name or along the path) ends the save at once: the attempts and their pauses are
// for another process's hold, which passes.
TEST_F(TextFileStore, ARefusalThatLastsIsNotWaitedOut) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give links to other users";
  WriteBytes(path_, "old\r\n");
  const std::string readOnly = folder_ / "read-only.txt";
  WriteBytes(readOnly, "old\r\n");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const std::string shared = folder_ / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const std::string planted = shared + "/Программа.ini";
  const std::string plantedFolder = shared + "/sub";
  ASSERT_EQ(::symlink(path_.c_str(), planted.c_str()), 0);
  ASSERT_EQ(::symlink(folder_.path().c_str(), plantedFolder.c_str()), 0);
  for (const std::string& link : {planted, plantedFolder}) {
    ASSERT_EQ(::lchown(link.c_str(), 1234, 1234), 0);
  }
  for (const std::string& path : {readOnly, planted, plantedFolder + "/Файл.txt"}) {
    ScriptedGenerator pauses(std::vector<int>(2 * 300, 0));
    ProgramGeneratorOverride use(pauses);
    EXPECT_NE(SaveTextFile({"new"}, path), FileStatus::kDone) << path;
    EXPECT_NE(AppendTextLine(path, "new"), FileStatus::kDone) << path;
    EXPECT_EQ(pauses.consumed(), 0u) << path << ": a lasting refusal was waited out";
  }
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  EXPECT_EQ(ReadBytes(readOnly), "old\r\n");
}

// A save killed between giving its fresh file a hidden side name and the rename leaves that
// file, a whole content, beside the target. The first save of the target in a later process
// removes every such file whose process is gone, and nothing else.
TEST_F(TextFileStore, SideFilesOfSavesWhoseProcessIsGoneAreRemoved) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string left = ".Файл.txt." + std::to_string(gone) + ".3.tmp";
  const std::vector<std::string> kept = {
      ".Файл.txt." + std::to_string(::getppid()) + ".1.tmp",  // a live process's save
      ".Файл.txt." + std::to_string(gone) + ".tmp",            // not a side name
      ".Файл.txt.old.1.tmp",
      ".Другой.txt." + std::to_string(gone) + ".1.tmp",  // another file's
      "Файл.txt." + std::to_string(gone) + ".1.tmp",
  };
  WriteBytes(folder_ / left, "new content of a killed save\r\n");
  for (const std::string& name : kept) WriteBytes(folder_ / name, "x");
  WriteBytes(path_, "old\r\n");

  ASSERT_EQ(SaveTextFile({"new"}, path_), FileStatus::kDone);
  std::vector<std::string> expected = kept;
  expected.push_back("Файл.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(folder_.path()), expected);
  EXPECT_EQ(ReadBytes(path_), "new\r\n");
}
#endif  // !_WIN32

// Names know no case in the copy either: a file under another case of the name it would take
// is the file there, and a copy beside it would hide it from every later lookup.
TEST_F(TextFileStore, ACopyFindsItsNameTakenInAnyCase) {
  const std::string from = folder_ / "from.txt";
  WriteBytes(from, "the program folder's history\r\n");
  const std::string data = folder_ / "data";
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(data)));
  WriteBytes(data + "/ИСТОРИЯ.TXT", "the older history\r\n");
  for (const bool lookOnly : {true, false}) {
    EXPECT_EQ(CopyTextFile(from, data + "/История.txt", /*waitOutHolds=*/true, lookOnly),
              FileStatus::kNameTaken)
        << "look only: " << lookOnly;
  }
  EXPECT_EQ(FolderNames(data), std::vector<std::string>{"ИСТОРИЯ.TXT"});
  EXPECT_EQ(ReadBytes(data + "/ИСТОРИЯ.TXT"), "the older history\r\n");
}

// Something that is not a plain file under the name is never replaced, and no attempt can
// help, so none is paid for: the scripted generator has no draw to give.
class NonFileUnderTheName : public TextFileStore,
                            public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    const std::string kind = GetParam();
#ifdef _WIN32
    ASSERT_EQ(kind, "folder");
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(path_)));
#else
    if (kind == "folder") ::mkdir(path_.c_str(), 0755);
    if (kind == "fifo") ::mkfifo(path_.c_str(), 0666);
    if (kind == "dangling link") ::symlink((folder_ / "nowhere").c_str(), path_.c_str());
    ASSERT_EQ(::lstat(path_.c_str(), &before_), 0);
#endif
  }
#ifndef _WIN32
  struct stat before_;
#endif
};

TEST_P(NonFileUnderTheName, IsNeitherLoadedNorReplaced) {
  ScriptedGenerator noDraws({});
  ProgramGeneratorOverride use(noDraws);
  LineList lines = {"x"};
  EXPECT_NE(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_NE(SaveTextFile({"new"}, path_), FileStatus::kDone);
  EXPECT_NE(UpdateTextFile(path_, [](LineList& l) { l.push_back("new"); }), FileStatus::kDone);
#ifdef _WIN32
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(path_)));
  EXPECT_EQ(FolderNames(folder_.path()), std::vector<std::string>{"Файл.txt"});
#else
  struct stat after;
  ASSERT_EQ(::lstat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before_.st_ino);
  EXPECT_EQ(after.st_mode, before_.st_mode);
  EXPECT_EQ(::access((folder_ / "nowhere").c_str(), F_OK), -1);
  EXPECT_NE(SaveTextFile({"new"}, "/dev/null"), FileStatus::kDone);
#endif
}

// FIFOs and dangling symbolic links are POSIX file kinds.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Kinds, NonFileUnderTheName, ::testing::Values("folder"));
#else
INSTANTIATE_TEST_SUITE_P(Kinds, NonFileUnderTheName,
                         ::testing::Values("folder", "fifo", "dangling link"));
#endif

// Saves by an ordinary user under POSIX modes, and a write stopped by the file-size limit (setrlimit).
#ifndef _WIN32
struct PermissionCase {
  const char* what;
  mode_t fileMode;
  mode_t folderMode;
  bool saved;
};

void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.what; }

class PermissionTable : public TextFileStore,
                        public ::testing::WithParamInterface<PermissionCase> {};

// Run as an ordinary user (root may write any file): a file that user may not write is refused
// even where the folder would let a new file take its name.
TEST_P(PermissionTable, SavesOnlyWhatTheUserMayWrite) {
  const PermissionCase& c = GetParam();
  const std::string folder = folder_ / "sub";
  const std::string path = folder + "/f.txt";
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  WriteBytes(path, "old\r\n");
  if (RunningAsRoot()) {
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  ::chmod(path.c_str(), c.fileMode);
  ::chmod(folder.c_str(), c.folderMode);
  for (const char* mode : {"save", "append-one"}) {
    ChildProcess child({mode, path, "new"}, /*asNobody=*/true);
    EXPECT_EQ(child.Wait(), c.saved ? 0 : 1) << mode;
  }
  ::chmod(folder.c_str(), 0777);
  EXPECT_EQ(ReadBytes(path), c.saved ? "new\r\nnew\r\n" : "old\r\n");
  struct stat status;
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, c.fileMode) << "permissions kept";
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"f.txt"});
}

INSTANTIATE_TEST_SUITE_P(Modes, PermissionTable,
                         ::testing::Values(PermissionCase{"writable file", 0640, 0755, true},
                                           PermissionCase{"read-only file", 0444, 0755, false},
                                           PermissionCase{"folder not writable", 0644, 0555,
                                                          true}));

TEST_F(TextFileStore, WriteThatFailsLeavesTheOldContent) {
  WriteBytes(path_, "old\r\n");
  LineList big(5000, std::string(100, 'x'));
  // A file size limit makes the write fail the way a full disk does.
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit saved = limit;
  limit.rlim_cur = 100000;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const FileStatus saved_ok = SaveTextFile(big, path_);
  const FileStatus updated_ok = UpdateTextFile(path_, [&big](LineList& l) { l = big; });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(saved_ok, FileStatus::kTooLong) << "the file-size limit";
  EXPECT_EQ(updated_ok, FileStatus::kTooLong);
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  EXPECT_EQ(FolderNames(folder_.path()), std::vector<std::string>{"Файл.txt"});
}
#endif  // !_WIN32

// --- what a save keeps ---

TEST_F(TextFileStore, SaveKeepsEveryLinkOfTheFile) {
  WriteBytes(path_, "old\r\n");
  const std::string other = folder_ / "other.txt";
  ASSERT_TRUE(MakeHardLink(path_, other));
  ASSERT_EQ(SaveTextFile({"new"}, path_), FileStatus::kDone);
  WriteBytes(path_, "lf\n");  // an append that rewrites the whole file
  ASSERT_EQ(AppendTextLine(path_, "more"), FileStatus::kDone);
  ASSERT_EQ(UpdateTextFile(path_, [](LineList& lines) { lines.push_back("last"); }), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(other), "lf\r\nmore\r\nlast\r\n");
  const auto one = IdentityOf(path_), two = IdentityOf(other);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->file, two->file);
  EXPECT_EQ(one->device, two->device);
  EXPECT_EQ(one->links, 2u);
}

// Extended attributes (user.*) of Linux file systems.
#ifndef _WIN32
std::string AttributeOf(const std::string& path, const char* name) {
  char value[64];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

TEST_F(TextFileStore, SaveKeepsExtendedAttributes) {
  WriteBytes(path_, "old\r\n");
  if (::setxattr(path_.c_str(), "user.origin", "kept", 4, 0) != 0) {
    ASSERT_EQ(errno, ENOTSUP) << "setxattr";
    GTEST_SKIP() << "the file system under /tmp keeps no user.* attributes";
  }
  ASSERT_EQ(SaveTextFile({"new"}, path_), FileStatus::kDone);
  EXPECT_EQ(AttributeOf(path_, "user.origin"), "kept") << "save";
  WriteBytes(path_, "lf\n");
  ASSERT_EQ(AppendTextLine(path_, "more"), FileStatus::kDone);
  EXPECT_EQ(AttributeOf(path_, "user.origin"), "kept") << "append";
  ASSERT_EQ(UpdateTextFile(path_, [](LineList& lines) { lines.push_back("last"); }), FileStatus::kDone);
  EXPECT_EQ(AttributeOf(path_, "user.origin"), "kept") << "update";
  EXPECT_EQ(ReadBytes(path_), "lf\r\nmore\r\nlast\r\n");
  EXPECT_EQ(FolderNames(folder_.path()), std::vector<std::string>{"Файл.txt"});
}
#endif  // !_WIN32

// A file without its owner's write permission is read-only for everybody, whoever runs the
// program, even where the permissions for the group and others would let them write.
class ReadOnlyForEverybody : public TextFileStore, public ::testing::WithParamInterface<mode_t> {};

TEST_P(ReadOnlyForEverybody, IsNeverWritten) {
  WriteBytes(path_, "old\n");
  ASSERT_TRUE(SetFileMode(path_, GetParam()));
  ScriptedGenerator pauses(std::vector<int>(3 * 300, 0));
  ProgramGeneratorOverride use(pauses);
  EXPECT_NE(SaveTextFile({"new"}, path_), FileStatus::kDone);
  EXPECT_NE(AppendTextLine(path_, "new"), FileStatus::kDone);
  EXPECT_NE(UpdateTextFile(path_, [](LineList& lines) { lines.push_back("new"); }), FileStatus::kDone);
  EXPECT_EQ(pauses.consumed(), 0u) << "a refusal that lasts is not waited out as a hold is";
  EXPECT_EQ(ReadBytes(path_), "old\n");
  LineList lines;
  EXPECT_EQ(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_EQ(lines, LineList{"old"});
}

// Windows has one read-only attribute where POSIX has the modes.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyForEverybody, ::testing::Values(0444));
#else
INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyForEverybody, ::testing::Values(0444, 0466, 0400));
#endif

// --- files that cannot be read into memory ---

class UnreadablyLongFile : public TextFileStore,
                           public ::testing::WithParamInterface<std::uint64_t> {};

// Sparse, so that the test costs no disk and no time: a file that cannot be read is never read
// and never written over. An append, which needs none of it, adds its line after the last bytes.
TEST_P(UnreadablyLongFile, IsNeitherLoadedNorWrittenOver) {
  WriteBytes(path_, "old\r\n");
  ASSERT_TRUE(ResizeFile(path_, GetParam()));
  ScriptedGenerator noDraws({});
  ProgramGeneratorOverride use(noDraws);

  LineList lines = {"mine"};
  EXPECT_NE(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_EQ(lines, LineList{"mine"});
  int visited = 0;
  EXPECT_NE(ReadTextLines(path_, [&visited](std::string_view) { ++visited; }), FileStatus::kDone);
  EXPECT_EQ(visited, 0);
  EXPECT_NE(SaveTextFile({"new"}, path_), FileStatus::kDone);
  EXPECT_NE(UpdateTextFile(path_, [](LineList& l) { l = {"new"}; }), FileStatus::kDone);
  EXPECT_EQ(std::filesystem::file_size(FsPath(path_)), GetParam());
  EXPECT_EQ(AppendTextLine(path_, "new"), FileStatus::kDone);

  EXPECT_EQ(std::filesystem::file_size(FsPath(path_)), GetParam() + 7);
  std::ifstream in(FsPath(path_), std::ios::binary);
  std::string start(5, '\0');
  in.read(start.data(), 5);
  EXPECT_EQ(start, "old\r\n");
  in.seekg(static_cast<std::streamoff>(GetParam()));
  std::string end(7, '\0');
  in.read(end.data(), 7);
  EXPECT_EQ(end, "\r\nnew\r\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, UnreadablyLongFile,
                         ::testing::Values(kLargestTextFile + 1, std::uint64_t{100} << 30));

// A runaway file of one-letter lines: as a list it would take some twenty times its length, so
// the load and the update refuse it and keep what they had; an append, which needs no list,
// still ends every line with CR LF.
TEST_F(TextFileStore, FileWhoseListWouldNotFitInItsBudgetIsNotLoaded) {
  std::string bytes;
  // Each line costs a text object and earns the budget four times its two bytes.
  const std::uint64_t lines = LineListBudget(0) / (sizeof(std::string) - 4 * 2) + 1;
  for (std::uint64_t i = 0; i < lines; ++i) bytes += "a\r";
  WriteBytes(path_, bytes);
  LineList list = {"mine"};
  EXPECT_NE(LoadTextFile(list, path_), FileStatus::kDone);
  EXPECT_EQ(list, LineList{"mine"});
  EXPECT_NE(UpdateTextFile(path_, [](LineList& l) { l.push_back("b"); }), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), bytes);

  ASSERT_EQ(AppendTextLine(path_, "b"), FileStatus::kDone);
  const std::string after = ReadBytes(path_);
  ASSERT_EQ(after.size(), lines * 3 + 3);
  for (std::uint64_t i = 0; i < lines; ++i) {
    ASSERT_EQ(after.compare(i * 3, 3, "a\r\n"), 0) << "line " << i;
  }
  EXPECT_EQ(after.substr(lines * 3), "b\r\n");
  std::size_t visited = 0;
  EXPECT_EQ(ReadTextLines(path_, [&visited](std::string_view) { ++visited; }), FileStatus::kDone);
  EXPECT_EQ(visited, lines + 1);
}

// --- saving in place ---

// Files of other owners and groups saved by an ordinary user, and a write stopped by the file-size limit: POSIX users, modes and setrlimit.
#ifndef _WIN32
// Who owns the folder and the file, and the groups of the ordinary user who saves.
struct SharedFileCase {
  const char* what;
  uid_t folderOwner;
  mode_t folderMode;
  uid_t fileOwner;
  gid_t fileGroup;
  mode_t fileMode;
  std::vector<gid_t> saverGroups;
};

void PrintTo(const SharedFileCase& c, std::ostream* out) { *out << c.what; }

class SharedFileTable : public TextFileStore,
                        public ::testing::WithParamInterface<SharedFileCase> {};

// The user 65534 may write the file, but a new file beside it either cannot be made or would
// not be the same file (another owner, group or mode): the file is saved in place, and stays
// whose it was.
TEST_P(SharedFileTable, WritableFileIsSavedAndStaysWhoseItWas) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give files to other users";
  const SharedFileCase& c = GetParam();
  const std::string folder = folder_ / "shared";
  const std::string journal = folder + "/f.txt";
  const std::string settings = folder + "/Программа.ini";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  WriteBytes(journal, "old\r\n");
  WriteBytes(settings, "seria=9\r\n");
  for (const std::string& file : {journal, settings}) {
    ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
  }
  ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

  const ChildUser saver{65534, 65534, c.saverGroups};
  for (const char* step : {"save", "append-one"}) {
    ChildProcess child({step, journal, "new"}, saver);
    EXPECT_EQ(child.Wait(), 0) << step;
  }
  ChildProcess rebuild({"rebuild", folder}, saver);
  EXPECT_EQ(rebuild.ReadAll(), "9 5 1500 3\n");
  EXPECT_EQ(rebuild.Wait(), 0);

  EXPECT_EQ(ReadBytes(journal), "new\r\nnew\r\n");
  EXPECT_EQ(ReadBytes(settings), CrLfBytes({Win1251("[Программа: Счетовик]"), "",
                                            Win1251("[Настройки пользователя программы]"),
                                            "seria=9", "strok=5", "timeri=1500", "trud=3"}));
  for (const std::string& file : {journal, settings}) {
    struct stat status;
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.fileOwner) << file;
    EXPECT_EQ(status.st_gid, c.fileGroup) << file;
    EXPECT_EQ(status.st_mode & 07777, c.fileMode) << file;
  }
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"f.txt", "Программа.ini"}));
}

INSTANTIATE_TEST_SUITE_P(
    Owners, SharedFileTable,
    ::testing::Values(
        SharedFileCase{"own file in a folder of root", 0, 0755, 65534, 65534, 0644, {}},
        SharedFileCase{"shared through its group", 0, 0777, 1234, 4321, 0660, {4321}},
        SharedFileCase{"shared through its group in another user's sticky folder",
                       1234,
                       01777,
                       1234,
                       4321,
                       0660,
                       {4321}},
        SharedFileCase{"own file of a group the user is not in", 0, 0777, 65534, 4321, 0664, {}}));

// Saved in place (the folder is root's) by a process whose writes fail the way a full disk's
// do: the file keeps its old content whole.
TEST_F(TextFileStore, WriteInPlaceThatFailsLeavesTheOldContent) {
  const std::string folder = folder_ / "roots";
  const std::string path = folder + "/f.txt";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::string old;
  for (int i = 0; i < 1000; ++i) old += "old line " + std::to_string(i) + "\r\n";
  WriteBytes(path, old);
  if (RunningAsRoot()) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  ChildProcess child({"save-limited", path, std::to_string(old.size() + 1000)},
                     /*asNobody=*/true);
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"f.txt"});
}
#endif  // !_WIN32

// A file with a second name is saved in place (a new file under one name would leave the other
// with the old content), here by this process, so that the changes it makes can be made to fail.
struct InPlaceCase {
  const char* what;
  std::string old;
  LineList lines;  // saved over it
};

void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.what; }

std::string NumberedLines(const char* text, int count, const char* end) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += text + std::to_string(i) + end;
  return bytes;
}

LineList NumberedList(const char* text, int count) {
  LineList lines;
  for (int i = 0; i < count; ++i) lines.push_back(text + std::to_string(i));
  return lines;
}

class InPlaceSave : public TextFileStore, public ::testing::WithParamInterface<InPlaceCase> {
 protected:
  void SetUp() override {
    WriteBytes(path_, GetParam().old);
    ASSERT_TRUE(MakeHardLink(path_, other_));
    const auto identity = IdentityOf(path_);
    ASSERT_TRUE(identity);
    before_ = *identity;
  }
  // How many changes of the file a whole save of lines makes.
  void CountCallsOfASave(const std::vector<std::string>& lines, std::size_t& calls) {
    FileChangeCalls counted;
    ASSERT_EQ(SaveTextFile(lines, path_), FileStatus::kDone);
    calls = counted.made().size();
  }
  // The file is still the one with both names.
  void ExpectSameFile() {
    const auto now = IdentityOf(path_);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->file, before_.file);
    EXPECT_EQ(now->device, before_.device);
    EXPECT_EQ(now->links, 2u);
  }
  std::string other_ = folder_ / "other.txt";
  FileIdentity before_;
};

// Whichever change fails (room, a write, the cut, a flush), the save reports it and the file
// holds its old bytes again, no more and no fewer.
TEST_P(InPlaceSave, FailingAtAnyCallPutsTheOldBytesBack) {
  const InPlaceCase& c = GetParam();
  std::size_t calls = 0;
  ASSERT_NO_FATAL_FAILURE(CountCallsOfASave(c.lines, calls));
  ASSERT_EQ(ReadBytes(other_), CrLfBytes(c.lines)) << "saved in place, under both names";
  ExpectSameFile();
  ASSERT_GT(calls, 0u);
  for (std::size_t failing = 1; failing <= calls; ++failing) {
    WriteBytes(path_, c.old);
    FileChangeCalls failed({static_cast<int>(failing), 0});
    EXPECT_NE(SaveTextFile(c.lines, path_), FileStatus::kDone) << "call " << failing;
    const std::string now = ReadBytes(path_);
    EXPECT_TRUE(now == c.old) << "failing call " << failing << " of " << calls << " left "
                              << now.size() << " bytes, not the old " << c.old.size();
  }
  ExpectSameFile();
}

// The lines of bytes as any reader splits them (LF, CR LF); a lone CR stays in its line.
std::vector<std::string> SplitAtLineFeeds(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Stopped at any change, as a process killed then would be: every line the file holds is an
// old one, a new one or empty, never a piece of one that reads as a line nobody wrote.
TEST_P(InPlaceSave, StoppedAtAnyCallLeavesOnlyOldNewAndEmptyLines) {
  const InPlaceCase& c = GetParam();
  std::size_t calls = 0;
  ASSERT_NO_FATAL_FAILURE(CountCallsOfASave(c.lines, calls));
  std::set<std::string> written(c.lines.begin(), c.lines.end());
  for (const std::string& line : SplitAtLineFeeds(c.old)) written.insert(line);
  written.insert("");
  for (std::size_t stopping = 1; stopping <= calls; ++stopping) {
    WriteBytes(path_, c.old);
    {
      FileChangeCalls stopped({0, static_cast<int>(stopping)});
      EXPECT_NE(SaveTextFile(c.lines, path_), FileStatus::kDone) << "stopped at call " << stopping;
    }
    for (const std::string& line : SplitAtLineFeeds(ReadBytes(path_))) {
      EXPECT_TRUE(written.count(line) == 1)
          << "stopped at call " << stopping << " of " << calls << ": a line of " << line.size()
          << " bytes that nobody wrote, starting " << Visible(line.substr(0, 40));
    }
  }
  ExpectSameFile();
}

INSTANTIATE_TEST_SUITE_P(
    Contents, InPlaceSave,
    ::testing::Values(
        InPlaceCase{"shrinking", NumberedLines("old line ", 1000, "\r\n"), {"new", "lines"}},
        InPlaceCase{"growing over blocks", NumberedLines("old line ", 10, "\n"),
                    NumberedList("a new and longer line ", 9000)},
        InPlaceCase{"same length", "old\r\n", {"new"}},
        // A value typed longer than a block: its line goes in one piece all the same.
        InPlaceCase{"a line longer than a block",
                    "[section]\r\nseria=5\r\nstrok=5\r\ntimeri=1500\r\ntrud=3\r\n",
                    {"[section]", "seria=" + std::string(70000, '7'), "strok=5", "timeri=1500",
                     "trud=3"}}));

// The append-only flag of Linux file systems (FS_IOC_SETFLAGS).
#ifndef _WIN32
// Sets a folder's append-only flag (new entries only: none may be removed or replaced) for the
// lifetime of the object.
class AppendOnlyFolder {
 public:
  explicit AppendOnlyFolder(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0) {
      const int appendOnly = flags_ | FS_APPEND_FL;
      set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &appendOnly) == 0;
    }
  }
  ~AppendOnlyFolder() {
    if (set_) ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
    if (fd_ >= 0) ::close(fd_);
  }
  AppendOnlyFolder(const AppendOnlyFolder&) = delete;
  AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;
  bool set() const { return set_; }

 private:
  int fd_;
  int flags_ = 0;
  bool set_ = false;
};

// The folder lets a fresh file be made but refuses the rename over the old one: the file is
// saved in place, and nothing is left beside it.
TEST_F(TextFileStore, FolderThatRefusesTheRenameGetsTheFileSavedInPlace) {
  const std::string folder = folder_ / "append-only";
  const std::string path = folder + "/f.txt";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  WriteBytes(path, "old\n");
  AppendOnlyFolder appendOnly(folder);
  if (!appendOnly.set()) {
    GTEST_SKIP() << "needs root and a file system with the append-only flag (ext4 under /tmp)";
  }
  EXPECT_EQ(SaveTextFile({"new", "lines"}, path), FileStatus::kDone);
  EXPECT_EQ(AppendTextLine(path, "more"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path), "new\r\nlines\r\nmore\r\n");
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"f.txt"});
}
#endif  // !_WIN32

// A process killed while it adds lines in place leaves every earlier line whole: at most the
// last line is cut, and the next append ends it.
TEST_F(TextFileStore, AppendInPlaceKilledAtRandomMomentsKeepsEveryEarlierLine) {
  const std::string old = CrLfBytes(AlternatingContent('A'));
  std::mt19937 moments(20241215);
  for (int run = 0; run < 20; ++run) {
    WriteBytes(path_, old);
    ChildProcess appender({"append-loop", path_});
    ASSERT_EQ(appender.ReadByte(), 'r') << "the first append did not finish";
    std::this_thread::sleep_for(std::chrono::microseconds(moments() % 20000));
    appender.Kill();
    EXPECT_EQ(appender.Wait(), 128 + SIGKILL);
    const std::string now = ReadBytes(path_);
    ASSERT_EQ(now.substr(0, old.size()), old) << "run " << run;
    std::istringstream added(now.substr(old.size()));
    std::string line;
    int next = 0;
    std::vector<std::string> lines;
    while (std::getline(added, line)) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string whole = "appended " + std::to_string(next++) + "\r";
      if (i + 1 == lines.size() && now.back() != '\n') {
        EXPECT_EQ(whole.substr(0, lines[i].size()), lines[i]) << "the cut last line";
      } else {
        ASSERT_EQ(lines[i], whole) << "run " << run << ", line " << i;
      }
    }
    ASSERT_EQ(AppendTextLine(path_, "after"), FileStatus::kDone);
    const std::string after = ReadBytes(path_);
    EXPECT_EQ(after.substr(after.size() - 7), "after\r\n");
  }
}

// --- another process holding the file ---

struct HoldCase {
  const char* hold;  // "shared" (a load) or "exclusive" (a save)
  bool load;         // the operation tried meanwhile: load, or save
  bool succeeds;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << (c.load ? "load" : "save") << " while " << c.hold << " hold";
}

class HeldByAnotherProcess : public TextFileStore,
                             public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HeldByAnotherProcess, LoadSharesWithLoadsOnly) {
  const HoldCase& c = GetParam();
  WriteBytes(path_, "stored\r\n");
  ChildProcess holder({"hold", path_, c.hold});
  ASSERT_EQ(holder.ReadByte(), 'r');

  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  LineList lines = {"mine"};
  const bool result =
      (c.load ? LoadTextFile(lines, path_) : SaveTextFile(lines, path_)) == FileStatus::kDone;

  EXPECT_EQ(result, c.succeeds);
  EXPECT_EQ(pauses.consumed(), c.succeeds ? 0u : 300u) << "one pause after every failed attempt";
  EXPECT_EQ(pauses.ranges(), std::vector<int>(pauses.consumed(), 10));
  EXPECT_EQ(lines, c.succeeds && c.load ? LineList{"stored"} : LineList{"mine"});
  // Read once the holder is gone: on Windows nobody reads a file that a save holds.
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(ReadBytes(path_), "stored\r\n");
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldByAnotherProcess,
                         ::testing::Values(HoldCase{"shared", true, true},
                                           HoldCase{"shared", false, false},
                                           HoldCase{"exclusive", true, false},
                                           HoldCase{"exclusive", false, false}));

// Locks refused through the flock hook of the POSIX files.
#ifndef _WIN32
// A file system without a lock service refuses every lock with ENOLCK, for the lifetime of the
// object.
class NoLockService {
 public:
  NoLockService() : previous_(ExchangeFileLock(&Refuse)) {}
  ~NoLockService() { ExchangeFileLock(previous_); }
  NoLockService(const NoLockService&) = delete;
  NoLockService& operator=(const NoLockService&) = delete;

 private:
  static int Refuse(int, int) {
    errno = ENOLCK;
    return -1;
  }
  FileLock previous_;
};

// Where no lock can be had at all, the files are used without locks: every step succeeds at its
// first attempt, without a single pause.
TEST_F(TextFileStore, FileSystemWithoutLocksIsUsedWithoutThem) {
  WriteBytes(path_, "old\n");
  NoLockService noLocks;
  ScriptedGenerator pauses(std::vector<int>(5 * 300, 0));
  ProgramGeneratorOverride use(pauses);
  LineList lines;
  EXPECT_EQ(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_EQ(lines, LineList{"old"});
  EXPECT_EQ(AppendTextLine(path_, "appended"), FileStatus::kDone);
  EXPECT_EQ(UpdateTextFile(path_, [](LineList& l) { l.push_back("updated"); }), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), "old\r\nappended\r\nupdated\r\n");
  EXPECT_EQ(SaveTextFile({"saved"}, path_), FileStatus::kDone);
  EXPECT_EQ(SaveTextFile({"created"}, folder_ / "new.txt"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), "saved\r\n");
  EXPECT_EQ(ReadBytes(folder_ / "new.txt"), "created\r\n");
  EXPECT_EQ(pauses.consumed(), 0u);
}
#endif  // !_WIN32

// Ends the other process's hold while the third pause is drawn.
class ReleasingGenerator final : public RandomGenerator {
 public:
  explicit ReleasingGenerator(ChildProcess& holder) : holder_(holder) {}
  int draw(int) override {
    if (++draws_ == 3) {
      holder_.CloseInput();
      holder_.Wait();
    }
    return 0;
  }
  int draws() const { return draws_; }

 private:
  ChildProcess& holder_;
  int draws_ = 0;
};

TEST_F(TextFileStore, HoldThatEndsWithinTheAttemptsIsWaitedOut) {
  WriteBytes(path_, "stored\r\n");
  ChildProcess holder({"hold", path_, "exclusive"});
  ASSERT_EQ(holder.ReadByte(), 'r');
  ReleasingGenerator pauses(holder);
  ProgramGeneratorOverride use(pauses);
  EXPECT_EQ(SaveTextFile({"mine"}, path_), FileStatus::kDone);
  EXPECT_EQ(pauses.draws(), 3);
  EXPECT_EQ(ReadBytes(path_), "mine\r\n");
}

// A save by rename, whole or not at all; on Windows every save rewrites the held file in place (a rename over it needs the delete access that its own unshared handle denies), whose kills InPlaceSave and StoppedAppend cover.
#ifndef _WIN32
// A process killed at any moment of a save leaves the old content or the new one.
TEST_F(TextFileStore, SaveKilledAtRandomMomentsLeavesOnlyWholeFiles) {
  const std::string a = CrLfBytes(AlternatingContent('A'));
  const std::string b = CrLfBytes(AlternatingContent('B'));
  WriteBytes(path_, a);
  std::mt19937 moments(20240601);
  for (int run = 0; run < 60; ++run) {
    ChildProcess saver({"save-loop", path_});
    ASSERT_EQ(saver.ReadByte(), 'r') << "the first save did not finish";
    std::this_thread::sleep_for(std::chrono::microseconds(moments() % 15000));
    saver.Kill();
    EXPECT_EQ(saver.Wait(), 128 + SIGKILL);
    const std::string now = ReadBytes(path_);
    ASSERT_TRUE(now == a || now == b) << "run " << run << " left " << now.size() << " bytes";
  }
  LineList lines;
  EXPECT_EQ(LoadTextFile(lines, path_), FileStatus::kDone);
}
#endif  // !_WIN32

}  // namespace
