// What only Windows does to the files: another program that opens them and shares them with
// nobody, the READONLY and HIDDEN attributes, and folder and file names in Cyrillic, which the
// system keeps as UTF-16 and the program hands around as UTF-8.
#include "core/base/random_generator.h"
#include "core/storage/history_journal.h"
#include "core/storage/program_paths.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"
#include "platform/system/shared_files.h"
#include "platform/system/win32_text.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The names in a folder as Windows lists them, in UTF-8.
std::vector<std::string> ListedNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((FsPath(folder) / L"*").wstring().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8Path(std::filesystem::path(name)));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// One attribute at a time, READONLY last: Wine keeps the others in an extended attribute of the
// Linux file, which an ordinary user can no longer write once the file is read-only.
bool AddAttributes(const std::string& path, DWORD added) {
  const std::wstring name = FsPath(path).wstring();
  for (const DWORD one : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_READONLY}}) {
    if ((added & one) == 0) continue;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        ::SetFileAttributesW(name.c_str(), attributes | one) == 0) {
      return false;
    }
  }
  return true;
}

// --- another program holding the file ---

// Ends the other program's hold while the third pause is drawn; pauses of 0 ms.
class ReleasingGenerator final : public RandomGenerator {
 public:
  explicit ReleasingGenerator(ChildProcess& holder) : holder_(holder) {}
  int draw(int) override {
    if (++draws_ == 3) {
      holder_.CloseInput();
      EXPECT_EQ(holder_.Wait(), 0) << "the holder let go";
    }
    return 0;
  }
  int draws() const { return draws_; }

 private:
  ChildProcess& holder_;
  int draws_ = 0;
};

struct UnsharedCase {
  bool load;      // the step tried meanwhile: a load, or a save
  bool released;  // the holder lets go within the attempts, or keeps the file past them all
};

void PrintTo(const UnsharedCase& c, std::ostream* out) {
  *out << (c.load ? "load" : "save") << (c.released ? ", released at the third pause" : ", kept");
}

class HeldWithoutSharing : public ::testing::TestWithParam<UnsharedCase> {
 protected:
  ScratchFolder folder_;
  std::string path_ = folder_ / "История.txt";
};

// The attempts and their pauses come from the program's generator, as on Linux: a hold kept
// past all 300 attempts costs 300 pauses, here of 0 ms each, instead of the seconds a player
// would wait.
TEST_P(HeldWithoutSharing, IsWaitedOutWithinTheAttemptsAndRefusedPastThem) {
  const UnsharedCase& c = GetParam();
  WriteBytes(path_, "stored\r\n");
  ChildProcess holder({"hold-unshared", path_});
  ASSERT_EQ(holder.ReadByte(), 'r') << "the holder could not open the file";

  LineList lines = {"mine"};
  FileStatus done = FileStatus::kDone;
  if (c.released) {
    ReleasingGenerator pauses(holder);
    ProgramGeneratorOverride use(pauses);
    done = c.load ? LoadTextFile(lines, path_) : SaveTextFile(lines, path_);
    EXPECT_EQ(pauses.draws(), 3);
  } else {
    ScriptedGenerator pauses(std::vector<int>(300, 0));
    ProgramGeneratorOverride use(pauses);
    done = c.load ? LoadTextFile(lines, path_) : SaveTextFile(lines, path_);
    EXPECT_EQ(pauses.consumed(), 300u) << "one pause after every failed attempt";
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
  }
  EXPECT_EQ(done, c.released ? FileStatus::kDone : FileStatus::kHeld);
  if (c.load) {
    EXPECT_EQ(lines, c.released ? LineList{"stored"} : LineList{"mine"});
    EXPECT_EQ(ReadBytes(path_), "stored\r\n");
  } else {
    EXPECT_EQ(ReadBytes(path_), c.released ? "mine\r\n" : "stored\r\n");
  }
  EXPECT_EQ(ListedNames(folder_.path()), std::vector<std::string>{"История.txt"})
      << "nothing left beside the file";
}

INSTANTIATE_TEST_SUITE_P(Steps, HeldWithoutSharing,
                         ::testing::Values(UnsharedCase{true, true}, UnsharedCase{true, false},
                                           UnsharedCase{false, true},
                                           UnsharedCase{false, false}));

// --- a fresh file held for a moment ---

// Another process (a virus scanner, an indexer) opens a file as soon as it is closed and lets
// nobody rename it meanwhile: the move of the fresh file onto its free name fails with the
// error set here, for the given number of moves.
struct HeldMoveCase {
  DWORD error;
  int heldMoves;  // how many moves fail; all 300 attempts' and more: held for good
  bool copy;      // the data folder's copy of a file, rather than the save of a new one
};

void PrintTo(const HeldMoveCase& c, std::ostream* out) {
  *out << (c.copy ? "copy" : "save") << ", error " << c.error << ", " << c.heldMoves
       << " moves held";
}

class FreshFileHeld : public ::testing::TestWithParam<HeldMoveCase> {
 protected:
  static int __stdcall HeldMove(void* file, const wchar_t* to) {
    if (left_ > 0) {
      --left_;
      ::SetLastError(error_);
      return 0;
    }
    return MoveOpenFileTo(file, to);
  }
  void SetUp() override {
    left_ = GetParam().heldMoves;
    error_ = GetParam().error;
    previous_ = ExchangeFileMove(&HeldMove);
  }
  void TearDown() override { ExchangeFileMove(previous_); }

  static inline int left_ = 0;
  static inline DWORD error_ = 0;
  FileMove previous_ = nullptr;
  ScratchFolder folder_;
};

// The move is tried again within the attempts that a held file gets, pausing between them; held
// past them all, the save or copy fails and leaves nothing behind.
TEST_P(FreshFileHeld, IsWaitedOutLikeAHeldFile) {
  const HeldMoveCase& c = GetParam();
  const bool released = c.heldMoves < 300;
  const std::string to = folder_ / "Программа.ini";
  ScriptedGenerator pauses(std::vector<int>(400, 0));
  ProgramGeneratorOverride use(pauses);
  FileStatus done = FileStatus::kDone;
  if (c.copy) {
    const std::string from = folder_ / "from.txt";
    WriteBytes(from, "stored\r\n");
    done = CopyTextFile(from, to);
  } else {
    done = SaveTextFile({"seria=7"}, to);
  }
  EXPECT_EQ(done, released ? FileStatus::kDone : FileStatus::kHeld);
  EXPECT_EQ(pauses.consumed(), released ? static_cast<std::size_t>(c.heldMoves) : 300u)
      << "one pause after every held move";
  std::vector<std::string> names = {"Программа.ini"};
  if (c.copy) names.insert(names.begin(), "from.txt");
  if (!released) names.pop_back();
  EXPECT_EQ(ListedNames(folder_.path()), names) << "no fresh file left behind";
  if (released) {
    EXPECT_EQ(ReadBytes(to), c.copy ? "stored\r\n" : "seria=7\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FreshFileHeld,
    ::testing::Values(HeldMoveCase{ERROR_SHARING_VIOLATION, 3, false},
                      HeldMoveCase{ERROR_ACCESS_DENIED, 3, false},
                      HeldMoveCase{ERROR_LOCK_VIOLATION, 1, false},
                      HeldMoveCase{ERROR_SHARING_VIOLATION, 1000, false},
                      HeldMoveCase{ERROR_SHARING_VIOLATION, 3, true},
                      HeldMoveCase{ERROR_SHARING_VIOLATION, 1000, true}));

// A scanner that opens every fresh file it can as it is about to be moved, keeps it open without
// letting anybody delete it, and makes the move fail: the fresh file is the save's through one
// handle that shares nothing, so the scanner never gets it, and each failed move leaves nothing.
std::vector<HANDLE> g_scannerHandles;

int __stdcall MoveWhileScanned(void* file, const wchar_t*) {
  std::wstring name(1024, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(file, name.data(),
                                                   static_cast<DWORD>(name.size()), 0);
  if (length > 0 && length < name.size()) {
    name.resize(length);
    const HANDLE scanner = ::CreateFileW(name.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (scanner != INVALID_HANDLE_VALUE) g_scannerHandles.push_back(scanner);
  }
  ::SetLastError(ERROR_SHARING_VIOLATION);
  return 0;
}

// A settings file saved in folder with every fresh file moved by move, each pause between
// attempts none: whether it was saved, and how many pauses it took.
struct SaveWithMove {
  FileStatus saved;
  std::size_t pauses;
  SaveWithMove(FileMove move, const ScratchFolder& folder) {
    const FileMove previous = ExchangeFileMove(move);
    ScriptedGenerator scripted(std::vector<int>(300, 0));
    ProgramGeneratorOverride use(scripted);
    saved = SaveTextFile({"seria=7"}, folder / "Программа.ini");
    ExchangeFileMove(previous);
    pauses = scripted.consumed();
  }
};

TEST(FreshFileMove, HeldThroughEveryAttemptLeavesNoFreshFile) {
  ScratchFolder folder;
  const SaveWithMove save(&MoveWhileScanned, folder);
  EXPECT_EQ(save.saved, FileStatus::kHeld);
  EXPECT_EQ(save.pauses, 300u);
  const std::vector<std::string> whileScanned = ListedNames(folder.path());
  const std::size_t scanned = g_scannerHandles.size();
  for (const HANDLE scanner : g_scannerHandles) ::CloseHandle(scanner);
  g_scannerHandles.clear();
  EXPECT_EQ(scanned, 0u) << "the scanner opened a fresh file the save still held";
  EXPECT_EQ(whileScanned, std::vector<std::string>{}) << "fresh files left behind";
  EXPECT_EQ(ListedNames(folder.path()), std::vector<std::string>{});
}

// A move refused for another reason is no hold: the save fails at once.
int __stdcall MoveOnFullDisk(void*, const wchar_t*) {
  ::SetLastError(ERROR_DISK_FULL);
  return 0;
}

TEST(FreshFileMove, RefusedForAnotherReasonFailsAtOnce) {
  ScratchFolder folder;
  const SaveWithMove save(&MoveOnFullDisk, folder);
  EXPECT_EQ(save.saved, FileStatus::kNoRoom);
  EXPECT_EQ(save.pauses, 0u);
  EXPECT_EQ(ListedNames(folder.path()), std::vector<std::string>{});
}

// --- attributes ---

// The player made the journal read-only in Explorer: it is read and found, its attribute shows,
// and every save fails after its attempts, leaving it as it was.
TEST(WindowsAttributes, ReadOnlyFileIsReadFoundAndNeverWritten) {
  ScratchFolder folder;
  const std::string path = folder / "История.txt";
  WriteBytes(path, "old\r\n");
  ASSERT_TRUE(AddAttributes(path, FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(AttributesOfPath(path), FileAttribute::kReadOnly | FileAttribute::kArchive);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadFolderEntries(folder.path(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "История.txt");
  EXPECT_EQ(entries[0].attributes, FileAttribute::kReadOnly | FileAttribute::kArchive);
  EXPECT_TRUE(FileIsPresent(folder / "история.txt"));

  ScriptedGenerator pauses(std::vector<int>(3 * 300, 0));
  ProgramGeneratorOverride use(pauses);
  EXPECT_NE(SaveTextFile({"new"}, path), FileStatus::kDone);
  EXPECT_NE(AppendTextLine(path, "new"), FileStatus::kDone);
  EXPECT_NE(UpdateTextFile(path, [](LineList& lines) { lines.push_back("new"); }), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path), "old\r\n");
  LineList lines;
  EXPECT_EQ(LoadTextFile(lines, path), FileStatus::kDone);
  EXPECT_EQ(lines, LineList{"old"});
  EXPECT_EQ(ListedNames(folder.path()), std::vector<std::string>{"История.txt"});
}

struct AttributeCase {
  const char* name;
  DWORD set;                // added to what the system gives a new file or folder
  bool folder;
  std::uint32_t expected;   // as the program reads it
  bool present;             // FileIsPresent: a plain file of an admitted attribute value
};

void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.name; }

class WindowsAttributeTable : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(WindowsAttributeTable, AreReadAsWindowsKeepsThem) {
  const AttributeCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder / c.name;
  if (c.folder) {
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(path)));
  } else {
    WriteBytes(path, "x\r\n");
  }
  ASSERT_TRUE(AddAttributes(path, c.set));
  EXPECT_EQ(AttributesOfPath(path), c.expected);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadFolderEntries(folder.path(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, c.name);
  EXPECT_EQ(entries[0].attributes, c.expected);
  EXPECT_EQ(FileIsPresent(path), c.present);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WindowsAttributeTable,
    ::testing::Values(
        AttributeCase{"Программа.ini", 0, false, FileAttribute::kArchive, true},
        AttributeCase{"скрытый.txt", FILE_ATTRIBUTE_HIDDEN, false,
                      FileAttribute::kHidden | FileAttribute::kArchive, true},
        AttributeCase{"оба.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, false,
                      FileAttribute::kReadOnly | FileAttribute::kHidden | FileAttribute::kArchive,
                      true},
        AttributeCase{"Папка.txt", 0, true, FileAttribute::kDirectory, false}));

// --- Cyrillic names ---

// A player's folder and both files named in Cyrillic: saved, loaded, added to and found under
// the names given, which Windows then lists as they are.
TEST(CyrillicNames, GoThroughSaveLoadAppendAndLookup) {
  ScratchFolder scratch;
  const std::string folder = scratch / "Игрок Ёлкин";
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(folder)));
  const std::string settings = folder + "/Программа.ini";
  const std::string journal = HistoryPath(folder);
  ASSERT_EQ(FileNameOfPath(journal), "История.txt");

  ASSERT_EQ(SaveTextFile({"seria=7", "\xD1\xF7\xE5\xF2"}, settings), FileStatus::kDone);  // "Счет" in Windows-1251
  EnsureJournalFile(journal);
  ASSERT_EQ(AppendJournalLine(journal, "first"), FileStatus::kDone);
  ASSERT_EQ(AppendJournalLine(journal, "second"), FileStatus::kDone);
  EXPECT_EQ(ListedNames(folder), (std::vector<std::string>{"История.txt", "Программа.ini"}));

  LineList lines;
  ASSERT_EQ(LoadTextFile(lines, folder + "/ПРОГРАММА.INI"), FileStatus::kDone);
  EXPECT_EQ(lines, (LineList{"seria=7", "\xD1\xF7\xE5\xF2"}));
  ASSERT_EQ(LoadTextFile(lines, journal), FileStatus::kDone);
  EXPECT_EQ(lines, (LineList{"first", "second"}));
  EXPECT_EQ(ReadBytes(settings), "seria=7\r\n\xD1\xF7\xE5\xF2\r\n");

  EXPECT_TRUE(FileIsPresent(folder + "/история.txt"));
  EXPECT_EQ(AttributesOfPath(settings), FileAttribute::kArchive);
  EXPECT_EQ(AttributesOfPath(folder), FileAttribute::kDirectory);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadFolderEntries(folder, entries));
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"История.txt", "Программа.ini"}));
  EXPECT_EQ(CopyTextFile(journal, scratch / "Копия.txt"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(scratch / "Копия.txt"), "first\r\nsecond\r\n");
}

// Paths past MAX_PATH (260 characters), the file's alone and its folder's too: every step goes
// through the long form of the path (\\?\), and a folder the system will not make current is
// searched where it is.
class LongPath : public ::testing::TestWithParam<std::size_t> {};

// Removes a chain of folders past MAX_PATH and the files in the deepest, through the long form
// of their paths, which the scratch folder's own removal cannot reach.
struct LongFolders {
  std::string base;  // the folder they are made in
  std::vector<std::string> folders;
  ~LongFolders() {
    // The store makes a file's folder the current one, and a current folder cannot be removed.
    ::SetCurrentDirectoryW(SystemPath(base).c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
      WIN32_FIND_DATAW found;
      const HANDLE search = ::FindFirstFileW(SystemPath(*folder + "/*").c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        do {
          if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ::DeleteFileW(SystemPath(*folder + "/" + Utf8FromWide(found.cFileName)).c_str());
          }
        } while (::FindNextFileW(search, &found) != 0);
        ::FindClose(search);
      }
      if (::RemoveDirectoryW(SystemPath(*folder).c_str()) == 0) {
        ADD_FAILURE() << "could not remove a folder " << folder->size()
                      << " characters long: error " << ::GetLastError();
      }
    }
  }
};

TEST_P(LongPath, GoesThroughEveryStep) {
  ScratchFolder scratch;
  LongFolders made{scratch.path(), {}};
  std::string folder = scratch.path();
  while (folder.size() < GetParam()) {
    folder += "/" + std::string(std::min<std::size_t>(60, GetParam() - folder.size() + 1), 'd');
    ASSERT_NE(::CreateDirectoryW(SystemPath(folder).c_str(), nullptr), 0) << folder.size();
    made.folders.push_back(folder);
  }
  const std::string settings = folder + "/Программа.ini";
  const std::string journal = HistoryPath(folder);
  ASSERT_GT(journal.size(), 260u);

  ASSERT_EQ(SaveTextFile({"seria=7"}, settings), FileStatus::kDone);
  EnsureJournalFile(journal);
  ASSERT_EQ(AppendJournalLine(journal, "first"), FileStatus::kDone);
  ASSERT_EQ(AppendJournalLine(journal, "second"), FileStatus::kDone);
  EXPECT_TRUE(FileIsPresent(settings));
  LineList lines;
  ASSERT_EQ(LoadTextFile(lines, settings), FileStatus::kDone);
  EXPECT_EQ(lines, LineList{"seria=7"});
  ASSERT_EQ(LoadTextFile(lines, journal), FileStatus::kDone);
  EXPECT_EQ(lines, (LineList{"first", "second"}));
  const std::string copy = folder + "/Копия.txt";
  EXPECT_EQ(CopyTextFile(journal, copy), FileStatus::kDone);
  ASSERT_EQ(LoadTextFile(lines, copy), FileStatus::kDone);
  EXPECT_EQ(lines, (LineList{"first", "second"}));
  EXPECT_EQ(AttributesOfPath(settings), FileAttribute::kArchive);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ReadFolderEntries(folder, entries));
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"История.txt", "Копия.txt", "Программа.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongPath, ::testing::Values(250, 300),
                         [](const auto& info) { return std::to_string(info.param); });

// A name that another program puts under the target just before the move by handle is kept:
// the move never replaces, and the save starts again on the file now there.
int __stdcall MoveAfterAnotherTookTheName(void* file, const wchar_t* to) {
  const HANDLE other = ::CreateFileW(to, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteFile(other, "theirs\r\n", 8, &written, nullptr);
    ::CloseHandle(other);
  }
  return MoveOpenFileTo(file, to);
}

TEST(FreshFileMove, KeepsANameThatAppearedBeforeIt) {
  ScratchFolder folder;
  const std::string journal = folder / "История.txt";
  const FileMove previous = ExchangeFileMove(&MoveAfterAnotherTookTheName);
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  const FileStatus appended = AppendJournalLine(journal, "mine");
  ExchangeFileMove(previous);
  EXPECT_EQ(appended, FileStatus::kDone);
  EXPECT_EQ(ReadBytes(journal), "theirs\r\nmine\r\n");
  EXPECT_EQ(ListedNames(folder.path()), std::vector<std::string>{"История.txt"});
}

}  // namespace
