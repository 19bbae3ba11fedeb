#include "desktop/results/results_window.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/storage/game_files.h"
#include "core/storage/history_journal.h"
#include "desktop/game/game_window.h"
#include "desktop/results/results_chart.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

namespace {

QString Q(const char8_t* utf8) { return QString::fromUtf8(utf8); }

// The table as the player sees it: every row's cells, in the view's order.
std::vector<std::vector<std::string>> Rows(const QTableView& table) {
  std::vector<std::vector<std::string>> rows;
  const QAbstractItemModel& model = *table.model();
  for (int row = 0; row < model.rowCount(); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < model.columnCount(); ++column) {
      cells.push_back(model.index(row, column).data().toString().toStdString());
    }
    rows.push_back(cells);
  }
  return rows;
}

// The names of the chosen rows.
std::vector<std::string> Chosen(const QTableView& table) {
  std::vector<std::string> names;
  for (const QModelIndex& index : table.selectionModel()->selectedRows(kNameColumn)) {
    names.push_back(index.data().toString().toStdString());
  }
  return names;
}

template <typename Series>
std::vector<Series*> SeriesOf(const QChartView& view) {
  std::vector<Series*> found;
  for (QAbstractSeries* series : view.chart()->series()) {
    // Every scatter series is an XY series too; the lines are the ones that are not scatters.
    auto* typed = qobject_cast<Series*>(series);
    if (typed == nullptr) continue;
    if constexpr (std::is_same_v<Series, QLineSeries>) {
      if (qobject_cast<QScatterSeries*>(series) != nullptr) continue;
    }
    found.push_back(typed);
  }
  return found;
}

// The named series' points as "x:y" texts.
std::vector<std::string> Points(const QChartView& view, const QString& name) {
  for (QAbstractSeries* series : view.chart()->series()) {
    if (series->name() != name) continue;
    std::vector<std::string> points;
    for (const QPointF& point : static_cast<QXYSeries*>(series)->points()) {
      points.push_back(QString::number(point.x()).toStdString() + ":" +
                       QString::number(point.y()).toStdString());
    }
    return points;
  }
  ADD_FAILURE() << "no series " << name.toStdString();
  return {};
}

std::vector<std::string> Xs(const QChartView& view, const QString& name) {
  std::vector<std::string> xs;
  for (const std::string& point : Points(view, name)) xs.push_back(point.substr(0, point.find(':')));
  return xs;
}

class ResultsWindowTest : public ::testing::Test {
 protected:
  void WriteJournal(const std::vector<std::string>& lines) {
    QFile file(QString::fromStdString(path_));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const std::string& line : lines) {
      file.write(line.data(), static_cast<qint64>(line.size()));
      file.write("\r\n");
    }
  }

  // Three players: results before any arrival, Маша in two visits with a parameter change
  // between them, Петя with ten games; one line of another program.
  void WriteThreePlayers() {
    std::vector<std::string> lines = {
        VictoryLine(3),
        ArrivalLine(Win1251("Маша"), "15.02.2024 10:00:00"),
        VictoryLine(10),
        DefeatLine(12, 11),
        VictoryLine(9),
        ArrivalLine(Win1251("Петя"), "01.03.2025 09:00:00"),
    };
    for (int i = 0; i < 9; ++i) lines.push_back(DefeatLine(20, 19));
    lines.push_back(VictoryLine(20));
    lines.push_back(Win1251("мусор"));
    lines.push_back(ParametersLine({7, 3, 2000, 4}));
    lines.push_back(ArrivalLine(Win1251("Маша"), "20.02.2024 11:00:00"));
    lines.push_back(VictoryLine(8));
    WriteJournal(lines);
  }

  QTemporaryDir folder_;
  std::string path_ = HistoryPath(folder_.path().toStdString());
};

// F3 in the game window opens the window over it, read from the journal as it stands then,
// the player of the game chosen.
TEST_F(ResultsWindowTest, OpensFromF3WithEveryPlayerAndTheCurrentOneChosen) {
  WriteThreePlayers();
  ScriptedGenerator random({});
  GameFiles files(folder_.path().toStdString());
  TForm2 game(files, random, [] { return Win1251("Петя"); });
  game.setResultsOpener(OpenResultsWindow);
  game.show();
  game.Timer1Timer();  // the name prompt: Петя arrives today
  ASSERT_EQ(game.session().playerName(), Win1251("Петя"));
  game.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&game));

  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> chosen, answers;
  std::string notice, title;
  QWidget* parent = nullptr;
  bool modal = false;
  int opened = 0;
  // Looks at the window once it is up, then closes it as its button does.
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* window = qobject_cast<ResultsWindow*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible()) return;
    ++opened;
    rows = Rows(*window->Table);
    chosen = Chosen(*window->Table);
    notice = window->Notice->text().toStdString();
    title = window->windowTitle().toStdString();
    parent = window->parentWidget();
    modal = window->isModal();
    answers = Points(*window->GamesChart, Q(u8"Ответ игрока"));
    window->CloseButton->click();
  });
  look.start();
  QTest::keyClick(&game, Qt::Key_F3);
  look.stop();

  ASSERT_EQ(opened, 1);
  EXPECT_EQ(title, "Итоги");
  EXPECT_EQ(parent, &game);
  EXPECT_TRUE(modal);
  // Петя's arrival of today is in the journal when the window reads it.
  const QString today = QDate::currentDate().toString("dd.MM.yyyy");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Игрок", "0", "1", "1", "100,0 %", ""}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Маша", "2", "4", "3", "75,0 %", "20.02.2024"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Петя", "2", "10", "1", "10,0 %",
                                               today.toStdString()}));
  EXPECT_EQ(chosen, std::vector<std::string>{"Петя"});
  EXPECT_EQ(answers.size(), 10u) << "the chart shows the chosen player's games";
  EXPECT_EQ(notice, "Строк журнала, которые не удалось распознать: 1");
  EXPECT_EQ(game.session().state(), GameState::kWelcome);
  EXPECT_TRUE(game.Button1->isHidden());
}

// Sorting goes by value: games and shares as numbers, dates as dates, and the chosen player
// stays chosen.
TEST_F(ResultsWindowTest, SortsNumbersAndDatesByValue) {
  WriteThreePlayers();
  // A visit dated after Петя's, which as text would sort first.
  ResultsWindow window(path_, Win1251("Маша"));
  QTableView& table = *window.Table;
  const auto names = [&table] {
    std::vector<std::string> column;
    for (const auto& row : Rows(table)) column.push_back(row[kNameColumn]);
    return column;
  };
  const struct {
    int column;
    Qt::SortOrder order;
    std::vector<std::string> names;
  } cases[] = {
      {kGamesColumn, Qt::DescendingOrder, {"Петя", "Маша", "Игрок"}},  // 10, 4, 1
      {kShareColumn, Qt::DescendingOrder, {"Игрок", "Маша", "Петя"}},  // 100, 75, 10
      {kLastVisitColumn, Qt::AscendingOrder, {"Игрок", "Маша", "Петя"}},  // none, 2024, 2025
      {kLastVisitColumn, Qt::DescendingOrder, {"Петя", "Маша", "Игрок"}},
      {kVisitsColumn, Qt::AscendingOrder, {"Игрок", "Петя", "Маша"}},  // 0, 1, 2
      {kNameColumn, Qt::DescendingOrder, {"Петя", "Маша", "Игрок"}},
  };
  for (const auto& c : cases) {
    table.sortByColumn(c.column, c.order);
    EXPECT_EQ(names(), c.names) << c.column;
    EXPECT_EQ(Chosen(table), std::vector<std::string>{"Маша"}) << c.column;
    ASSERT_NE(window.chartedPlayer(), nullptr);
    EXPECT_EQ(window.chartedPlayer()->name, Win1251("Маша"));
  }
}

// The chart follows the chosen row: both numbers of every game, victories apart from defeats,
// the change of parameters marked at its game, and the share of each visit.
TEST_F(ResultsWindowTest, ChartsTheChosenPlayersGamesAndVisits) {
  WriteThreePlayers();
  ResultsWindow window(path_, Win1251("Петя"));
  ASSERT_EQ(window.chartedPlayer()->name, Win1251("Петя"));
  window.Table->selectRow(1);  // Маша
  ASSERT_NE(window.chartedPlayer(), nullptr);
  EXPECT_EQ(window.chartedPlayer()->name, Win1251("Маша"));
  EXPECT_EQ(window.ChartCaption->text(),
            Q(u8"Игры игрока Маша по порядку и доля побед за каждое посещение"));

  const QChartView& games = *window.GamesChart;
  EXPECT_EQ(Points(games, Q(u8"Правильный ответ")),
            (std::vector<std::string>{"1:10", "2:12", "3:9", "4:8"}));
  EXPECT_EQ(Points(games, Q(u8"Ответ игрока")),
            (std::vector<std::string>{"1:10", "2:11", "3:9", "4:8"}));
  EXPECT_EQ(Points(games, Q(u8"Победа")), (std::vector<std::string>{"1:10", "3:9", "4:8"}));
  EXPECT_EQ(Points(games, Q(u8"Поражение")), (std::vector<std::string>{"2:11"}));
  EXPECT_EQ(Xs(games, Q(u8"Параметры изменены")), std::vector<std::string>{"4"});
  const auto lines = SeriesOf<QLineSeries>(games);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->pen().color(), results_colours::kRightTotal);
  EXPECT_EQ(lines[1]->pen().color(), results_colours::kAnswer);
  const auto markers = SeriesOf<QScatterSeries>(games);
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0]->color(), results_colours::kVictory);
  EXPECT_EQ(markers[1]->color(), results_colours::kDefeat);
  EXPECT_NE(markers[0]->markerShape(), markers[1]->markerShape()) << "told apart also without colour";

  EXPECT_EQ(Points(*window.VisitsChart, Q(u8"Доля побед за посещение, %")),
            (std::vector<std::string>{"1:" + QString::number(200.0 / 3).toStdString(), "2:100"}));

  window.Table->selectRow(0);  // Игрок: one game before any arrival
  EXPECT_EQ(window.chartedPlayer()->name, Win1251("Игрок"));
  EXPECT_EQ(Points(games, Q(u8"Правильный ответ")), std::vector<std::string>{"1:3"});
}

// Drawn, the two lines have their colours, the right totals above the lower answers.
TEST_F(ResultsWindowTest, DrawsTheRightTotalAboveTheLowerAnswers) {
  std::vector<std::string> lines = {ArrivalLine("A", "01.02.2024 10:00:00")};
  for (int i = 0; i < 20; ++i) lines.push_back(DefeatLine(60, 20));
  WriteJournal(lines);
  ResultsWindow window(path_, "A");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage picture = window.GamesChart->grab().toImage();
  const auto rowsOf = [&picture](const QColor& colour) {
    std::vector<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixelColor(x, y) == colour) rows.push_back(y);
      }
    }
    return rows;
  };
  const std::vector<int> right = rowsOf(results_colours::kRightTotal);
  const std::vector<int> answer = rowsOf(results_colours::kAnswer);
  ASSERT_GT(right.size(), 100u);
  ASSERT_GT(answer.size(), 100u);
  EXPECT_LT(right[right.size() / 2], answer[answer.size() / 2]);
}

struct UnreadCase {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char8_t* notice;  // %1: the path
};

void PrintTo(const UnreadCase& c, std::ostream* out) { *out << c.what; }

class UnreadJournal : public ResultsWindowTest, public ::testing::WithParamInterface<UnreadCase> {};

// A journal that is missing or cannot be read gives an empty window saying why.
TEST_P(UnreadJournal, GivesAnEmptyWindowSayingWhy) {
  GetParam().make(path_);
  ResultsWindow window(path_, Win1251("Маша"));
  EXPECT_EQ(window.Notice->text(), Q(GetParam().notice).arg(QString::fromStdString(path_)));
  EXPECT_FALSE(window.Notice->isHidden());
  EXPECT_EQ(window.Table->model()->rowCount(), 0);
  EXPECT_EQ(window.chartedPlayer(), nullptr);
  EXPECT_TRUE(window.GamesChart->chart()->series().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadJournal,
    ::testing::Values(
        UnreadCase{"missing", [](const std::string&) {}, u8"Журнала ещё нет: %1"},
        UnreadCase{"a folder",
                   [](const std::string& path) {
                     ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
                   },
                   u8"Журнал не прочитан: под именем %1 не файл."}),
    [](const auto& info) { return std::to_string(info.index); });

// Names are the players' own texts: shown as typed, never read as markup.
TEST_F(ResultsWindowTest, NamesAreShownAsPlainText) {
  const std::string name = "<b>x</b><img src=a>";
  WriteJournal({ArrivalLine(name, "01.02.2024 10:00:00"), VictoryLine(1)});
  ResultsWindow window(path_, name);
  EXPECT_EQ(Rows(*window.Table)[0][kNameColumn], name);
  EXPECT_EQ(window.ChartCaption->textFormat(), Qt::PlainText);
  EXPECT_TRUE(window.ChartCaption->text().contains(QString::fromStdString(name)));
  EXPECT_TRUE(window.Notice->isHidden()) << "every line was recognised";
}

// --- the points of the charts ---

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
    EXPECT_EQ(points[i].IsVictory(), games[i].victory);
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
      EXPECT_EQ(point.IsVictory(), won * 2 > point.games);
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

}  // namespace
