/*
 * Checks the table of results from the summary of single lines up to the whole command with its
 * exit status. Lines made by the game's own builders go through JournalSummariser into
 * ResultsTable(); PrintResults() does this for a given file, and PrintGameResults() works out
 * first which journal the game would read. The table and the messages go to separate streams, so
 * the tests catch both in temporary files and compare them together with the status.
 */
#include "core/launch/results_command.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/storage/history_journal.h"
#include "platform/system/folder_entries.h"
#include "platform/system/user_folders.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The order of the lines matters, since a result counts for the player whose arrival came last
// before it.
JournalSummary Summarise(const std::vector<std::string>& lines) {
  JournalSummariser summariser(false);
  for (const std::string& line : lines) summariser.Add(line);
  return summariser.Finish();
}

TEST(ResultsTable, HasAHeaderAndOneTabSeparatedRowAPlayer) {
  // The three games before the first arrival have no player of their own. They go to "Игрок", with
  // 0 visits and no date, and 2 victories in 3 games read 66.7.
  std::vector<std::string> lines = {VictoryLine(3), DefeatLine(4, 5), VictoryLine(6),
                                    ArrivalLine(Win1251("Маша"), "01.02.2024 10:11:12")};
  for (int i = 0; i < 8; ++i) lines.push_back(i == 0 ? VictoryLine(1) : DefeatLine(1, 2));
  // A tab or a line break inside a name would break up the row, so the table shows a space for
  // each.
  lines.push_back(ArrivalLine(Win1251("Петя\tи\rВася"), "03.12.2025 23:59:59"));
  // One victory in 16 games is 6.25 %, an exact half, which goes up to 6.3.
  for (int i = 0; i < 16; ++i) lines.push_back(i == 0 ? VictoryLine(1) : DefeatLine(1, 2));
  // A name seen before adds to its row: 2 visits, with the date of the later one.
  lines.push_back(ArrivalLine(Win1251("Маша"), "09.02.2024 10:11:12"));
  lines.push_back(ArrivalLine(Win1251("Ёж"), "10.02.2024 10:11:12"));
  EXPECT_EQ(ResultsTable(Summarise(lines)),
            "Игрок\tПосещений\tИгр\tПобед\tДоля побед, %\tПоследнее посещение\n"
            "Игрок\t0\t3\t2\t66.7\t\n"
            "Маша\t2\t8\t1\t12.5\t09.02.2024\n"
            "Петя и Вася\t1\t16\t1\t6.3\t03.12.2025\n"
            "Ёж\t1\t0\t0\t0.0\t10.02.2024\n");
}

// Runs the command on path with standard output and error caught.
struct Printed {
  int status;
  std::string out, err;
};

Printed RunCommand(const std::function<int(std::FILE* out, std::FILE* err)>& command) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
  EXPECT_TRUE(out && err);
  // The command is not run without both files, and -1 is a status that no test here expects.
  if (!out || !err) return {-1, {}, {}};
  Printed printed{command(out.get(), err.get()), {}, {}};
  for (auto [file, text] : {std::pair{out.get(), &printed.out}, std::pair{err.get(), &printed.err}}) {
    // A stream that was written to may be read only after a flush or a repositioning; the rewind
    // then starts the reading at the first byte.
    std::fflush(file);
    std::rewind(file);
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
  }
  return printed;
}

// With named true the path counts as given by the player, and a missing file is an error; with
// false it is a journal without games.
Printed Print(const std::string& path, bool named) {
  return RunCommand(
      [&](std::FILE* out, std::FILE* err) { return PrintResults(path, named, out, err); });
}

int Lines(const std::string& text) {
  int count = 0;
  for (const char c : text) count += c == '\n';
  return count;
}

constexpr const char* kHeader = "Игрок\tПосещений\tИгр\tПобед\tДоля побед, %\tПоследнее посещение\n";

class ResultsCommand : public ::testing::Test {
 protected:
  // The order of these members matters: path_ is made from folder_ and use_ from pauses_, so each
  // pair has to be built in this sequence, and is destroyed in the reverse one.
  ScratchFolder folder_;
  std::string path_ = HistoryPath(folder_.path());
  ScriptedGenerator pauses_{std::vector<int>(300, 0)};
  ProgramGeneratorOverride use_{pauses_};
};

TEST_F(ResultsCommand, AJournalThatWasReadIsATableAndStatusZero) {
  WriteBytes(path_, ArrivalLine(Win1251("Маша"), "01.02.2024 10:11:12") + "\r\n" +
                        VictoryLine(7) + "\r\nnot ours\r\n");
  const Printed printed = Print(path_, true);
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, std::string(kHeader) + "Маша\t1\t1\t1\t100.0\t01.02.2024\n");
  // A line of no known form is left out of the table and only counted; the status stays 0.
  EXPECT_EQ(printed.err, "schetovik: 1 line(s) of " + path_ + " not recognised\n");
}

TEST_F(ResultsCommand, AJournalNamedFromTheCurrentFolderIsFound) {
  WriteBytes(path_, ArrivalLine("A", "01.02.2024 10:11:12") + "\r\n");
  // The store's routines move the current folder to the file's anyway; "/" is left afterwards,
  // since the scratch folder goes.
  std::filesystem::current_path(FsPath(folder_.path()));
  // HistoryPath() gives the journal this name inside the scratch folder, so the bare name leads to
  // the file just written.
  const Printed printed = Print("История.txt", true);
  std::filesystem::current_path(std::filesystem::temp_directory_path().root_path());
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, std::string(kHeader) + "A\t1\t0\t0\t0.0\t01.02.2024\n");
}

TEST_F(ResultsCommand, WhatCannotBeReadIsOneLineOnErrorAndStatusOne) {
  // Where the game keeps it, a missing journal is one without games.
  Printed printed = Print(path_, false);
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, kHeader);
  EXPECT_EQ(printed.err, "");
  EXPECT_FALSE(PathNamesAnything(path_)) << "nothing is made";

  // A file the player named is expected to be there.
  printed = Print(path_, true);
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(Lines(printed.err), 1);
  EXPECT_EQ(printed.err, "schetovik: cannot read " + path_ + ": no such file\n");

  // Something that exists but is no file is an error in both cases, unlike the missing journal
  // above.
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(path_)));
  for (const bool named : {false, true}) {
    printed = Print(path_, named);
    EXPECT_EQ(printed.status, 1);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "schetovik: cannot read " + path_ + ": not a file\n");
  }
}

// A journal past the length the game reads (sparse: costs nothing) is told for what it is: the
// game still adds its lines to it, so it is no longer "longer than any journal the game writes".
TEST_F(ResultsCommand, AJournalPastTheLoadingLimitIsToldAsSuch) {
  WriteBytes(path_, ArrivalLine("A", "01.02.2024 10:11:12") + "\r\n");
  // One byte past the limit is enough for a refusal, and not even the good first line makes it
  // into a table.
  ASSERT_TRUE(ResizeFile(path_, kLargestTextFile + 1));
  const Printed printed = Print(path_, true);
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err, "schetovik: cannot read " + path_ +
                             ": longer than 256 MiB, the most the game reads (it still adds its "
                             "lines at the end)\n");
}

// Without a file, the journal the game would read; where the files would have no home, no
// journal at all, and why.
TEST_F(ResultsCommand, WithoutAFileReadsTheGamesJournal) {
  WriteBytes(path_, ArrivalLine("A", "01.02.2024 10:11:12") + "\r\n");
  const auto access = [](const std::string& path) { return AccessOf(path); };
  Printed printed = RunCommand([&](std::FILE* out, std::FILE* err) {
    return PrintGameResults({folder_.path(), "", "", access}, out, err);
  });
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, std::string(kHeader) + "A\t1\t0\t0\t0.0\t01.02.2024\n");
  EXPECT_EQ(printed.err, "");

  // The installed folder, and no data folder for the player.
  printed = RunCommand([&](std::FILE* out, std::FILE* err) {
    return PrintGameResults({folder_.path(), folder_.path(), "", access}, out, err);
  });
  EXPECT_EQ(printed.status, 0);
  // The arrival of A still lies in the folder, but that journal is not read: the table is empty,
  // the reason goes to the error stream, and the status stays 0.
  EXPECT_EQ(printed.out, kHeader);
  EXPECT_EQ(Lines(printed.err), 1);
  EXPECT_NE(printed.err.find("there is no home folder"), std::string::npos) << printed.err;
}

// Linux's /dev/full, a device that refuses every write.
#ifndef _WIN32
TEST(ResultsCommandOutput, AnOutputThatCannotBeWrittenIsAFailure) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "w"), &std::fclose);
  ASSERT_TRUE(full);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
  ASSERT_TRUE(err);
  // This journal is missing and was not named, which by itself gives a bare header and status 0,
  // so the 1 comes from the failed write alone. So short a text may sit in the stream's buffer,
  // and the device refuses it only at the flush.
  EXPECT_EQ(PrintResults("/nonexistent-folder/История.txt", false, full.get(), err.get()), 1);
  std::rewind(err.get());
  char buffer[256] = {};
  ASSERT_NE(std::fgets(buffer, sizeof buffer, err.get()), nullptr);
  EXPECT_STREQ(buffer, "schetovik: cannot write the table\n");
}
#endif  // !_WIN32

}  // namespace
