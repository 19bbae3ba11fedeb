#include "core/storage/history_journal.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/storage/text_file_store.h"
#include "platform/system/shared_files.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
  std::string line;
  const char* expected;  // UTF-8 here; the journal holds its Windows-1251 form
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.expected; }

class JournalLineTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(JournalLineTable, HasTheExactForm) {
  EXPECT_EQ(GetParam().line, Win1251(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, JournalLineTable,
    ::testing::Values(FormatCase{ArrivalLine(Win1251("Маша"), "01.02.2024 09:05:07"),
                                 "Маша :> 01.02.2024 09:05:07"},
                      FormatCase{ParametersLine({7, 3, 2000, 4}),
                                 "   Параметры: seria = 7; strok = 3; timeri = 2000; trud = 4"},
                      FormatCase{ParametersLine({20, 10, 10000, 10}),
                                 "   Параметры: seria = 20; strok = 10; timeri = 10000; trud = 10"},
                      FormatCase{VictoryLine(37), "   Победа! Всего \"37\""},
                      FormatCase{VictoryLine(-3), "   Победа! Всего \"-3\""},
                      FormatCase{DefeatLine(40, 38), "   Поражение! Правильный ответ 40, а не 38!"},
                      FormatCase{DefeatLine(0, -12),
                                 "   Поражение! Правильный ответ 0, а не -12!"}));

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
  EXPECT_TRUE(AppendJournalLine(path_, "first"));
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
  EXPECT_TRUE(AppendJournalLine(path_, "four"));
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
  EXPECT_TRUE(AppendJournalLine(path_, ArrivalLine("Eve\r\n   Fake", "stamp")));
  LineList lines;
  ASSERT_TRUE(LoadTextFile(lines, path_));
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
  EXPECT_FALSE(AppendJournalLine(path_, "lost"));
  EXPECT_EQ(pauses.remaining(), 0u);
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
}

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
    EXPECT_FALSE(AppendJournalLine(path_, "new"));
  }
  EXPECT_EQ(ReadBytes(path_), GetParam().journal);
  EXPECT_TRUE(AppendJournalLine(path_, "new")) << "the disk answers again";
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

// A journal too long to be read is neither read nor written over (sparse: costs nothing).
TEST_F(JournalTest, JournalTooLongToBeReadKeepsItsLines) {
  WriteBytes(path_, "old\r\n");
  const off_t size = off_t{100} << 30;
  ASSERT_EQ(::truncate(path_.c_str(), size), 0);
  EnsureJournalFile(path_);
  EXPECT_FALSE(AppendJournalLine(path_, "new"));
  struct stat status;
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, size);
}

// A journal past the length that can be loaded, in the written form: an append needs no room
// in memory, so the line is added; the limit stays for what must be loaded.
TEST_F(JournalTest, JournalPastTheLoadingLimitInTheWrittenFormStillTakesLines) {
  {
    std::string block;
    while (block.size() < (std::size_t{1} << 20)) block += std::string(62, 'a') + "\r\n";
    std::ofstream out(path_, std::ios::binary);
    for (std::uint64_t written = 0; written <= kLargestTextFile; written += block.size()) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ASSERT_TRUE(out.good()) << "no room for the long journal under /tmp";
  }
  struct stat before;
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);
  ASSERT_GT(static_cast<std::uint64_t>(before.st_size), kLargestTextFile);

  EXPECT_TRUE(AppendJournalLine(path_, "new"));
  struct stat after;
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size + 5);
  std::ifstream in(path_, std::ios::binary);
  in.seekg(before.st_size - 2);
  std::string end(7, '\0');
  in.read(end.data(), 7);
  EXPECT_EQ(end, "\r\nnew\r\n");
  LineList lines = {"mine"};
  EXPECT_FALSE(LoadTextFile(lines, path_)) << "too long to be loaded";
  EXPECT_EQ(lines, LineList{"mine"});
}

TEST_F(JournalTest, SomethingElseUnderTheNameIsLeftAlone) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0666), 0);
  ScriptedGenerator noDraws({});
  ProgramGeneratorOverride use(noDraws);
  EnsureJournalFile(path_);
  EXPECT_FALSE(AppendJournalLine(path_, "line"));
  struct stat status;
  ASSERT_EQ(::lstat(path_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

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
  ASSERT_TRUE(LoadTextFile(lines, path_));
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
