// Hundreds of games in a row through the game window's handlers, at the shortest delay: every
// game ends in the result its answer deserves, and the journal holds every result in order.
#include "tests/desktop/game/long_run_games.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> JournalLines(const std::string& path) {
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::string> lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    EXPECT_TRUE(line.endsWith('\r'));
    lines.push_back(line.chopped(1).toStdString());
  }
  return lines;
}

// A journal line as the test output can show it.
std::string Shown(const std::vector<std::string>& lines,
                  std::vector<std::string>::const_iterator line) {
  return line == lines.end() ? "<none>" : FromWin1251(*line).toStdString();
}

TEST(LongRun, ThreeHundredGamesAlternatingRightAndWrongAreEachJudgedAndJournalledInOrder) {
  constexpr int kGames = 300;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  LongRun run(folder.path().toStdString());

  std::vector<std::string> expected = JournalLines(run.files().historyPath());
  ASSERT_EQ(expected.size(), 1u) << "the arrival line";
  ASSERT_EQ(expected[0].rfind(Win1251("Долгий :> "), 0), 0u);

  int victories = 0;
  for (int game = 0; game < kGames; ++game) {
    const bool right = game % 2 == 0;
    const PlayedGame played = run.Play(right);
    ASSERT_EQ(played.seriesInterval, LongRun::kTimeri) << "game " << game;
    ASSERT_EQ(played.victory, right) << "game " << game;
    ASSERT_EQ(run.window().session().cubeCounter(), played.rightTotal) << "game " << game;
    ASSERT_EQ(run.gameTimer().interval(), GameSession::kIdleInterval) << "game " << game;
    ASSERT_TRUE(run.gameTimer().isActive()) << "game " << game;
    victories += played.victory;
    expected.push_back(played.journalLine);
  }
  EXPECT_EQ(victories, kGames / 2);
  // The first line that differs tells more than two lists of three hundred lines.
  const std::vector<std::string> journal = JournalLines(run.files().historyPath());
  const auto differs =
      std::mismatch(journal.begin(), journal.end(), expected.begin(), expected.end());
  EXPECT_TRUE(differs.first == journal.end() && differs.second == expected.end())
      << "journal line " << differs.first - journal.begin() << " of " << journal.size() << " is \""
      << Shown(journal, differs.first) << "\", expected \"" << Shown(expected, differs.second)
      << "\" (of " << expected.size() << ")";
}

}  // namespace
