#include "core/storage/history_journal.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/storage/text_file_store.h"
#include "platform/system/shared_files.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace {

class JournalTest : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  std::string path_ = HistoryPath(folder_.path());
};

TEST_F(JournalTest, EnsureCreatesAnEmptyJournalAndNeverTouchesOne) {
  EXPECT_EQ(path_, folder_.path() + "/История.txt");
  EnsureJournalFile(path_);
  EXPECT_TRUE(FileIsPresent(path_));
  EXPECT_EQ(ReadBytes(path_), "");
  WriteBytes(path_, "kept\n");
  EnsureJournalFile(path_);
  EXPECT_EQ(ReadBytes(path_), "kept\n");
}

TEST_F(JournalTest, AppendCreatesAMissingJournal) {
  EXPECT_EQ(AppendJournalLine(path_, "first"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), "first\r\n");
}

struct AppendCase {
  std::string before;
  std::string after;  // once "four" is appended
};

void PrintTo(const AppendCase& c, std::ostream* out) { *out << Visible(c.before); }

class JournalAppendTable : public JournalTest, public ::testing::WithParamInterface<AppendCase> {};

// A journal in the written form only gets the new line; any other is rewritten line by line.
TEST_P(JournalAppendTable, EndsWithEveryLineInTheWrittenForm) {
  WriteBytes(path_, GetParam().before);
  EXPECT_EQ(AppendJournalLine(path_, "four"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, JournalAppendTable,
    ::testing::Values(AppendCase{"", "four\r\n"}, AppendCase{"a\r\n", "a\r\nfour\r\n"},
                      AppendCase{"\r\n\r\n", "\r\n\r\nfour\r\n"},
                      // Hand-written: LF and CR ends, no final break.
                      AppendCase{"one\ntwo\rthree", "one\r\ntwo\r\nthree\r\nfour\r\n"},
                      AppendCase{"a", "a\r\nfour\r\n"}, AppendCase{"a\r\n\n", "a\r\n\r\nfour\r\n"},
                      AppendCase{"a\r\r\n", "a\r\n\r\nfour\r\n"},
                      AppendCase{"a\rb\r\n", "a\r\nb\r\nfour\r\n"},
                      AppendCase{"a\n\r\n", "a\r\n\r\nfour\r\n"},
                      AppendCase{"\na\r\n", "\r\na\r\nfour\r\n"},
                      AppendCase{std::string("a\0b\r\n", 5), "a b\r\nfour\r\n"}));

TEST_F(JournalTest, LineBreaksInsideALineCannotForgeLines) {
  EXPECT_EQ(AppendJournalLine(path_, ArrivalLine("Eve\r\n   Fake", "stamp")), FileStatus::kDone);
  LineList lines;
  ASSERT_EQ(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_EQ(lines, LineList{"Eve     Fake :> stamp"});
}

// A journal held by another process for the whole of the attempts keeps its lines.
TEST_F(JournalTest, JournalHeldByAnotherProcessIsNotWrittenOver) {
  WriteBytes(path_, "old\r\n");
  ChildProcess holder({"hold", path_, "shared"});
  ASSERT_EQ(holder.ReadByte(), 'r');
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  EnsureJournalFile(path_);
  EXPECT_NE(AppendJournalLine(path_, "lost"), FileStatus::kDone);
  EXPECT_EQ(pauses.remaining(), 0u);
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
}

// A journal its owner may write but not read, and a child run as another user: POSIX modes and users.
#ifndef _WIN32
// Its owner may write it but not read it: an append that cannot read the journal would have to
// replace its lines by the new one, so it writes nothing.
TEST_F(JournalTest, JournalThatCannotBeReadKeepsItsLines) {
  WriteBytes(path_, "old\n");
  if (RunningAsRoot()) {
    ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(path_.c_str(), 0200), 0);
  ChildProcess child({"append-one", path_, "lost"}, /*asNobody=*/true);
  EXPECT_EQ(child.Wait(), 1);
  ::chmod(path_.c_str(), 0600);
  EXPECT_EQ(ReadBytes(path_), "old\n");
}
#endif  // !_WIN32

// Reads fail through the pread hook of the POSIX files.
#ifndef _WIN32
// Reads of held files that fail from the given one on, as a disk that stops answering.
class FailingReads {
 public:
  explicit FailingReads(int succeeding) {
    succeeding_ = succeeding;
    previous_ = ExchangePositionedRead(&Read);
  }
  ~FailingReads() { ExchangePositionedRead(previous_); }
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;

 private:
  static ssize_t Read(int fd, void* buffer, std::size_t size, off_t offset) {
    if (succeeding_-- > 0) return ::pread(fd, buffer, size, offset);
    errno = EIO;
    return -1;
  }
  static inline int succeeding_ = 0;
  PositionedRead previous_;
};

struct ReadFailureCase {
  const char* what;
  std::string journal;
  int succeedingReads;
};

void PrintTo(const ReadFailureCase& c, std::ostream* out) {
  *out << c.what << ", reads before the failure: " << c.succeedingReads;
}

class JournalReadFailure : public JournalTest,
                           public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(JournalReadFailure, AppendNeverReplacesWhatCouldNotBeRead) {
  WriteBytes(path_, GetParam().journal);
  {
    FailingReads failing(GetParam().succeedingReads);
    EXPECT_NE(AppendJournalLine(path_, "new"), FileStatus::kDone);
  }
  EXPECT_EQ(ReadBytes(path_), GetParam().journal);
  EXPECT_EQ(AppendJournalLine(path_, "new"), FileStatus::kDone) << "the disk answers again";
}

std::string LongLfJournal() {
  std::string bytes;
  while (bytes.size() < 3 * 61440) bytes += "a line ended by LF alone\n";
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Journals, JournalReadFailure,
    ::testing::Values(ReadFailureCase{"written form", "one\r\ntwo\r\n", 0},
                      ReadFailureCase{"written form", "one\r\ntwo\r\n", 1},
                      ReadFailureCase{"LF ends", "one\ntwo\n", 0},
                      ReadFailureCase{"LF ends", "one\ntwo\n", 1},
                      ReadFailureCase{"LF ends", "one\ntwo\n", 2},
                      ReadFailureCase{"LF ends over blocks", LongLfJournal(), 1},
                      ReadFailureCase{"LF ends over blocks", LongLfJournal(), 3}));
#endif  // !_WIN32

// A journal whose lines get CR LF ends at the next arrival, rewritten in place (it has a second
// name, so a new file under one name would leave the other behind), stopped after each change in
// turn as a kill at that moment would stop it: every old line is still there at every moment, in
// its old form or its new one; a line may show twice, never not at all.
struct StoppedAppendCase {
  const char* what;
  std::string journal;
};

void PrintTo(const StoppedAppendCase& c, std::ostream* out) { *out << c.what; }

class StoppedAppend : public JournalTest,
                      public ::testing::WithParamInterface<StoppedAppendCase> {};

TEST_P(StoppedAppend, KeepsEveryOldLineAtEveryMoment) {
  const std::string& old = GetParam().journal;
  LineList oldLines;
  WriteBytes(path_, old);
  ASSERT_EQ(LoadTextFile(oldLines, path_), FileStatus::kDone);
  const std::string other = folder_ / "second name.txt";
  std::error_code linked;
  std::filesystem::create_hard_link(FsPath(path_), FsPath(other), linked);
  ASSERT_FALSE(linked) << linked.message();

  std::size_t calls = 0;
  {
    FileChangeCalls counted;
    ASSERT_EQ(AppendJournalLine(path_, "new"), FileStatus::kDone);
    calls = counted.made().size();
  }
  LineList expected = oldLines;
  expected.push_back("new");
  ASSERT_EQ(ReadBytes(other), CrLfBytes(expected)) << "rewritten in place, under both names";

  for (std::size_t stop = 1; stop <= calls; ++stop) {
    WriteBytes(path_, old);
    {
      FileChangeCalls stopped({0, static_cast<int>(stop)});
      EXPECT_NE(AppendJournalLine(path_, "new"), FileStatus::kDone);
    }
    LineList now;
    ASSERT_EQ(LoadTextFile(now, path_), FileStatus::kDone);
    const std::multiset<std::string> present(now.begin(), now.end());
    std::size_t missing = 0;
    for (const std::string& line : oldLines) missing += present.count(line) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << "old lines gone when stopped before call " << stop << " of "
                           << calls;
  }
}

std::string LfLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "an old line " + std::to_string(i) + "\n";
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Journals, StoppedAppend,
    ::testing::Values(StoppedAppendCase{"LF ends over blocks", LfLines(12000)},
                      StoppedAppendCase{"CR LF, then LF ends", CrLfBytes({"a", "b"}) + LfLines(9000)},
                      StoppedAppendCase{"lone CRs, no final break",
                                        "one\rtwo\r" + LfLines(6000) + "last"}));

// The same rewrite in place stopped after each change in turn, for an append that rewrites the
// journal and for saves that shrink or grow a file: besides every old line, no line shows that
// was never written. A rest of an old line after the new ones written so far would read as a line
// ("ayer1326 :> 01.02.2024 10:00:00" of "player1326 :> ..."): every non-empty line is an old
// line or a new one at every moment.
struct NoForeignLineCase {
  const char* what;
  std::string old;
  LineList saved;  // empty: a journal line is appended instead
};

void PrintTo(const NoForeignLineCase& c, std::ostream* out) { *out << c.what; }

class NoForeignLine : public JournalTest,
                      public ::testing::WithParamInterface<NoForeignLineCase> {
 protected:
  bool Step() {
    return (GetParam().saved.empty() ? AppendJournalLine(path_, "Маша :> 02.02.2024 11:00:00")
                                     : SaveTextFile(GetParam().saved, path_)) == FileStatus::kDone;
  }
};

TEST_P(NoForeignLine, EveryLineIsAnOldOrANewOneAtEveryMoment) {
  const NoForeignLineCase& c = GetParam();
  LineList oldLines;
  WriteBytes(path_, c.old);
  ASSERT_EQ(LoadTextFile(oldLines, path_), FileStatus::kDone);
  // A second name keeps the file from being replaced by a new one: it is rewritten in place.
  ASSERT_TRUE(MakeHardLink(path_, folder_ / "second name.txt"));
  std::size_t calls = 0;
  {
    FileChangeCalls counted;
    ASSERT_TRUE(Step());
    calls = counted.made().size();
  }
  LineList newLines;
  ASSERT_EQ(LoadTextFile(newLines, path_), FileStatus::kDone);
  const std::set<std::string> known = [&] {
    std::set<std::string> lines(oldLines.begin(), oldLines.end());
    lines.insert(newLines.begin(), newLines.end());
    return lines;
  }();
  ASSERT_GT(calls, 2u);
  for (std::size_t stop = 1; stop <= calls; ++stop) {
    WriteBytes(path_, c.old);
    {
      FileChangeCalls stopped({0, static_cast<int>(stop)});
      EXPECT_FALSE(Step());
    }
    LineList now;
    ASSERT_EQ(LoadTextFile(now, path_), FileStatus::kDone);
    for (const std::string& line : now) {
      if (line.empty() || known.count(line) > 0) continue;
      ADD_FAILURE() << "stopped before call " << stop << " of " << calls
                    << ": a line never written: " << Visible(line.substr(0, 60));
      break;
    }
  }
}

std::string JournalLines(int count, const char* end) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += "player" + std::to_string(i) + " :> 01.02.2024 10:00:00" + end;
  }
  return bytes;
}

LineList JournalList(const char* name, int count) {
  LineList lines;
  for (int i = 0; i < count; ++i) lines.push_back(name + std::to_string(i) + " 12 5");
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Journals, NoForeignLine,
    ::testing::Values(
        NoForeignLineCase{"LF only, over 60 KB", JournalLines(3000, "\n"), {}},
        NoForeignLineCase{"CR only", JournalLines(3000, "\r"), {}},
        NoForeignLineCase{"with NUL", std::string("a\0b\r\n", 5) + JournalLines(3000, "\n"), {}},
        NoForeignLineCase{"shrinking", JournalLines(4000, "\r\n"), JournalList("p", 3000)},
        NoForeignLineCase{"growing", JournalLines(300, "\r\n"),
                          JournalList("a player with a longer name ", 3000)}));

// The player's game runs as another user in a folder that user may not write: POSIX users and modes.
#ifndef _WIN32
// The player's LF journal in a folder the player cannot write, so that the arrival rewrites it
// in place with CR LF ends; the player's game killed the moment its first line shows the new
// end, or at a random moment: every old line is still there.
TEST_F(JournalTest, AppendInPlaceKilledMidwayKeepsEveryOldLine) {
  const std::string folder = folder_ / "roots";
  const std::string path = HistoryPath(folder);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string old = LfLines(400000);
  const std::string firstLine = "an old line 0\r\n";
  std::mt19937 moments(20250115);
  int killedMidway = 0;
  for (int run = 0; run < 6; ++run) {
    WriteBytes(path, old);
    if (RunningAsRoot()) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const bool atFirstLine = run % 2 == 0;
    ChildProcess player({"append-one", path, "arrival"}, /*asNobody=*/true);
    if (atFirstLine) {
      // Watches the first line's end until it changes.
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      char head[32];
      while (!player.Ended()) {
        const ssize_t got = ::pread(fd, head, firstLine.size(), 0);
        if (got == static_cast<ssize_t>(firstLine.size()) &&
            std::string(head, static_cast<std::size_t>(got)) == firstLine) {
          break;
        }
      }
      ::close(fd);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(moments() % 300000));
    }
    player.Kill();
    const int status = player.Wait();
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << "the player's game ended with " << status;
    LineList now;
    ASSERT_EQ(LoadTextFile(now, path), FileStatus::kDone);
    if (status == 128 + SIGKILL && now.size() != 400001) ++killedMidway;
    const std::set<std::string> present(now.begin(), now.end());
    std::size_t missing = 0;
    for (int i = 0; i < 400000; ++i) {
      missing += present.count("an old line " + std::to_string(i)) == 0 ? 1 : 0;
    }
    EXPECT_EQ(missing, 0u) << "run " << run << (atFirstLine ? ", killed at the first line" : "");
  }
  EXPECT_GT(killedMidway, 0) << "no kill landed in the middle of the rewrite";
}
#endif  // !_WIN32

// A journal too long to be read is neither read nor written over (sparse: costs nothing); a
// line still goes after its last bytes, which a kill cut: the cut line gets its end first.
TEST_F(JournalTest, JournalTooLongToBeReadKeepsItsBytesAndTakesLinesAfterThem) {
  WriteBytes(path_, "old\r\n");
  const std::uintmax_t size = std::uintmax_t{100} << 30;
  ASSERT_TRUE(ResizeFile(path_, size));
  EnsureJournalFile(path_);
  EXPECT_EQ(AppendJournalLine(path_, "new"), FileStatus::kDone);
  EXPECT_EQ(std::filesystem::file_size(FsPath(path_)), size + 7);
  std::ifstream in(FsPath(path_), std::ios::binary);
  std::string start(5, '\0');
  in.read(start.data(), 5);
  EXPECT_EQ(start, "old\r\n");
  in.seekg(static_cast<std::streamoff>(size - 1));
  std::string end(8, '\0');
  in.read(end.data(), 8);
  EXPECT_EQ(end, std::string("\0\r\nnew\r\n", 8));
}

// Counts the bytes that reads of held files fetch: the read call is POSIX's.
std::uint64_t g_bytesRead = 0;
#ifndef _WIN32
ssize_t CountingRead(int fd, void* buffer, std::size_t size, off_t offset) {
  const ssize_t got = ::pread(fd, buffer, size, offset);
  if (got > 0) g_bytesRead += static_cast<std::uint64_t>(got);
  return got;
}
#endif

// The last bytes of the file at path.
std::string EndOf(const std::string& path, std::uint64_t count) {
  const std::uintmax_t size = std::filesystem::file_size(FsPath(path));
  std::ifstream in(FsPath(path), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - count));
  std::string end(count, '\0');
  in.read(end.data(), static_cast<std::streamsize>(count));
  return end;
}

// A journal past the length that can be loaded, in the written form: an append needs no room
// in memory and reads only the journal's last bytes, so the line is added at the same cost as
// to a short journal; the limit stays for what must be loaded. A last line that a kill cut (no
// line end, or CR alone) gets its end before the new line, as below the limit.
TEST_F(JournalTest, JournalPastTheLoadingLimitStillTakesLinesReadingOnlyItsEnd) {
  {
    std::string block;
    while (block.size() < (std::size_t{1} << 20)) block += std::string(62, 'a') + "\r\n";
    std::ofstream out(FsPath(path_), std::ios::binary);
    for (std::uint64_t written = 0; written <= kLargestTextFile; written += block.size()) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ASSERT_TRUE(out.good()) << "no room for the long journal in the temporary folder";
  }
  const std::uintmax_t before = std::filesystem::file_size(FsPath(path_));
  ASSERT_GT(before, kLargestTextFile);

  const struct {
    const char* what;
    std::string cut;    // what a kill left after the last whole line
    std::string added;  // what the append adds after it
  } cases[] = {
      {"whole lines", "", "new\r\n"},
      {"a cut last line", "Маша :> 01.0", "\r\nnew\r\n"},
      {"a line cut between CR and LF", "x\r", "\nnew\r\n"},
  };
  std::uintmax_t size = before;
  for (const auto& c : cases) {
    {
      std::ofstream out(FsPath(path_), std::ios::binary | std::ios::app);
      out << c.cut;
    }
    g_bytesRead = 0;
#ifndef _WIN32
    const PositionedRead previous = ExchangePositionedRead(&CountingRead);
#endif
    EXPECT_EQ(AppendJournalLine(path_, "new"), FileStatus::kDone) << c.what;
#ifndef _WIN32
    ExchangePositionedRead(previous);
#endif
    EXPECT_LT(g_bytesRead, std::uint64_t{1} << 20) << c.what << ": the journal was read whole";
    EXPECT_EQ(EndOf(path_, 2 + c.cut.size() + c.added.size()), "\r\n" + c.cut + c.added)
        << c.what;
    // Nothing but the missing line end and the new line was added.
    size += c.cut.size() + c.added.size();
    EXPECT_EQ(std::filesystem::file_size(FsPath(path_)), size) << c.what;
  }
  LineList lines = {"mine"};
  EXPECT_NE(LoadTextFile(lines, path_), FileStatus::kDone) << "too long to be loaded";
  EXPECT_EQ(lines, LineList{"mine"});
}

// A FIFO under the journal's name: POSIX file kinds.
#ifndef _WIN32
TEST_F(JournalTest, SomethingElseUnderTheNameIsLeftAlone) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0666), 0);
  ScriptedGenerator noDraws({});
  ProgramGeneratorOverride use(noDraws);
  EnsureJournalFile(path_);
  EXPECT_NE(AppendJournalLine(path_, "line"), FileStatus::kDone);
  struct stat status;
  ASSERT_EQ(::lstat(path_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}
#endif  // !_WIN32

TEST_F(JournalTest, TwoProcessesAppendingAtOnceLoseNoLine) {
  constexpr int kLines = 150;
  EnsureJournalFile(path_);
  ChildProcess first({"append", path_, "first", std::to_string(kLines)});
  ChildProcess second({"append", path_, "second", std::to_string(kLines)});
  first.CloseInput();  // both start now
  second.CloseInput();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);

  LineList lines;
  ASSERT_EQ(LoadTextFile(lines, path_), FileStatus::kDone);
  EXPECT_EQ(lines.size(), 2u * kLines);
  int nextFirst = 0, nextSecond = 0;
  for (const auto& line : lines) {
    if (line == "first " + std::to_string(nextFirst)) {
      ++nextFirst;
    } else if (line == "second " + std::to_string(nextSecond)) {
      ++nextSecond;
    } else {
      ADD_FAILURE() << "unexpected line [" << line << "]";
    }
  }
  EXPECT_EQ(nextFirst, kLines);
  EXPECT_EQ(nextSecond, kLines);
}

}  // namespace
