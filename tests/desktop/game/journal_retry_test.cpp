#include "desktop/game/journal_retry.h"

#include "core/base/random_generator.h"
#include "core/storage/history_journal.h"

#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#ifndef _WIN32
#include <sys/file.h>
#endif

namespace {

// Holds the journal as another copy of the program would, until Release: on Linux a lock of its
// own open file, on Windows an open that shares the file with nobody; this process's saves meet
// either as they meet another process's.
class Holder {
 public:
#ifdef _WIN32
  explicit Holder(const std::string& path)
      : handle_(::CreateFileW(FsPath(path).wstring().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    held_ = handle_ != INVALID_HANDLE_VALUE;
  }
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
#else
  explicit Holder(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
#endif
  ~Holder() { Release(); }
  bool held() const { return held_; }

 private:
#ifdef _WIN32
  HANDLE handle_;
#else
  int fd_;
#endif
  bool held_ = false;
};

class JournalRetryTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(path_, "old\r\n"); }
  // Runs the event loop until the journal holds bytes, or for at most seconds.
  bool JournalBecomes(const std::string& bytes, int seconds) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (ReadBytes(path_) != bytes && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return ReadBytes(path_) == bytes;
  }
  ScratchFolder folder_;
  std::string path_ = HistoryPath(folder_.path());
  ScriptedGenerator pauses_{std::vector<int>(2 * 300, 0)};
  ProgramGeneratorOverride use_{pauses_};
};

// The line that met a held journal is written by the timer, as often as another copy's own
// attempts go (a few milliseconds), as soon as the journal is free; then the timer rests.
TEST_F(JournalRetryTest, TimerWritesTheWaitingLineOnceTheJournalIsFree) {
  Holder holder(path_);
  ASSERT_TRUE(holder.held());
  JournalWriter writer(path_);
  JournalRetry journal(writer);
  EXPECT_FALSE(journal.timer()->isActive()) << "nothing waits yet";
  writer.Append("arrival");
  EXPECT_EQ(writer.pending(), LineList{"arrival"});
  ASSERT_TRUE(journal.timer()->isActive());
  EXPECT_EQ(journal.timer()->interval(), JournalWriter::kHeldRetryIntervalMs);
  EXPECT_FALSE(JournalBecomes("old\r\narrival\r\n", 1)) << "written while held";
  holder.Release();
  EXPECT_TRUE(JournalBecomes("old\r\narrival\r\n", 3));
  EXPECT_FALSE(journal.timer()->isActive());
}

// At the end, a line the journal could not take by then is told, naming the journal.
TEST_F(JournalRetryTest, FinishReportsWhatStillWaits) {
  Holder holder(path_);
  ASSERT_TRUE(holder.held());
  std::vector<std::string> reported;
  JournalWriter writer(path_);
  JournalRetry journal(writer, nullptr, [&](const std::string& line) { reported.push_back(line); });
  writer.Append("arrival");
  journal.Finish();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find(path_), std::string::npos) << reported[0];
  EXPECT_NE(reported[0].find("arrival"), std::string::npos) << reported[0];
  EXPECT_FALSE(journal.timer()->isActive());

  // Freed before the end, the journal gets the line from the last attempt, and nothing is told.
  reported.clear();
  JournalWriter otherWriter(path_);
  JournalRetry another(otherWriter, nullptr,
                       [&](const std::string& line) { reported.push_back(line); });
  otherWriter.Append("result");
  holder.Release();
  another.Finish();
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(ReadBytes(path_), "old\r\nresult\r\n");
}

// When the game window closes, what the journal still cannot take after the last attempts is
// handed to the player's box, and the retries go on through the fade; what it takes by then is
// written, and nothing is told.
TEST_F(JournalRetryTest, TellsBeforeTheFadeWhatStillWaits) {
  Holder holder(path_);
  ASSERT_TRUE(holder.held());
  JournalWriter writer(path_);
  JournalRetry journal(writer);
  writer.Append("arrival");
  std::vector<std::vector<std::string>> told;
  const auto tell = [&told](const std::vector<std::string>& lines) { told.push_back(lines); };
  journal.TellBeforeFade(tell);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::vector<std::string>{"arrival"});
  EXPECT_TRUE(journal.timer()->isActive()) << "the retries go on through the fade";
  holder.Release();
  EXPECT_TRUE(JournalBecomes("old\r\narrival\r\n", 3));

  told.clear();
  writer.Append("   result");
  journal.TellBeforeFade(tell);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(ReadBytes(path_), "old\r\narrival\r\n   result\r\n");
}

}  // namespace
