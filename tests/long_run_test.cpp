// Hundreds of games in a row through the game window's handlers, at the shortest delay: every
// game ends in the result its answer deserves, and the journal holds every result in order.
#include "long_run_games.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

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

TEST(LongRun, ThreeHundredGamesAlternatingRightAndWrongAreEachJudgedAndJournalledInOrder) {
  constexpr int kGames = 300;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  LongRun run(folder.path().toStdString());

  std::vector<std::string> expected = JournalLines(run.form().historyPath());
  ASSERT_EQ(expected.size(), 1u) << "the arrival line";
  ASSERT_EQ(expected[0].rfind(Win1251("Долгий :> "), 0), 0u);

  int victories = 0;
  for (int game = 0; game < kGames; ++game) {
    const bool right = game % 2 == 0;
    const PlayedGame played = run.Play(right);
    ASSERT_EQ(played.victory, right) << "game " << game;
    ASSERT_EQ(run.form().session().cubeCounter(), played.rightTotal) << "game " << game;
    ASSERT_EQ(run.form().Timer1->interval(), GameSession::kIdleInterval) << "game " << game;
    ASSERT_TRUE(run.form().Timer1->isActive()) << "game " << game;
    victories += played.victory;
    expected.push_back(played.journalLine);
  }
  EXPECT_EQ(victories, kGames / 2);
  EXPECT_EQ(JournalLines(run.form().historyPath()), expected);
}

}  // namespace
