#include "core/storage/journal_writer.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/storage/data_folder.h"
#include "core/storage/game_files.h"
#include "core/storage/history_journal.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace {

class JournalWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(path_, "old\r\n"); }

  // Another process holds the journal until Release.
  void Hold() {
    holder_ = std::make_unique<ChildProcess>(std::vector<std::string>{"hold", path_, "exclusive"});
    ASSERT_EQ(holder_->ReadByte(), 'r');
  }
  void Release() {
    holder_->CloseInput();
    EXPECT_EQ(holder_->Wait(), 0);
    holder_.reset();
  }

  ScratchFolder folder_;
  std::string path_ = HistoryPath(folder_.path());
  std::unique_ptr<ChildProcess> holder_;
};

// The first line waits out the hold as every append does, then waits itself; later lines and
// retries make one attempt each without a pause, so the window never waits again; once the
// journal is free the lines go in, in the order of the events.
TEST_F(JournalWriterTest, LinesOfAHeldJournalWaitAndGoInInOrderOnceItIsFree) {
  Hold();
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  JournalWriter writer(path_);

  EXPECT_EQ(writer.Append("first"), FileStatus::kHeld);
  EXPECT_EQ(pauses.consumed(), 300u) << "the attempts of every append";
  EXPECT_EQ(writer.Append("second"), FileStatus::kHeld);
  EXPECT_FALSE(writer.RetryPending());
  EXPECT_FALSE(writer.RetryPending());
  EXPECT_EQ(pauses.consumed(), 300u) << "no pause behind waiting lines nor in a retry";
  EXPECT_EQ(writer.pending(), (LineList{"first", "second"}));

  Release();
  // Read once the holder is gone (on Windows nobody reads a file that a save holds), before the
  // retry that writes the waiting lines.
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  EXPECT_TRUE(writer.RetryPending());
  EXPECT_TRUE(writer.pending().empty());
  EXPECT_EQ(writer.Append("third"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), "old\r\nfirst\r\nsecond\r\nthird\r\n");
  EXPECT_TRUE(writer.PendingReport().empty());
}

// A line that comes while others wait goes in behind them, even when the journal has just
// become free and no retry has run yet.
TEST_F(JournalWriterTest, ALineNeverOvertakesOnesThatWait) {
  Hold();
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  JournalWriter writer(path_);
  EXPECT_EQ(writer.Append("arrival"), FileStatus::kHeld);
  Release();
  EXPECT_EQ(writer.Append("   result"), FileStatus::kDone);
  EXPECT_EQ(ReadBytes(path_), "old\r\narrival\r\n   result\r\n");
}

// Whatever keeps a line out (a read-only journal, no room), it waits in memory, nothing is
// told yet, and the retry that finds the journal able to take it writes it, behind the lines
// before it.
TEST_F(JournalWriterTest, LinesWaitWhateverKeepsThemOut) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> setUp;
    bool fullDisk;
    FileStatus status;
  } cases[] = {
      {"read-only journal", [](const std::string& p) { SetFileMode(p, 0444); }, false,
       FileStatus::kRefused},
      {"full disk", [](const std::string&) {}, true, FileStatus::kNoRoom},
  };
  for (const auto& c : cases) {
    WriteBytes(path_, "old\r\n");
    c.setUp(path_);
    ScriptedGenerator pauses(std::vector<int>(300, 0));
    ProgramGeneratorOverride use(pauses);
    JournalWriter writer(path_);
    std::optional<FileChangeCalls> failing;
    if (c.fullDisk) failing.emplace(FileChangePlan{0, 1, kNoRoomError});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writer.Append("kept"), c.status) << c.what;
    EXPECT_EQ(writer.Append("   behind"), c.status) << c.what;
    EXPECT_FALSE(writer.RetryPending()) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(writer.pending(), (LineList{"kept", "   behind"})) << c.what;
    EXPECT_EQ(writer.retryIntervalMs(), JournalWriter::kRetryIntervalMs) << c.what;
    EXPECT_EQ(ReadBytes(path_), "old\r\n") << c.what;

    failing.reset();
    SetFileMode(path_, 0644);
    EXPECT_TRUE(writer.RetryPending()) << c.what;
    EXPECT_EQ(ReadBytes(path_), "old\r\nkept\r\n   behind\r\n") << c.what;
  }
}

// Lines that wait for a hold and then meet another failure keep waiting.
TEST_F(JournalWriterTest, WaitingLinesThatMeetAnotherFailureKeepWaiting) {
  Hold();
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  JournalWriter writer(path_);
  EXPECT_EQ(writer.Append("waiting"), FileStatus::kHeld);
  EXPECT_EQ(writer.retryIntervalMs(), JournalWriter::kHeldRetryIntervalMs)
      << "behind a hold, a retry as often as another copy's own attempts";
  Release();
  ASSERT_TRUE(SetFileMode(path_, 0444));
  EXPECT_FALSE(writer.RetryPending());
  EXPECT_EQ(writer.lastStatus(), FileStatus::kRefused);
  EXPECT_EQ(writer.pending(), LineList{"waiting"});
  EXPECT_EQ(ReadBytes(path_), "old\r\n");
  ASSERT_TRUE(SetFileMode(path_, 0644));
  EXPECT_TRUE(writer.RetryPending());
  EXPECT_EQ(ReadBytes(path_), "old\r\nwaiting\r\n");
}

// The data folder's journal still to be copied from the program folder's, which another program
// held at start-up: nothing is made in the data folder while the hold lasts, the lines wait, and
// the retry that finds the journal free copies the history first, then adds them behind it.
TEST_F(JournalWriterTest, AHistoryHeldAtStartIsCopiedBeforeTheWaitingLines) {
  Hold();
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  ScratchFolder data;
  GameFiles files(FilesPlace{data.path(), {}, path_});
  EXPECT_TRUE(files.journal().waitsForCopy());
  files.EnsureJournal();
  EXPECT_EQ(files.journal().Append("arrival"), FileStatus::kHeld);
  EXPECT_EQ(files.journal().Append("   result"), FileStatus::kHeld);
  EXPECT_FALSE(files.journal().RetryPending());
  EXPECT_FALSE(std::filesystem::exists(FsPath(HistoryPath(data.path()))))
      << "no journal is made in the data folder while the history waits";
  EXPECT_EQ(files.historyPath(), path_) << "the results window reads the history where it is";
  Release();
  EXPECT_TRUE(files.journal().RetryPending());
  EXPECT_FALSE(files.journal().waitsForCopy());
  EXPECT_EQ(files.historyPath(), HistoryPath(data.path()));
  EXPECT_EQ(ReadBytes(files.historyPath()), "old\r\narrival\r\n   result\r\n");
  EXPECT_EQ(ReadBytes(path_), "old\r\n") << "the program folder's journal is only read";
}

// The first copy into the data folder meets a full disk: that passes. Nothing is made in the
// data folder for either file, the defaults serve, and a line meets the same disk and waits.
// Once there is room, the next line copies the history before the waiting one and itself, a
// retry the stored values; or, the next start copies both.
TEST(FirstCopyWithoutRoom, MakesNothingAndIsMadeAgainOnceThereIsRoom) {
  for (const bool nextStart : {false, true}) {
    ScratchFolder program, home;
    const std::string settings = "seria=9\r\nstrok=8\r\ntimeri=700\r\ntrud=5\r\n";
    WriteBytes(program / "Программа.ini", settings);
    WriteBytes(HistoryPath(program.path()), "old\r\n");
    const std::string data = home / "schetovik";
    // The installed folder: the files always go to the data folder.
    const FilesFolderFacts facts{program.path(), program.path(), data,
                                 [](const std::string& path) { return AccessOf(path); }};
    std::optional<FileChangeCalls> full;
    full.emplace(FileChangePlan{0, 1, kNoRoomError});
    std::vector<std::string> told;
    const FilesPlace place = PlaceFiles(facts, MakePrivateFolders, nullptr,
                                        [&told](const std::string& why) { told.push_back(why); });
    EXPECT_EQ(place.settingsToCopy, program / "Программа.ini");
    EXPECT_EQ(place.journalToCopy, HistoryPath(program.path()));
    EXPECT_EQ(told.size(), 2u) << "one line for each file";
    GameFiles files(place);
    files.settings().RebuildSettingsFile();
    EXPECT_EQ(files.settings().ReadGameParameters(), (GameParameters{5, 5, 1500, 3}));
    files.EnsureJournal();
    EXPECT_FALSE(files.settings().storedValuesKnown());
    EXPECT_EQ(files.AppendToJournal("arrival"), FileStatus::kNoRoom);
    EXPECT_EQ(files.journal().pending(), LineList{"arrival"});
    EXPECT_TRUE(files.journal().waitsForCopy());
    EXPECT_TRUE(std::filesystem::is_empty(FsPath(data))) << "nothing is made in the data folder";
    full.reset();

    if (nextStart) {
      const FilesPlace again = PlaceFiles(facts, MakePrivateFolders, nullptr, nullptr);
      EXPECT_TRUE(again.settingsToCopy.empty());
      EXPECT_TRUE(again.journalToCopy.empty());
      EXPECT_EQ(ReadBytes(data + "/Программа.ini"), settings);
      EXPECT_EQ(ReadBytes(HistoryPath(data)), "old\r\n");
    } else {
      EXPECT_EQ(files.AppendToJournal("next"), FileStatus::kDone);
      EXPECT_EQ(ReadBytes(HistoryPath(data)), "old\r\narrival\r\nnext\r\n");
      EXPECT_TRUE(files.settings().RetryStoredValues());
      EXPECT_EQ(files.settings().ReadGameParameters(), (GameParameters{9, 8, 700, 5}));
    }
    EXPECT_EQ(ReadBytes(program / "Программа.ini"), settings) << "only read";
  }
}

// What still waits at the end is told, one line each, with the journal's name and the line.
TEST_F(JournalWriterTest, PendingReportNamesTheJournalAndEveryWaitingLine) {
  Hold();
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  JournalWriter writer(path_);
  writer.Append(Win1251("Маша :> 01.02.2024 09:05:07"));
  writer.Append(Win1251("   Победа! Всего \"37\""));
  const std::vector<std::string> report = writer.PendingReport();
  ASSERT_EQ(report.size(), 2u);
  const char* const lines[] = {"Маша :> 01.02.2024 09:05:07", "   Победа! Всего \"37\""};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(report[i].find(path_), std::string::npos) << report[i];
    EXPECT_NE(report[i].find(lines[i]), std::string::npos) << report[i];
    EXPECT_EQ(report[i].find('\n'), std::string::npos) << report[i];
  }
  Release();
}

}  // namespace
