#include "core/storage/settings_file.h"

#include "core/base/random_generator.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/history_journal.h"
#include "core/storage/key_value_lines.h"
#include "core/storage/text_file_store.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace {

std::string SettingsBytes(const std::string& seria, const std::string& strok,
                          const std::string& timeri, const std::string& trud) {
  return CrLfBytes({Win1251("[Программа: Счетовик]"), "",
                    Win1251("[Настройки пользователя программы]"), "seria=" + seria,
                    "strok=" + strok, "timeri=" + timeri, "trud=" + trud});
}

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string SettingsPath() const { return folder_ / "Программа.ini"; }
  std::string JournalPath() const { return HistoryPath(folder_.path()); }
  ScratchFolder folder_;
};

TEST_F(SettingsFileTest, FirstStartLeavesTheSevenLinesAndAnEmptyJournal) {
  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  EnsureJournalFile(JournalPath());

  EXPECT_EQ(settings.settingsPath(), SettingsPath());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder_.path()))) {
    names.push_back(Utf8Path(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"История.txt", "Программа.ini"}));
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("5", "5", "1500", "3"));
  EXPECT_EQ(ReadBytes(JournalPath()), "");
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{5, 5, 1500, 3}));
}

// --- the rebuild at start-up ---

struct RebuildCase {
  std::string old;                  // the file before the start
  std::vector<std::string> values;  // seria, strok, timeri, trud as written back
};

void PrintTo(const RebuildCase& c, std::ostream* out) { *out << Visible(c.old); }

class RebuildTable : public SettingsFileTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(RebuildTable, WritesTheFixedLayoutWithTheValuesCarriedOverAsText) {
  WriteBytes(SettingsPath(), GetParam().old);
  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  const auto& v = GetParam().values;
  const std::string expected = SettingsBytes(v[0], v[1], v[2], v[3]);
  EXPECT_EQ(ReadBytes(SettingsPath()), expected);
  EXPECT_EQ(CrLfBytes(settings.settingsLines()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    OldFiles, RebuildTable,
    ::testing::Values(
        RebuildCase{"strok=7\r\na line without any key\r\n", {"5", "7", "1500", "3"}},
        RebuildCase{"   strok=7 rows", {"5", "7 rows", "1500", "3"}},
        RebuildCase{"trud=\r\n", {"5", "5", "1500", ""}},
        RebuildCase{"seria=abc\n", {"abc", "5", "1500", "3"}},
        // Junk, other sections, LF and CR line ends, and repeated keys: the last one wins.
        RebuildCase{"[Old]\nseria=3\r\n; comment\rseria=4\nx=1\r\n  xseria=9\n\ntimeri=700\n"
                    "timeri=800 \n[Программа: старая]\r\ntrud=2\r\n",
                    {"9", "5", "800 ", "2"}},
        RebuildCase{"", {"5", "5", "1500", "3"}}));

// --- the start-up values ---

struct StartValueCase {
  const char* line;
  GameParameters expected;
};

void PrintTo(const StartValueCase& c, std::ostream* out) { *out << c.line; }

class StartValueTable : public SettingsFileTest,
                        public ::testing::WithParamInterface<StartValueCase> {};

TEST_P(StartValueTable, ReachTheGameOnlyWhenTheGameCanPlayThem) {
  WriteBytes(SettingsPath(), std::string(GetParam().line) + "\r\n");
  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  const GameParameters p = settings.ReadGameParameters();
  const GameParameters& e = GetParam().expected;
  EXPECT_EQ(p.seria, e.seria);
  EXPECT_EQ(p.strok, e.strok);
  EXPECT_EQ(p.timeri, e.timeri);
  EXPECT_EQ(p.trud, e.trud);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StartValueTable,
    ::testing::Values(
        StartValueCase{"seria=7", {7, 5, 1500, 3}}, StartValueCase{"seria=0", {1, 5, 1500, 3}},
        StartValueCase{"seria=", {1, 5, 1500, 3}}, StartValueCase{"seria=256", {1, 5, 1500, 3}},
        StartValueCase{"seria=257", {1, 5, 1500, 3}}, StartValueCase{"seria=21", {20, 5, 1500, 3}},
        StartValueCase{"seria=-5", {20, 5, 1500, 3}},
        StartValueCase{"seria=-x", {5, 5, 1500, 3}},  // rejected by the parser: the default
        StartValueCase{"strok=0", {5, 1, 1500, 3}}, StartValueCase{"strok=11", {5, 10, 1500, 3}},
        StartValueCase{"strok=7 rows", {5, 7, 1500, 3}},
        StartValueCase{"strok=--", {5, 5, 1500, 3}}, StartValueCase{"timeri=5", {5, 5, 5, 3}},
        StartValueCase{"timeri=20000", {5, 5, 20000, 3}}, StartValueCase{"timeri=0", {5, 5, 10, 3}},
        StartValueCase{"timeri=-100", {5, 5, 10, 3}},
        StartValueCase{"timeri=4294967295", {5, 5, 10, 3}},
        StartValueCase{"timeri=99999999999999999999", {5, 5, 1500, 3}},
        StartValueCase{"trud=1", {5, 5, 1500, 1}}, StartValueCase{"trud=0", {5, 5, 1500, 2}},
        StartValueCase{"trud=256", {5, 5, 1500, 2}},
        StartValueCase{"trud=200", {5, 5, 1500, 200}}));

// A settings file that is there but cannot be read keeps the player's values.
TEST_F(SettingsFileTest, FileHeldByAnotherProcessIsNotWrittenOver) {
  const std::string stored = "seria=9\r\n";
  WriteBytes(SettingsPath(), stored);
  ChildProcess holder({"hold", SettingsPath(), "exclusive"});
  ASSERT_EQ(holder.ReadByte(), 'r');
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);

  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  EXPECT_EQ(pauses.remaining(), 0u);
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{5, 5, 1500, 3}));
  // Read once the holder is gone: on Windows nobody reads a file that a save holds.
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(ReadBytes(SettingsPath()), stored);
}

// Without its owner's write permission the file is read-only for everybody, root included: the
// values are read, and the file stays as the player left it.
TEST_F(SettingsFileTest, ReadOnlyFileIsReadAndNeverRewritten) {
  const std::string stored = "seria=9\n";
  WriteBytes(SettingsPath(), stored);
  ASSERT_TRUE(SetFileMode(SettingsPath(), 0444));
  ScriptedGenerator pauses(std::vector<int>(2 * 300, 0));
  ProgramGeneratorOverride use(pauses);
  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  EXPECT_EQ(ReadBytes(SettingsPath()), stored);
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{9, 5, 1500, 3}));
  settings.ApplyParameters("7", "3", "2000", 4);
  EXPECT_EQ(ReadBytes(SettingsPath()), stored);
  EXPECT_EQ(pauses.consumed(), 0u)
      << "a read-only file refuses every attempt alike: neither the rebuild nor the apply waits";
}

// A settings file too long to be read (sparse: costs nothing) is never written over: neither by
// the rebuild nor by "Применить"; the game starts with the defaults and goes on.
TEST_F(SettingsFileTest, FileTooLongToBeReadIsNeverWrittenOver) {
  WriteBytes(SettingsPath(), "seria=9\r\n");
  const std::uintmax_t size = std::uintmax_t{100} << 30;
  ASSERT_TRUE(ResizeFile(SettingsPath(), size));
  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{5, 5, 1500, 3}));
  EXPECT_EQ(settings.ApplyParameters("7", "3", "2000", 4).parameters,
            (GameParameters{7, 3, 2000, 4}));
  EXPECT_EQ(std::filesystem::file_size(FsPath(SettingsPath())), size);
}

// The four values as the game reads them from the file as it stands.
std::vector<std::string> StoredValues(const std::string& path) {
  LineList lines;
  if (LoadTextFile(lines, path) != FileStatus::kDone) return {"<unreadable>"};
  return {ReadSetting(lines, "seria=", "5"), ReadSetting(lines, "strok=", "5"),
          ReadSetting(lines, "timeri=", "1500"), ReadSetting(lines, "trud=", "3")};
}

struct StoppedSaveCase {
  const char* what;
  std::string old;
};

void PrintTo(const StoppedSaveCase& c, std::ostream* out) { *out << c.what; }

class StoppedSave : public SettingsFileTest,
                    public ::testing::WithParamInterface<StoppedSaveCase> {};

// The settings file saved with new values in place (it has a second name), stopped after each
// change in turn as a kill at that moment would stop it: at every moment the file gives the old
// values or the new ones, never some of each.
TEST_P(StoppedSave, GivesTheOldValuesOrTheNewAtEveryMoment) {
  const std::string& old = GetParam().old;
  const std::string other = folder_ / "second name.ini";
  WriteBytes(SettingsPath(), old);
  ASSERT_TRUE(MakeHardLink(SettingsPath(), other));
  const std::vector<std::string> oldValues = StoredValues(SettingsPath());
  const std::vector<std::string> newValues = {"7", "8", "900", "6"};
  ASSERT_NE(oldValues, newValues);
  const std::string newBytes = SettingsBytes("7", "8", "900", "6");
  LineList newLines;
  for (std::size_t start = 0; start < newBytes.size();) {
    const std::size_t end = newBytes.find("\r\n", start);
    newLines.push_back(newBytes.substr(start, end - start));
    start = end + 2;
  }

  std::size_t calls = 0;
  {
    FileChangeCalls counted;
    ASSERT_EQ(SaveTextFile(newLines, SettingsPath()), FileStatus::kDone);
    calls = counted.made().size();
  }
  ASSERT_EQ(ReadBytes(other), newBytes) << "saved in place, under both names";
  for (std::size_t stop = 1; stop <= calls; ++stop) {
    WriteBytes(SettingsPath(), old);
    {
      FileChangeCalls stopped({0, static_cast<int>(stop)});
      EXPECT_NE(SaveTextFile(newLines, SettingsPath()), FileStatus::kDone);
    }
    const std::vector<std::string> now = StoredValues(SettingsPath());
    EXPECT_TRUE(now == oldValues || now == newValues)
        << "stopped before call " << stop << " of " << calls << ": seria=" << now[0]
        << " strok=" << now[1] << " timeri=" << now[2] << " trud=" << now[3];
  }
}

std::string Notes(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += "; a note of the player's, " + std::to_string(i) + "\r\n";
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    OldFiles, StoppedSave,
    ::testing::Values(
        StoppedSaveCase{"keys between many notes",
                        "seria=3\r\nstrok=4\r\n" + Notes(4000) + "timeri=700\r\ntrud=5\r\n"},
        StoppedSaveCase{"notes, then the keys",
                        Notes(30) + "seria=3\nstrok=4\ntimeri=700\ntrud=5\n"},
        StoppedSaveCase{"the keys alone", "seria=3\r\nstrok=4\r\ntimeri=700\r\ntrud=5\r\n"}));

// The player's settings file in a folder the player cannot write, saved in place with new
// The player's game runs as another user in a folder that user may not write: POSIX users and
// modes.
#ifndef _WIN32
// values by the player's game, killed the moment the file's first line changes or at a random
// moment: the file gives the old values or the new ones.
TEST_F(SettingsFileTest, SaveInPlaceKilledMidwayGivesTheOldValuesOrTheNew) {
  const std::string folder = folder_ / "roots";
  const std::string path = folder + "/Программа.ini";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string old = "seria=3\r\nstrok=4\r\n" + Notes(150000) + "timeri=700\r\ntrud=5\r\n";
  const std::vector<std::string> oldValues = {"3", "4", "700", "5"};
  const std::vector<std::string> newValues = {"7", "8", "900", "6"};
  std::vector<std::string> save = {"save-lines", path};
  for (const char* line :
       {"[title]", "", "[section]", "seria=7", "strok=8", "timeri=900", "trud=6"})
    save.push_back(line);
  std::mt19937 moments(20250116);
  for (int run = 0; run < 6; ++run) {
    WriteBytes(path, old);
    if (RunningAsRoot()) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ChildProcess player(save, /*asNobody=*/true);
    if (run % 2 == 0) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      char head[9];
      while (!player.Ended() && ::pread(fd, head, 9, 0) == 9 &&
             std::string(head, 9) == "seria=3\r\n") {
      }
      ::close(fd);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(moments() % 200000));
    }
    player.Kill();
    const int status = player.Wait();
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL)
        << "the player's game ended with " << status;
    const std::vector<std::string> now = StoredValues(path);
    EXPECT_TRUE(now == oldValues || now == newValues)
        << "run " << run << ": seria=" << now[0] << " strok=" << now[1] << " timeri=" << now[2]
        << " trud=" << now[3];
  }
}
#endif  // !_WIN32

// The program folder's settings file, held by another program when start-up copied the files to
// the data folder: the rebuild tries the copy once more; still held, the defaults serve and
// nothing is made, so that the next start copies the stored values. Once free, it is copied.
TEST_F(SettingsFileTest, ASettingsFileHeldAtStartIsNeitherReplacedByDefaultsNorLost) {
  ScratchFolder program;
  const std::string stored = program / "Программа.ini";
  WriteBytes(stored, SettingsBytes("9", "8", "700", "5"));
  {
    ChildProcess holder({"hold", stored, "exclusive"});
    ASSERT_EQ(holder.ReadByte(), 'r');
    SettingsFile settings(folder_.path(), stored);
    settings.RebuildSettingsFile();
    EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{5, 5, 1500, 3})) << "the defaults";
    EXPECT_FALSE(std::filesystem::exists(FsPath(SettingsPath())));
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
  }
  SettingsFile settings(folder_.path(), stored);
  settings.RebuildSettingsFile();
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{9, 8, 700, 5}));
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("9", "8", "700", "5"));
}

// A stored value is only ever replaced by one the player set. Settings held by another program
// through the whole start leave the game on the defaults, the file as it is; a save while they
// are still held writes nothing; once they can be read, a save of one changed value keeps the
// other three as the file holds them, and the game plays them.
TEST_F(SettingsFileTest, ValuesNeverReadAreNeverWrittenOver) {
  WriteBytes(SettingsPath(), SettingsBytes("12", "7", "700", "6"));
  ScriptedGenerator pauses(std::vector<int>(600, 0));
  ProgramGeneratorOverride use(pauses);
  SettingsFile settings(folder_.path());
  const GameParameters defaults{5, 5, 1500, 3};
  {
    ChildProcess holder({"hold", SettingsPath(), "exclusive"});
    ASSERT_EQ(holder.ReadByte(), 'r');
    settings.RebuildSettingsFile();
    EXPECT_FALSE(settings.storedValuesKnown());
    EXPECT_EQ(settings.ReadGameParameters(), defaults);
    EXPECT_FALSE(settings.RetryStoredValues()) << "still held";
    // The dialog showed the defaults; the player changed only the delay.
    const AppliedParameters held = settings.ApplyParameters("5", "5", "2000", 3, defaults);
    EXPECT_EQ(held.saved, FileStatus::kHeld);
    EXPECT_EQ(held.parameters, (GameParameters{5, 5, 2000, 3})) << "in force until the end";
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
  }
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("12", "7", "700", "6"));
  EXPECT_TRUE(settings.RetryStoredValues());
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{12, 7, 2000, 6}))
      << "the stored values, but for the delay the player set";
  const AppliedParameters saved =
      settings.ApplyParameters("12", "7", "2500", 6, settings.ReadGameParameters());
  EXPECT_EQ(saved.saved, FileStatus::kDone);
  EXPECT_EQ(saved.parameters, (GameParameters{12, 7, 2500, 6}));
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("12", "7", "2500", "6"));
}

// Two copies of the program on one settings file: what the other copy saved meanwhile stays,
// unless this player changed that very value; the game then plays the other copy's value.
TEST_F(SettingsFileTest, ASaveKeepsWhatAnotherCopySavedMeanwhile) {
  SettingsFile mine(folder_.path()), theirs(folder_.path());
  mine.RebuildSettingsFile();
  theirs.RebuildSettingsFile();
  const GameParameters shown = mine.ReadGameParameters();
  ASSERT_EQ(theirs.ApplyParameters("9", "5", "1500", 3).saved, FileStatus::kDone);
  const AppliedParameters applied = mine.ApplyParameters("5", "5", "1500", 8, shown);
  EXPECT_EQ(applied.saved, FileStatus::kDone);
  EXPECT_EQ(applied.parameters, (GameParameters{9, 5, 1500, 8}));
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("9", "5", "1500", "8"));
  EXPECT_EQ(mine.ReadGameParameters(), applied.parameters) << "the lines hold what was written";
  // A value both changed: the last save's.
  ASSERT_EQ(theirs.ApplyParameters("9", "5", "1500", 4).saved, FileStatus::kDone);
  EXPECT_EQ(mine.ApplyParameters("9", "5", "1500", 6, applied.parameters).parameters.trud, 6);
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("9", "5", "1500", "6"));
}

// Held at start-up, the stored values are not lost to a save from the parameters dialog either:
// a save while the copy still cannot be made makes no file (it fails, and the values hold until
// the program ends), so that the next start copies them; once the copy can be made, the dialog
// is given the stored values, and a save changes only what the player changed.
TEST_F(SettingsFileTest, ASaveDoesNotDefeatACopyStillDue) {
  ScratchFolder program;
  const std::string stored = program / "Программа.ini";
  WriteBytes(stored, SettingsBytes("9", "8", "700", "5"));
  SettingsFile settings(folder_.path(), stored);
  {
    ChildProcess holder({"hold", stored, "exclusive"});
    ASSERT_EQ(holder.ReadByte(), 'r');
    settings.RebuildSettingsFile();
    EXPECT_FALSE(settings.RetryStoredValues()) << "still held";
    EXPECT_FALSE(settings.storedValuesKnown());
    // Only the difficulty moved, from the defaults the dialog showed.
    const AppliedParameters applied = settings.ApplyParameters("5", "5", "1500", 7);
    EXPECT_EQ(applied.parameters, (GameParameters{5, 5, 1500, 7}));
    EXPECT_EQ(applied.saved, FileStatus::kHeld);
    EXPECT_FALSE(std::filesystem::exists(FsPath(SettingsPath())))
        << "a file made now would hold the defaults, and the next start would never copy";
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
  }
  EXPECT_TRUE(settings.RetryStoredValues());
  // The stored values, but for the difficulty the player set and was told was not saved: it
  // holds until the program ends.
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{9, 8, 700, 7}));
  EXPECT_FALSE(settings.RetryStoredValues()) << "made once";
  EXPECT_EQ(settings.ApplyParameters("9", "8", "700", 7).saved, FileStatus::kDone);
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("9", "8", "700", "7"));
  EXPECT_EQ(ReadBytes(stored), SettingsBytes("9", "8", "700", "5")) << "only read";
}

// Planted links and the system's renameat2: POSIX only.
#ifndef _WIN32
// Another user swaps the file's name for a link of theirs right after the save has walked the
// links under the name and before it opens what it reached, as a racing process could: the save
// writes the file it walked to or nothing, never the file the link points to.
struct SwappedNameCase {
  const char* what;
  const char* name;  // the file the step writes
  std::function<void(const std::string& folder)> step;
};

void PrintTo(const SwappedNameCase& c, std::ostream* out) { *out << c.what; }

class SwappedName : public SettingsFileTest, public ::testing::WithParamInterface<SwappedNameCase> {
 protected:
  // The name the racing user swaps with the file's, once, at the first walk that reaches it.
  static inline std::string swapFile_, swapLink_;
  static inline int swaps_ = 0;
  static void Swap(const std::string& reached) {
    if (swaps_ > 0 || reached != swapFile_) return;
    if (::renameat2(AT_FDCWD, swapFile_.c_str(), AT_FDCWD, swapLink_.c_str(), RENAME_EXCHANGE) ==
        0) {
      ++swaps_;
    }
  }
};

TEST_P(SwappedName, NeverWritesWhereTheLinkPoints) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can give a link to another user";
  const SwappedNameCase& c = GetParam();
  const std::string notes = folder_ / "notes.txt";
  const std::string notesBytes = "the player's notes\n";
  WriteBytes(notes, notesBytes);
  WriteBytes(SettingsPath(), SettingsBytes("4", "6", "1500", "3"));
  WriteBytes(JournalPath(), Win1251("Маша :> 01.01.2024 10:00:00\r\n"));
  // Another user's link in the folder that all may write (the scratch folder, 0777, root's).
  const std::string planted = folder_ / "planted";
  ASSERT_EQ(::symlink(notes.c_str(), planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), 1234, 1234), 0);
  swapFile_ = folder_ / c.name;
  swapLink_ = planted;
  swaps_ = 0;
  const AfterLinkWalk previous = ExchangeAfterLinkWalk(&SwappedName::Swap);
  c.step(folder_.path());
  ExchangeAfterLinkWalk(previous);
  ASSERT_EQ(swaps_, 1) << "the name was swapped between the walk and the open";
  EXPECT_EQ(ReadBytes(notes), notesBytes) << "the file the link points to is untouched";
  struct stat status;
  ASSERT_EQ(::lstat(swapFile_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the planted link stays under the name";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SwappedName,
    ::testing::Values(SwappedNameCase{"the settings rebuilt at start-up", "Программа.ini",
                                      [](const std::string& folder) {
                                        SettingsFile settings(folder);
                                        settings.RebuildSettingsFile();
                                      }},
                      SwappedNameCase{"the parameters saved", "Программа.ini",
                                      [](const std::string& folder) {
                                        SettingsFile settings(folder);
                                        settings.ApplyParameters("7", "3", "2000", 4);
                                      }},
                      SwappedNameCase{"a journal line appended", "История.txt",
                                      [](const std::string& folder) {
                                        AppendJournalLine(HistoryPath(folder), "a new line");
                                      }}));
#endif  // !_WIN32

// A runaway file of millions of short lines: the values come from the last line of each key.
TEST_F(SettingsFileTest, RebuildOfManyShortLinesTakesEachKeysLastLine) {
  std::string old;
  for (int i = 0; i < 200000; ++i)
    old += i % 1000 == 0 ? "seria=" + std::to_string(i % 7) + "\r" : "a\r";
  old += "strok=8\ntrud=4 timeri=77\ra\r";
  WriteBytes(SettingsPath(), old);
  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("4", "8", "77", "4 timeri=77"));
}

TEST_F(SettingsFileTest, SomethingElseUnderTheNameIsLeftAlone) {
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(SettingsPath())));
  ScriptedGenerator noDraws({});
  ProgramGeneratorOverride use(noDraws);
  SettingsFile settings(folder_.path());
  settings.RebuildSettingsFile();
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(SettingsPath())));
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{5, 5, 1500, 3}));
}

// Files without a home (an empty folder): the defaults serve, and nothing is read or written
// anywhere, neither in the root folder nor in the current one.
TEST(NoFilesHome, TheDefaultsServeAndNothingIsWritten) {
  const std::vector<std::string> rootNames = {"/Программа.ini", "/История.txt"};
  for (const std::string& name : rootNames)
    ASSERT_FALSE(std::filesystem::exists(FsPath(name))) << name;
  ScratchFolder current;
  std::filesystem::current_path(FsPath(current.path()));
  SettingsFile settings("");
  settings.RebuildSettingsFile();
  EXPECT_EQ(settings.ReadGameParameters(), (GameParameters{5, 5, 1500, 3}));
  EXPECT_EQ(HistoryPath(""), "");
  EnsureJournalFile(HistoryPath(""));
  EXPECT_NE(AppendJournalLine(HistoryPath(""), "line"), FileStatus::kDone);
  EXPECT_NE(SaveTextFile({"line"}, ""), FileStatus::kDone);
  EXPECT_NE(CopyTextFile(current / "nothing", ""), FileStatus::kDone);
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(current.path())));
  for (const std::string& name : rootNames) {
    EXPECT_FALSE(std::filesystem::exists(FsPath(name))) << name;
    std::filesystem::remove(FsPath(name));
  }
}

// --- "Применить" ---

class ApplyTest : public SettingsFileTest {
 protected:
  void SetUp() override {
    WriteBytes(SettingsPath(), "seria=4\r\nstrok=6\r\n");
    settings_.RebuildSettingsFile();
    EnsureJournalFile(JournalPath());
    WriteBytes(JournalPath(), Win1251("Маша :> 01.01.2024 10:00:00\r\n"));
  }
  SettingsFile settings_{folder_.path()};
};

struct ApplyCase {
  const char* seria;
  const char* strok;
  const char* timeri;
  int trackBar;
  GameParameters expected;
};

void PrintTo(const ApplyCase& c, std::ostream* out) {
  *out << "[" << c.seria << "][" << c.strok << "][" << c.timeri << "][" << c.trackBar << "]";
}

class ApplyTable : public ApplyTest, public ::testing::WithParamInterface<ApplyCase> {};

// The journal line is the caller's to write; the apply step leaves the journal alone.
TEST_P(ApplyTable, LimitsAndWritesTheFile) {
  const ApplyCase& c = GetParam();
  const std::string journalBefore = ReadBytes(JournalPath());
  const GameParameters p =
      settings_.ApplyParameters(c.seria, c.strok, c.timeri, c.trackBar).parameters;
  EXPECT_EQ(p, c.expected);
  const std::string expectedFile = SettingsBytes(std::to_string(p.seria), std::to_string(p.strok),
                                                 std::to_string(p.timeri), std::to_string(p.trud));
  EXPECT_EQ(ReadBytes(SettingsPath()), expectedFile);
  EXPECT_EQ(CrLfBytes(settings_.settingsLines()), expectedFile);
  EXPECT_EQ(ReadBytes(JournalPath()), journalBefore);
}

INSTANTIATE_TEST_SUITE_P(Entries, ApplyTable,
                         ::testing::Values(ApplyCase{"7", "3", "2000", 4, {7, 3, 2000, 4}},
                                           ApplyCase{"0", "5", "1500", 3, {1, 5, 1500, 3}},
                                           ApplyCase{"", "5", "1500", 3, {1, 5, 1500, 3}},
                                           ApplyCase{"256", "5", "1500", 3, {1, 5, 1500, 3}},
                                           ApplyCase{"25", "5", "1500", 3, {20, 5, 1500, 3}},
                                           ApplyCase{"-5", "5", "1500", 3, {20, 5, 1500, 3}},
                                           ApplyCase{"5", "11", "1500", 3, {5, 10, 1500, 3}},
                                           ApplyCase{"5", "-1", "1500", 3, {5, 10, 1500, 3}},
                                           ApplyCase{"5", "0", "5", 3, {5, 1, 10, 3}},
                                           ApplyCase{"5", "5", "-100", 3, {5, 5, 10, 3}},
                                           ApplyCase{"5", "5", "20000", 10, {5, 5, 10000, 10}},
                                           ApplyCase{"1 2", "x5", "1.500", 2, {12, 5, 1500, 2}},
                                           ApplyCase{"5", "5", "1500", 0, {5, 5, 1500, 2}},
                                           ApplyCase{"5", "5", "1500", 99, {5, 5, 1500, 10}}));

TEST_F(ApplyTest, TwiceWritesTwice) {
  settings_.ApplyParameters("7", "3", "2000", 4);
  settings_.ApplyParameters("8", "3", "2000", 4);
  EXPECT_EQ(ReadBytes(SettingsPath()), SettingsBytes("8", "3", "2000", "4"));
}

class ApplyRejected : public ApplyTest, public ::testing::WithParamInterface<int> {};

TEST_P(ApplyRejected, ChangesNothingWhenAnyFieldIsRejected) {
  std::vector<std::string> fields = {"7", "3", "2000"};
  fields[static_cast<std::size_t>(GetParam())] = "-x";
  const std::string fileBefore = ReadBytes(SettingsPath());
  const std::string journalBefore = ReadBytes(JournalPath());
  const LineList linesBefore = settings_.settingsLines();
  EXPECT_THROW(settings_.ApplyParameters(fields[0], fields[1], fields[2], 4), ConvertError);
  EXPECT_EQ(ReadBytes(SettingsPath()), fileBefore);
  EXPECT_EQ(ReadBytes(JournalPath()), journalBefore);
  EXPECT_EQ(settings_.settingsLines(), linesBefore);
}

INSTANTIATE_TEST_SUITE_P(Fields, ApplyRejected, ::testing::Values(0, 1, 2));

}  // namespace
