// What the results window's charts show, without a window: the games and visits as points,
// thinned to the plot's width, what each tells under the pointer, which marker the pointer rests
// on, and the ranges and steps of the axes.
#include "desktop/results/chart_points.h"

#include "core/storage/journal_summary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

QString Q(const char8_t* utf8) { return QString::fromUtf8(utf8); }

std::vector<GameRecord> Games(int count, const std::function<bool(int)>& victory) {
  std::vector<GameRecord> games;
  for (int i = 0; i < count; ++i) {
    GameRecord game;
    game.rightTotal = i;
    game.victory = victory(i);
    game.answer = game.victory ? i : i + 1;
    game.parametersChanged = i == count / 2;
    games.push_back(game);
  }
  return games;
}

TEST(GamePoints, AreTheGamesThemselvesWhileThereIsRoom) {
  const auto games = Games(5, [](int i) { return i % 2 == 0; });
  const std::vector<GamePoint> points = GamePoints(games, 5);
  ASSERT_EQ(points.size(), 5u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].game, static_cast<double>(i + 1));
    EXPECT_EQ(points[i].rightTotal, games[i].rightTotal);
    EXPECT_EQ(points[i].answer, games[i].answer);
    EXPECT_EQ(points[i].isVictory(), games[i].victory);
    EXPECT_EQ(points[i].parametersChanged, i == 2);
  }
}

// Beyond the room, runs of games: no more points than asked, every game in exactly one run,
// each run at its middle with its means, its mark and the colour of most of its games.
TEST(GamePoints, ThinToRunsOfGamesWhereThereAreMore) {
  const struct {
    int games;
    std::size_t most;
    std::size_t points;
    int run;
  } cases[] = {{6, 5, 3, 2}, {10000, 300, 295, 34}, {10000, 10000, 10000, 1}, {301, 300, 151, 2}};
  for (const auto& c : cases) {
    const auto games = Games(c.games, [](int i) { return i % 3 != 0; });
    const std::vector<GamePoint> points = GamePoints(games, c.most);
    ASSERT_EQ(points.size(), c.points) << c.games;
    int counted = 0, marks = 0;
    for (const GamePoint& point : points) {
      const int first = counted;
      counted += point.games;
      EXPECT_EQ(point.game, (first + 1 + counted) / 2.0);
      double right = 0;
      int won = 0;
      for (int i = first; i < counted; ++i) {
        right += games[i].rightTotal;
        won += games[i].victory ? 1 : 0;
      }
      EXPECT_DOUBLE_EQ(point.rightTotal, right / point.games);
      EXPECT_EQ(point.victories, won);
      EXPECT_EQ(point.isVictory(), won * 2 > point.games);
      marks += point.parametersChanged ? 1 : 0;
      if (&point != &points.back()) {
        EXPECT_EQ(point.games, c.run);
      }
    }
    EXPECT_EQ(counted, c.games);
    EXPECT_EQ(marks, 1);
  }
}

TEST(VisitPoints, ShareEachVisitWithGamesNumberedAmongAllVisits) {
  const std::vector<VisitRecord> visits = {
      {QDate(2024, 1, 1), 4, 1}, {QDate(2024, 1, 2), 0, 0}, {QDate(2024, 1, 3), 2, 2}};
  const std::vector<VisitPoint> points = VisitPoints(visits, 10);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].visit, 1);
  EXPECT_EQ(points[0].share, 25);
  EXPECT_EQ(points[1].visit, 3);
  EXPECT_EQ(points[1].share, 100);
  const std::vector<VisitPoint> thinned = VisitPoints(visits, 1);
  ASSERT_EQ(thinned.size(), 1u);
  EXPECT_EQ(thinned[0].visit, 2);
  EXPECT_DOUBLE_EQ(thinned[0].share, 50);
  EXPECT_EQ(thinned[0].games, 6);
}

// What a point tells under the pointer: its games or visits with their dates.
TEST(PointTips, TellTheValuesAndTheDates) {
  PlayerSummary player;
  player.visitList = {{QDate(), 1, 1}, {QDate(2024, 2, 1), 2, 1}, {QDate(2024, 3, 5), 1, 0}};
  player.gameList = Games(4, [](int i) { return i < 2; });
  const std::vector<GameParameters> sets = {{7, 3, 2000, 4}};
  player.gameList[3].parameters = 0;
  const std::vector<GamePoint> each = GamePoints(player.gameList, 4);
  const std::vector<GamePoint> pairs = GamePoints(player.gameList, 2);
  const struct {
    QString tip;
    const char8_t* expected;
  } cases[] = {
      {GameTip(each[0], player, sets), u8"Игра 1, без даты: правильный ответ 0, ответ 0 — победа"},
      {GameTip(each[2], player, sets),
       u8"Игра 3, 01.02.2024: правильный ответ 2, ответ 3 — поражение\n"
       u8"Перед этим параметры изменились"},
      {GameTip(each[3], player, sets),
       u8"Игра 4, 05.03.2024: правильный ответ 3, ответ 4 — поражение\n"
       u8"Параметры: seria = 7; strok = 3; timeri = 2000; trud = 4"},
      {GameTip(pairs[1], player, sets),
       u8"Игры 3–4, 01.02.2024 – 05.03.2024: побед 0 из 2\n"
       u8"Параметры: seria = 7; strok = 3; timeri = 2000; trud = 4\n"
       u8"Перед этим параметры изменились"},
      {VisitTip(VisitPoints(player.visitList, 3)[1]), u8"01.02.2024: побед 1 из 2"},
      {VisitTip(VisitPoints(player.visitList, 1)[0]), u8"без даты – 05.03.2024: побед 2 из 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.tip, Q(c.expected));
}

// The axis of cubes holds every right total and every answer within twice the largest total,
// with room above the highest for the marks and below the lowest, and no more than a little
// room: an answer far off the mark does not squeeze the other games into a line.
TEST(GamesCubesRange, HoldsThePointsAndTheMarksWithLittleRoomBeyond) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> games;  // right total, answer
    double highest, lowest;                  // of the values the chart shows
  } cases[] = {
      {"ordinary games", {{10, 10}, {20, 19}, {15, 16}}, 20, 0},
      {"an answer far above", {{10, 10}, {20, 1000000}}, 50, 0},  // twice 20, and 10
      {"an answer far below", {{10, -1000000}}, 10, -30},
      {"an answer below zero", {{10, -5}}, 10, -5},
      {"nothing but zeros", {{0, 0}}, 1, 0},
  };
  for (const auto& c : cases) {
    std::vector<GameRecord> games;
    for (const auto& [total, answer] : c.games) {
      GameRecord game;
      game.rightTotal = total;
      game.answer = answer;
      games.push_back(game);
    }
    const CubesRange range = GamesCubesRange(games);
    EXPECT_LT(range.bottom, c.lowest) << c.what;
    EXPECT_GT(range.marksAt, c.highest) << c.what;
    EXPECT_LT(range.marksAt, range.top) << c.what;
    EXPECT_LE(range.top - range.bottom, 1.25 * (c.highest - c.lowest) + 3) << c.what;
  }
}

// The axes' ticks at 1, 2 or 5 times a power of ten, the smallest such step that makes no more
// pieces than asked.
TEST(NiceStep, IsTheSmallestRoundStepWithinTheCount) {
  const struct {
    double span;
    int most;
    double step;
  } cases[] = {{10, 12, 1},  {13, 12, 2}, {24, 12, 2},   {25, 12, 5},      {60, 12, 5},
               {61, 12, 10}, {0.5, 6, 1}, {23.48, 6, 5}, {10000, 12, 1000}};
  for (const auto& c : cases)
    EXPECT_EQ(NiceStep(c.span, c.most), c.step) << c.span << "/" << c.most;
}

// The pointer finds the marker whose centre is nearest, within the marker's radius and a few
// pixels more; nothing farther off.
TEST(MarkerAt, FindsTheNearestMarkerWithinReach) {
  const std::vector<QPointF> places = {{100, 100}, {110, 100}, {300, 50}};
  const struct {
    const char* what;
    QPointF at;
    qreal across;
    std::optional<std::size_t> index;
  } cases[] = {
      {"on a marker", {100, 100}, 8, 0},
      {"nearer the first of two", {104, 100}, 8, 0},
      {"nearer the second of two", {106, 100}, 8, 1},
      {"at the edge of reach", {300, 50 + 4 + kTipReach - 0.1}, 8, 2},
      {"past the reach", {300, 50 + 4 + kTipReach + 0.1}, 8, std::nullopt},
      {"13 pixels off, within a large marker's reach", {300, 63}, 20, 2},
      {"far from every marker", {200, 200}, 8, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<MarkerHit> hit = MarkerAt(places, c.at, c.across);
    ASSERT_EQ(hit.has_value(), c.index.has_value()) << c.what;
    if (!hit) continue;
    EXPECT_EQ(hit->index, *c.index) << c.what;
    const QPointF centre = places[*c.index];
    EXPECT_EQ(hit->box,
              QRectF(centre.x() - c.across / 2, centre.y() - c.across / 2, c.across, c.across))
        << c.what;
  }
  EXPECT_FALSE(MarkerAt({}, QPointF(100, 100), 8).has_value()) << "a chart without markers";
}

}  // namespace
