#include "desktop/results/results_window.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/launch/results_command.h"
#include "core/storage/game_files.h"
#include "core/storage/history_journal.h"
#include "desktop/game/game_window.h"
#include "desktop/results/chart_points.h"
#include "desktop/results/plot_layer.h"
#include "desktop/results/results_chart.h"
#include "desktop/results/results_table_model.h"

#include "tests/support/controls.h"
#include "tests/support/message_box_watch.h"
#include "tests/support/storage_test_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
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

// The chart's lines (series that draw with their pen) or its markers (series that lay a picture
// at each point and draw no line).
enum class Drawn { kLines, kMarkers };
std::vector<QXYSeries*> SeriesOf(const QChartView& view, Drawn drawn) {
  std::vector<QXYSeries*> found;
  for (QAbstractSeries* series : view.chart()->series()) {
    auto* xy = qobject_cast<QXYSeries*>(series);
    if (xy == nullptr) continue;
    const bool line = xy->pen().style() != Qt::NoPen;
    const bool markers = !xy->lightMarker().isNull();
    if (drawn == Drawn::kLines ? line && !markers : markers && !line) found.push_back(xy);
  }
  return found;
}

// The colour in the middle of a marker's picture.
QColor MarkerColour(const QXYSeries& series) {
  const QImage& marker = series.lightMarker();
  return marker.pixelColor(marker.width() / 2, marker.height() / 2);
}
// The marker's shape by three places of its picture that it covers or not: near the top left
// corner, at the left edge's middle, near the bottom left corner. A circle covers the first
// two, a diamond the second only, a triangle standing on its base the third only.
std::string MarkerShape(const QXYSeries& series) {
  const QImage& marker = series.lightMarker();
  std::string shape;
  for (const QPointF at : {QPointF(0.22, 0.22), QPointF(0.12, 0.5), QPointF(0.15, 0.9)}) {
    const QColor colour = marker.pixelColor(static_cast<int>(at.x() * marker.width()),
                                            static_cast<int>(at.y() * marker.height()));
    shape += colour.alpha() > 128 ? '+' : '-';
  }
  return shape == "++-"   ? "circle"
         : shape == "-+-" ? "diamond"
         : shape == "--+" ? "triangle"
                          : shape;
}

// The points the chart's layer shows for a series.
QList<QPointF> Shown(const QChartView& view, const QXYSeries* series) {
  const PlotLayer* layer = PlotLayer::Of(*view.chart());
  if (layer == nullptr) ADD_FAILURE() << "the chart has no layer";
  return layer != nullptr ? layer->PointsOf(series) : QList<QPointF>();
}

// Where the chart's layer shows a value, in the chart's coordinates.
QPointF PositionOf(const QChartView& view, const QPointF& value) {
  const PlotLayer* layer = PlotLayer::Of(*view.chart());
  if (layer == nullptr) ADD_FAILURE() << "the chart has no layer";
  return layer != nullptr ? layer->PositionOf(value) : QPointF();
}

// The named series' points as "x:y" texts.
std::vector<std::string> Points(const QChartView& view, const QString& name) {
  for (QAbstractSeries* series : view.chart()->series()) {
    if (series->name() != name) continue;
    std::vector<std::string> points;
    for (const QPointF& point : Shown(view, static_cast<QXYSeries*>(series))) {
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
  for (const std::string& point : Points(view, name))
    xs.push_back(point.substr(0, point.find(':')));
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

  // Five players in an order that no column sorts them in: results before any arrival, Маша in
  // two visits with a parameter change between them, Петя with ten games, Аня without games and
  // Вова with one defeat; one line of another program.
  void WritePlayers() {
    std::vector<std::string> lines = {
        VictoryLine(3),  ArrivalLine(Win1251("Маша"), "15.02.2024 10:00:00"),
        VictoryLine(10), DefeatLine(12, 11),
        VictoryLine(9),  ArrivalLine(Win1251("Петя"), "01.03.2025 09:00:00"),
    };
    for (int i = 0; i < 9; ++i) lines.push_back(DefeatLine(20, 19));
    lines.push_back(VictoryLine(20));
    lines.push_back(Win1251("мусор"));
    lines.push_back(ParametersLine({7, 3, 2000, 4}));
    // Маша's last visit as text sorts after Петя's, by date before it.
    lines.push_back(ArrivalLine(Win1251("Маша"), "20.02.2024 11:00:00"));
    lines.push_back(VictoryLine(8));
    lines.push_back(ArrivalLine(Win1251("Аня"), "10.01.2024 08:00:00"));
    lines.push_back(ArrivalLine(Win1251("Вова"), "05.01.2024 08:00:00"));
    lines.push_back(DefeatLine(5, 4));
    WriteJournal(lines);
  }

  QTemporaryDir folder_;
  std::string path_ = HistoryPath(folder_.path().toStdString());
};

// F3 in the game window opens the window over it, read from the journal as it stands then,
// the player of the game chosen.
TEST_F(ResultsWindowTest, OpensFromF3WithEveryPlayerAndTheCurrentOneChosen) {
  WritePlayers();
  ScriptedGenerator random({});
  GameFiles files(folder_.path().toStdString());
  GameWindow game(files, random, [] { return Win1251("Петя"); });
  game.setResultsOpener(OpenResultsWindow);
  game.show();
  game.OnGameTimer();  // the name prompt: Петя arrives today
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
    const QTableView& table = *FindControl<QTableView>(*window, "table");
    rows = Rows(table);
    chosen = Chosen(table);
    notice = FindControl<QLabel>(*window, "notice")->text().toStdString();
    title = window->windowTitle().toStdString();
    parent = window->parentWidget();
    modal = window->isModal();
    answers = Points(*FindControl<QChartView>(*window, "gamesChart"), Q(u8"Ответ игрока"));
    FindControl<QPushButton>(*window, "closeButton")->click();
  });
  look.start();
  QTest::keyClick(&game, Qt::Key_F3);
  look.stop();

  ASSERT_EQ(opened, 1);
  EXPECT_EQ(title, "Итоги");
  EXPECT_EQ(parent, &game);
  EXPECT_TRUE(modal);
  // Петя's arrival of today is in the journal when the window reads it.
  // The rows stand in the journal's order, which no column's order is.
  const QString today = QDate::currentDate().toString("dd.MM.yyyy");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Игрок", "0", "1", "1", "100,0 %", ""}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Маша", "2", "4", "3", "75,0 %", "20.02.2024"}));
  EXPECT_EQ(rows[2],
            (std::vector<std::string>{"Петя", "2", "10", "1", "10,0 %", today.toStdString()}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Аня", "1", "0", "0", "—", "10.01.2024"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Вова", "1", "1", "0", "0,0 %", "05.01.2024"}));
  EXPECT_EQ(chosen, std::vector<std::string>{"Петя"});
  EXPECT_EQ(answers.size(), 10u) << "the chart shows the chosen player's games";
  EXPECT_EQ(notice, "Строк журнала, которые не удалось распознать: 1");
  EXPECT_EQ(game.session().state(), GameState::kWelcome);
  EXPECT_TRUE(FindControl<QPushButton>(game, "checkAnswerButton")->isHidden());
}

// Sorting goes by value: games and shares as numbers, dates as dates, a player without games
// below every share; equal values keep the journal's order, and the chosen player stays chosen.
TEST_F(ResultsWindowTest, SortsNumbersAndDatesByValue) {
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  QTableView& table = *FindControl<QTableView>(window, "table");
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
      {kGamesColumn, Qt::DescendingOrder, {"Петя", "Маша", "Игрок", "Вова", "Аня"}},  // 10 4 1 1 0
      // 100, 75, 10, 0, none
      {kShareColumn, Qt::DescendingOrder, {"Игрок", "Маша", "Петя", "Вова", "Аня"}},
      {kShareColumn, Qt::AscendingOrder, {"Аня", "Вова", "Петя", "Маша", "Игрок"}},
      // none, 05.01.2024, 10.01.2024, 20.02.2024, 01.03.2025
      {kLastVisitColumn, Qt::AscendingOrder, {"Игрок", "Вова", "Аня", "Маша", "Петя"}},
      {kLastVisitColumn, Qt::DescendingOrder, {"Петя", "Маша", "Аня", "Вова", "Игрок"}},
      {kVisitsColumn, Qt::AscendingOrder, {"Игрок", "Петя", "Аня", "Вова", "Маша"}},  // 0 1 1 1 2
      {kNameColumn, Qt::DescendingOrder, {"Петя", "Маша", "Игрок", "Вова", "Аня"}},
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
  WritePlayers();
  ResultsWindow window(path_, Win1251("Петя"));
  ASSERT_EQ(window.chartedPlayer()->name, Win1251("Петя"));
  QTableView& table = *FindControl<QTableView>(window, "table");
  table.selectRow(1);  // Маша
  ASSERT_NE(window.chartedPlayer(), nullptr);
  EXPECT_EQ(window.chartedPlayer()->name, Win1251("Маша"));
  EXPECT_EQ(FindControl<QLabel>(window, "chartCaption")->text(),
            Q(u8"Игры игрока Маша по порядку и доля побед за каждое посещение"));

  const QChartView& games = *FindControl<QChartView>(window, "gamesChart");
  EXPECT_EQ(Points(games, Q(u8"Правильный ответ")),
            (std::vector<std::string>{"1:10", "2:12", "3:9", "4:8"}));
  EXPECT_EQ(Points(games, Q(u8"Ответ игрока")),
            (std::vector<std::string>{"1:10", "2:11", "3:9", "4:8"}));
  EXPECT_EQ(Points(games, Q(u8"Победа")), (std::vector<std::string>{"1:10", "3:9", "4:8"}));
  EXPECT_EQ(Points(games, Q(u8"Поражение")), (std::vector<std::string>{"2:11"}));
  EXPECT_EQ(Xs(games, Q(u8"Параметры изменены")), std::vector<std::string>{"4"});
  const auto lines = SeriesOf(games, Drawn::kLines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->pen().color(), results_colours::kRightTotal);
  EXPECT_EQ(lines[1]->pen().color(), results_colours::kAnswer);
  // Markers are pictures laid by one graphics item a series, not a scatter series' item each.
  const auto markers = SeriesOf(games, Drawn::kMarkers);
  ASSERT_EQ(markers.size(), 3u);
  for (const QXYSeries* series : markers)
    EXPECT_EQ(qobject_cast<const QScatterSeries*>(series), nullptr);
  EXPECT_EQ(MarkerColour(*markers[0]), results_colours::kVictory);
  EXPECT_EQ(MarkerColour(*markers[1]), results_colours::kDefeat);
  EXPECT_EQ(MarkerColour(*markers[2]), results_colours::kParameters);
  // Told apart also without colour.
  EXPECT_EQ(MarkerShape(*markers[0]), "circle");
  EXPECT_EQ(MarkerShape(*markers[1]), "diamond");
  EXPECT_EQ(MarkerShape(*markers[2]), "triangle");

  EXPECT_EQ(
      Points(*FindControl<QChartView>(window, "visitsChart"), Q(u8"Доля побед за посещение, %")),
      (std::vector<std::string>{"1:" + QString::number(200.0 / 3).toStdString(), "2:100"}));

  table.selectRow(0);  // Игрок: one game before any arrival
  EXPECT_EQ(window.chartedPlayer()->name, Win1251("Игрок"));
  // A line through one point would draw nothing: a lone game's lines are short segments.
  EXPECT_EQ(Points(games, Q(u8"Правильный ответ")), (std::vector<std::string>{"0.7:3", "1.3:3"}));
  EXPECT_EQ(Points(games, Q(u8"Победа")), std::vector<std::string>{"1:3"});
}

// Drawn, the two lines have their colours, the right totals above the lower answers; a single
// game's too.
TEST_F(ResultsWindowTest, DrawsTheRightTotalAboveTheLowerAnswers) {
  for (const int games : {20, 1}) {
    SCOPED_TRACE(games);
    std::vector<std::string> lines = {ArrivalLine("A", "01.02.2024 10:00:00")};
    for (int i = 0; i < games; ++i) lines.push_back(DefeatLine(60, 20));
    WriteJournal(lines);
    ResultsWindow window(path_, "A");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage picture = FindControl<QChartView>(window, "gamesChart")->grab().toImage();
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
    // The defeats' markers sit on the answers' line, laid over it.
    const std::vector<int> defeats = rowsOf(results_colours::kDefeat);
    ASSERT_FALSE(defeats.empty());
    EXPECT_NEAR(defeats[defeats.size() / 2], answer[answer.size() / 2], 2);
  }
}

struct UnreadCase {
  const char* what;
  // Puts what the case needs under the path; what it gives is kept while the window reads.
  std::function<std::shared_ptr<void>(const std::string& path)> make;
  const char8_t* notice;  // %1: the path
};

void PrintTo(const UnreadCase& c, std::ostream* out) { *out << c.what; }

class UnreadJournal : public ResultsWindowTest, public ::testing::WithParamInterface<UnreadCase> {};

// A journal that is missing or cannot be read gives an empty window saying why, at once: a
// journal another process holds is tried once, without a pause, since the game stands still
// meanwhile and a pause would draw from the game's generator.
TEST_P(UnreadJournal, GivesAnEmptyWindowSayingWhy) {
  const std::shared_ptr<void> kept = GetParam().make(path_);
  ScriptedGenerator pauses(std::vector<int>(300, 0));
  ProgramGeneratorOverride use(pauses);
  ResultsWindow window(path_, Win1251("Маша"));
  EXPECT_EQ(pauses.consumed(), 0u);
  const QLabel& notice = *FindControl<QLabel>(window, "notice");
  EXPECT_EQ(notice.text(), Q(GetParam().notice).arg(QString::fromStdString(path_)));
  EXPECT_FALSE(notice.isHidden());
  EXPECT_EQ(FindControl<QTableView>(window, "table")->model()->rowCount(), 0);
  EXPECT_EQ(window.chartedPlayer(), nullptr);
  EXPECT_TRUE(FindControl<QChartView>(window, "gamesChart")->chart()->series().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadJournal,
    ::testing::Values(
        UnreadCase{"missing", [](const std::string&) { return std::shared_ptr<void>(); },
                   u8"Журнала ещё нет: %1"},
        UnreadCase{"a folder",
                   [](const std::string& path) {
                     EXPECT_TRUE(QDir().mkpath(QString::fromStdString(path)));
                     return std::shared_ptr<void>();
                   },
                   u8"Журнал не прочитан: под именем %1 не файл."},
        UnreadCase{"longer than the game loads",
                   [](const std::string& path) {
                     WriteBytes(path, ArrivalLine("A", "01.02.2024 10:00:00") + "\r\n");
                     EXPECT_TRUE(ResizeFile(path, kLargestTextFile + 1));
                     return std::shared_ptr<void>();
                   },
                   u8"Журнал не прочитан: файл %1 слишком велик."},
        UnreadCase{"held by another process",
                   [](const std::string& path) -> std::shared_ptr<void> {
                     WriteBytes(path, ArrivalLine("A", "01.02.2024 10:00:00") + "\r\n");
                     auto holder = std::make_shared<ChildProcess>(
                         std::vector<std::string>{"hold", path, "exclusive"});
                     EXPECT_EQ(holder->ReadByte(), 'r');
                     return holder;
                   },
                   u8"Журнал не прочитан: файл %1 занят другой программой или закрыт для "
                   u8"чтения."}),
    [](const auto& info) { return std::to_string(info.index); });

// Names are the players' own texts: shown as typed, never read as markup.
TEST_F(ResultsWindowTest, NamesAreShownAsPlainText) {
  const std::string name = "<b>x</b><img src=a>";
  WriteJournal({ArrivalLine(name, "01.02.2024 10:00:00"), VictoryLine(1)});
  ResultsWindow window(path_, name);
  EXPECT_EQ(Rows(*FindControl<QTableView>(window, "table"))[0][kNameColumn], name);
  const QLabel& caption = *FindControl<QLabel>(window, "chartCaption");
  EXPECT_EQ(caption.textFormat(), Qt::PlainText);
  EXPECT_TRUE(caption.text().contains(QString::fromStdString(name)));
  EXPECT_TRUE(FindControl<QLabel>(window, "notice")->isHidden()) << "every line was recognised";
}

// The row chosen at opening: the current player's, else the first; none in an empty journal.
TEST_F(ResultsWindowTest, ChoosesTheCurrentPlayerOrElseTheFirstRow) {
  const struct {
    bool players;
    const char* current;
    std::vector<std::string> chosen;
  } cases[] = {
      {true, "Вова", {"Вова"}},
      {true, "Никто", {"Игрок"}},  // not in the journal: the first row, charted
      {false, "Маша", {}},
  };
  for (const auto& c : cases) {
    if (c.players) {
      WritePlayers();
    } else {
      WriteJournal({});
    }
    ResultsWindow window(path_, Win1251(c.current));
    EXPECT_EQ(Chosen(*FindControl<QTableView>(window, "table")), c.chosen) << c.current;
    if (c.chosen.empty()) {
      EXPECT_EQ(window.chartedPlayer(), nullptr) << c.current;
    } else {
      ASSERT_NE(window.chartedPlayer(), nullptr) << c.current;
      EXPECT_EQ(window.chartedPlayer()->name, Win1251(c.chosen.front().c_str())) << c.current;
    }
  }
}

// A player with more games than the plot has pixels across: runs of games, at most one point a
// pixel, thinned anew as the window grows and shrinks.
TEST_F(ResultsWindowTest, ShowsAtMostOnePointAPixelOfThePlotsWidth) {
  constexpr int kGames = 3000;
  std::vector<std::string> lines = {ArrivalLine("A", "01.02.2024 10:00:00")};
  for (int i = 0; i < kGames; ++i)
    lines.push_back(i % 4 == 0 ? DefeatLine(i % 50, 3) : VictoryLine(i % 50));
  WriteJournal(lines);
  ResultsWindow window(path_, "A");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QChartView& view = *FindControl<QChartView>(window, "gamesChart");
  std::vector<std::size_t> shown;
  for (const int width : {900, 1600, 500}) {
    window.resize(width, 650);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.width() > width - 60; }, 5000)) << width;
    QTest::qWait(20);  // the chart lays its plot out on a posted request
    const QChart& chart = *view.chart();
    const auto across = static_cast<std::size_t>(chart.plotArea().width());
    ASSERT_GT(across, 100u) << width;
    ASSERT_LT(across, static_cast<std::size_t>(kGames)) << width;
    const std::size_t run = (kGames + across - 1) / across;
    const std::size_t points = Points(view, Q(u8"Правильный ответ")).size();
    EXPECT_LE(points, across) << width;
    EXPECT_EQ(points, (kGames + run - 1) / run) << width;
    EXPECT_EQ(chart.axes(Qt::Horizontal).front()->titleText(), Q(u8"Игры (по %1 в точке)").arg(run))
        << width;
    shown.push_back(points);
  }
  EXPECT_LT(shown[0], shown[1]) << "a wider plot shows more";
  EXPECT_GT(shown[0], shown[2]) << "a narrower one fewer";
}

// A line with its points at most two device pixels apart, as the charts' lines are once they
// show a point a pixel, is drawn without smoothing; one with room between its points keeps it.
TEST(PlotLayer, TellsADenseLineByTheSpacingOfItsPoints) {
  struct Case {
    const char* what;
    int points;
    qreal across;  // from the first point to the last, in the chart's coordinates
    qreal deviceScale;
    bool dense;
  };
  const Case cases[] = {
      {"a point a pixel", 701, 700, 1, true},
      {"two pixels apart", 351, 700, 1, true},
      {"a little more than two pixels apart", 341, 700, 1, false},
      {"a game's eight pixels", 100, 792, 1, false},
      {"two pixels apart, but three device pixels at 150 %", 351, 700, 1.5, false},
      {"a point a pixel at 150 %", 701, 700, 1.5, true},
      {"drawn mirrored", 701, 700, -1, true},
      {"one point", 1, 0, 1, false},
      {"none", 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    QPolygonF places;
    for (int i = 0; i < c.points; ++i) {
      const qreal x = c.points > 1 ? 30 + c.across * i / (c.points - 1) : 30;
      places.append(QPointF(x, 100 + (i % 7) * 13));
    }
    EXPECT_EQ(PlotLayer::IsDense(places, c.deviceScale), c.dense) << c.what;
  }
}

// Drawn, a line of a few games has smooth edges, blended into the plot's white, and a line of
// thousands, a point a pixel, has none.
TEST_F(ResultsWindowTest, SmoothsTheLinesOfAFewGamesOnly) {
  for (const int games : {30, 3000}) {
    SCOPED_TRACE(games);
    std::vector<std::string> lines = {ArrivalLine("A", "01.02.2024 10:00:00")};
    // Answers zigzag well below the right totals, so that the answers' line lies on white.
    for (int i = 0; i < games; ++i) lines.push_back(DefeatLine(90, 5 + (i * 37) % 61));
    WriteJournal(lines);
    ResultsWindow window(path_, "A");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QChartView& view = *FindControl<QChartView>(window, "gamesChart");
    const QImage picture = view.grab().toImage();
    const QChart& chart = *view.chart();
    const QRect plot =
        view.mapFromScene(chart.mapToScene(chart.plotArea())).boundingRect().adjusted(3, 3, -3, -3);
    ASSERT_GT(plot.width(), 300);
    // A pixel between the answers' orange and white: orange laid partly over the plot.
    const QColor orange = results_colours::kAnswer;
    const auto blended = [&orange](QColor pixel) {
      if (pixel.red() < 250) return false;
      const double share = (255.0 - pixel.green()) / (255 - orange.green());
      const double blue = 255 - share * (255 - orange.blue());
      return share > 0.15 && share < 0.85 && std::abs(pixel.blue() - blue) < 6;
    };
    int blends = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
      for (int x = plot.left(); x <= plot.right(); ++x) blends += blended(picture.pixelColor(x, y));
    }
    if (games == 30) {
      EXPECT_GT(blends, 50);
    } else {
      EXPECT_EQ(blends, 0);
    }
  }
}

// The share's axis labels 0, 50 and 100 on a low plot, which has no room for five labels, and
// every 25 on a taller one; a window opened after another starts from the step the last one took
// and still takes its own.
TEST_F(ResultsWindowTest, LabelsTheSharesByTheHeightOfThePlot) {
  WritePlayers();
  const auto stepOf = [](const ResultsWindow& window) {
    const QChart& chart = *FindControl<QChartView>(window, "visitsChart")->chart();
    const auto* shares = qobject_cast<const QValueAxis*>(chart.axes(Qt::Vertical).value(0));
    return std::make_pair(chart.plotArea().height(),
                          shares != nullptr ? shares->tickInterval() : 0);
  };
  struct Case {
    int windowHeight;
    double step;
  };
  for (const Case c : {Case{1000, 25}, Case{600, 50}, Case{1000, 25}}) {
    SCOPED_TRACE(c.windowHeight);
    ResultsWindow window(path_, Win1251("Маша"));
    window.resize(860, c.windowHeight);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);  // the chart lays its plot out on a posted request
    const auto [plot, step] = stepOf(window);
    // Five labels need 24 pixels each.
    ASSERT_EQ(plot < 5 * 24, c.step == 50) << "the window's height gives a plot of " << plot;
    EXPECT_EQ(step, c.step);
  }
}

// The dots at 0 % and 100 % are whole inside the plot, not cut in half by its edge.
TEST_F(ResultsWindowTest, DrawsTheDotsOfEveryShareWhole) {
  WriteJournal({ArrivalLine("A", "01.02.2024 10:00:00"), VictoryLine(1),
                ArrivalLine("A", "02.02.2024 10:00:00"), DefeatLine(1, 2)});
  ResultsWindow window(path_, "A");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  const QChartView& view = *FindControl<QChartView>(window, "visitsChart");
  QChart& chart = *view.chart();
  const auto dots = SeriesOf(view, Drawn::kMarkers);
  ASSERT_EQ(dots.size(), 1u);
  ASSERT_EQ(Points(view, Q(u8"Доля побед за посещение, %")),
            (std::vector<std::string>{"1:100", "2:0"}));
  const qreal radius = dots[0]->markerSize() / 2;
  const QRectF plot = chart.plotArea();
  for (const QPointF& point : Shown(view, dots[0])) {
    const QPointF at = PositionOf(view, point);
    EXPECT_GE(at.y() - radius, plot.top()) << point.y();
    EXPECT_LE(at.y() + radius, plot.bottom()) << point.y();
  }
}

// Where the pointer rests on a marker, its point tells what it stands for; elsewhere nothing.
// A victory's marker, a change of parameters' mark, a visit's dot.
TEST_F(ResultsWindowTest, TellsThePointWhereThePointerRests) {
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  const QChartView* gamesChart = FindControl<QChartView>(window, "gamesChart");
  const QChartView* visitsChart = FindControl<QChartView>(window, "visitsChart");
  const PlayerSummary& player = *window.chartedPlayer();
  const std::vector<GameParameters> sets = {{7, 3, 2000, 4}};  // the journal's parameters line
  const std::vector<GamePoint> games = GamePoints(player.gameList, 100);
  const std::vector<VisitPoint> visits = VisitPoints(player.visitList, 100);
  ASSERT_EQ(games.size(), 4u);
  ASSERT_EQ(visits.size(), 2u);
  const auto markerOf = [](const QChartView& view, const QString& name, int index) {
    for (QAbstractSeries* series : view.chart()->series()) {
      if (series->name() != name) continue;
      return PositionOf(view, Shown(view, static_cast<QXYSeries*>(series)).value(index));
    }
    ADD_FAILURE() << "no series " << name.toStdString();
    return QPointF();
  };
  const struct {
    const char* what;
    const QChartView* view;
    QPointF at;  // in the chart's coordinates
    QString tip;
  } cases[] = {
      {"the second game, a defeat", gamesChart, markerOf(*gamesChart, Q(u8"Поражение"), 0),
       GameTip(games[1], player, sets)},
      {"the third game, a victory, a little off", gamesChart,
       markerOf(*gamesChart, Q(u8"Победа"), 1) + QPointF(2, -2), GameTip(games[2], player, sets)},
      {"the changed parameters' mark", gamesChart,
       markerOf(*gamesChart, Q(u8"Параметры изменены"), 0), GameTip(games[3], player, sets)},
      {"the second visit", visitsChart, markerOf(*visitsChart, QString(), 1), VisitTip(visits[1])},
      {"between the markers", gamesChart,
       (markerOf(*gamesChart, Q(u8"Поражение"), 0) +
        markerOf(*gamesChart, Q(u8"Параметры изменены"), 0)) /
           2,
       QString()},
      {"the games chart's corner", gamesChart, QPointF(3, 3), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointTipAt(*c.view->chart(), c.at), c.tip) << c.what;
  }
  // As the player meets it: the view's tool tip event where the pointer rests.
  QToolTip::hideText();
  const QPoint on = gamesChart->mapFromScene(gamesChart->chart()->mapToScene(cases[0].at));
  QHelpEvent rest(QEvent::ToolTip, on, gamesChart->viewport()->mapToGlobal(on));
  QApplication::sendEvent(gamesChart->viewport(), &rest);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), cases[0].tip);
  QToolTip::hideText();
}

// Tab goes through the table and the two buttons, never into a chart; the arrow keys move
// between players with the charts following; Esc closes the window.
TEST_F(ResultsWindowTest, KeyboardMovesThroughTableAndButtonsAndEscCloses) {
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTableView* table = FindControl<QTableView>(window, "table");
  EXPECT_EQ(QApplication::focusWidget(), table);
  std::vector<QWidget*> focused;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    focused.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(focused,
            (std::vector<QWidget*>{FindControl<QPushButton>(window, "saveButton"),
                                   FindControl<QPushButton>(window, "closeButton"), table}));
  EXPECT_EQ(FindControl<QChartView>(window, "gamesChart")->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(FindControl<QChartView>(window, "visitsChart")->focusPolicy(), Qt::NoFocus);

  QTest::keyClick(table, Qt::Key_Down);
  ASSERT_NE(window.chartedPlayer(), nullptr);
  EXPECT_EQ(window.chartedPlayer()->name, Win1251("Петя"));
  EXPECT_EQ(Points(*FindControl<QChartView>(window, "gamesChart"), Q(u8"Ответ игрока")).size(),
            10u);
  QTest::keyClick(table, Qt::Key_Up);
  QTest::keyClick(table, Qt::Key_Up);
  EXPECT_EQ(window.chartedPlayer()->name, Win1251("Игрок"));

  QTest::keyClick(table, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

// "Сохранить..." as CSV: the table as on screen, sorted as it is, for a Russian spreadsheet.
TEST_F(ResultsWindowTest, SavesTheTableInTheOrderOnScreen) {
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  FindControl<QTableView>(window, "table")->sortByColumn(kShareColumn, Qt::DescendingOrder);
  const QString file = folder_.filePath(QStringLiteral("итоги.csv"));
  ASSERT_TRUE(window.SaveAs(file, ResultsWindow::FileKind::kTable));
  EXPECT_EQ(ReadBytes(file.toStdString()),
            "\xEF\xBB\xBF"
            "Игрок;Посещений;Игр;Побед;Доля побед, %;Последнее посещение\r\n"
            "Игрок;0;1;1;100,0;\r\n"
            "Маша;2;4;3;75,0;20.02.2024\r\n"
            "Петя;1;10;1;10,0;01.03.2025\r\n"
            "Вова;1;1;0;0,0;05.01.2024\r\n"
            "Аня;1;0;0;;10.01.2024\r\n");
}

// The share as the command line's table gives it, in the window and in its file: rounded half
// up from the counts (23 of 80 games are 28.75 %, which a double reads as 28.74999...).
TEST_F(ResultsWindowTest, GivesTheShareAsTheCommandLineDoes) {
  const struct {
    int games, victories;
    const char* shown;
  } cases[] = {
      {80, 23, "28,8"}, {16, 1, "6,3"}, {3, 2, "66,7"}, {8, 1, "12,5"}, {2000, 1999, "100,0"}};
  for (const auto& c : cases) {
    std::vector<std::string> lines = {ArrivalLine("A", "01.02.2024 10:00:00")};
    for (int i = 0; i < c.games; ++i)
      lines.push_back(i < c.victories ? VictoryLine(5) : DefeatLine(5, 4));
    WriteJournal(lines);
    JournalSummary summary;
    ASSERT_EQ(SummariseJournal(path_, summary, false), FileStatus::kDone);
    const std::string command = ResultsTable(summary);
    const std::string row =
        "A\t1\t" + std::to_string(c.games) + "\t" + std::to_string(c.victories) + "\t";
    ASSERT_NE(command.find(row), std::string::npos) << command;
    std::string share = command.substr(command.find(row) + row.size());
    share = share.substr(0, share.find('\t'));
    std::replace(share.begin(), share.end(), '.', ',');
    EXPECT_EQ(share, c.shown) << c.victories << "/" << c.games;

    ResultsWindow window(path_, "A");
    EXPECT_EQ(Rows(*FindControl<QTableView>(window, "table"))[0][kShareColumn], share + " %")
        << c.victories << "/" << c.games;
    const QString file = folder_.filePath(QStringLiteral("итоги.csv"));
    ASSERT_TRUE(window.SaveAs(file, ResultsWindow::FileKind::kTable));
    EXPECT_NE(ReadBytes(file.toStdString())
                  .find("\r\nA;1;" + std::to_string(c.games) + ";" + std::to_string(c.victories) +
                        ";" + share + ";"),
              std::string::npos)
        << c.victories << "/" << c.games;
  }
}

// As PNG: the charted player's two charts in one picture, under a caption that names them.
TEST_F(ResultsWindowTest, SavesTheChartsAsOnePicture) {
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString file = folder_.filePath(QStringLiteral("итоги.png"));
  ASSERT_TRUE(window.SaveAs(file, ResultsWindow::FileKind::kPicture));
  QImage picture;
  ASSERT_TRUE(picture.load(file, "PNG"));
  const QSize games = FindControl<QChartView>(window, "gamesChart")->size();
  const QSize visits = FindControl<QChartView>(window, "visitsChart")->size();
  EXPECT_EQ(picture.width(), std::max(games.width(), visits.width()));
  EXPECT_GT(picture.height(), games.height() + visits.height());
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
  }
  for (const QColor& colour :
       {results_colours::kRightTotal, results_colours::kAnswer, results_colours::kShare}) {
    EXPECT_TRUE(colours.count(colour.rgb())) << colour.name().toStdString();
  }
}

// A file that cannot be written gets a box saying so, and nothing else changes: an existing file
// keeps its bytes.
TEST_F(ResultsWindowTest, AFileThatCannotBeWrittenIsReported) {
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  const QString folderAsFile = folder_.filePath(QStringLiteral("папка"));
  ASSERT_TRUE(QDir().mkpath(folderAsFile));
  const QString inMissingFolder = folder_.filePath(QStringLiteral("нет/итоги.csv"));
  for (const auto kind : {ResultsWindow::FileKind::kTable, ResultsWindow::FileKind::kPicture}) {
    for (const QString& file : {folderAsFile, inMissingFolder}) {
      MessageBoxWatch boxes;
      EXPECT_FALSE(window.SaveAs(file, kind)) << file.toStdString();
      ASSERT_EQ(boxes.seen.size(), 1u) << file.toStdString();
      EXPECT_TRUE(boxes.seen[0].text.contains(QDir::toNativeSeparators(file)));
      EXPECT_EQ(boxes.seen[0].format, Qt::PlainText);
    }
  }
  EXPECT_TRUE(QFileInfo(folderAsFile).isDir());
  EXPECT_FALSE(QFileInfo::exists(inMissingFolder));
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 1) << "only the journal";
}

// The button opens the file dialog with the two types, the table's first; cancelled, it writes
// nothing.
TEST_F(ResultsWindowTest, SaveButtonOffersTheTwoTypes) {
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QStringList filters;
  QString chosen;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    filters = dialog->nameFilters();
    chosen = dialog->selectedNameFilter();
    dialog->reject();
  });
  answer.start();
  FindControl<QPushButton>(window, "saveButton")->click();
  answer.stop();
  EXPECT_EQ(filters, (QStringList{Q(u8"Таблица CSV (*.csv)"), Q(u8"Рисунок PNG (*.png)")}));
  EXPECT_EQ(chosen, filters.value(0));
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 1) << "only the journal";
}

struct ReplaceCase {
  const char* what;
  bool picture;          // the picture's type chosen in the dialog (by the keyboard, as a player)
  const char* typed;     // the name typed into the dialog
  const char* existing;  // the file that is there already
  bool replace;          // the answer to the question
  bool dialogAsks;       // the file dialog's own question, else the window's after it
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.what; }

class SavingOverAFile : public ResultsWindowTest,
                        public ::testing::WithParamInterface<ReplaceCase> {};

// A name typed without its suffix where the file with the suffix is there: the dialog, which
// gives the name the chosen type's suffix itself, asks first, and "No" leaves the file as it
// was. A name with a dot of its own gets its suffix after the dialog, which then asks.
TEST_P(SavingOverAFile, AsksFirstAndKeepsTheFileUnlessTold) {
  const ReplaceCase& c = GetParam();
  WritePlayers();
  ResultsWindow window(path_, Win1251("Маша"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString existing = folder_.filePath(QString::fromUtf8(c.existing));
  WriteBytes(existing.toStdString(), "old");

  QStringList suffixes, questions;
  std::vector<bool> fromDialog;
  int dialogs = 0;
  QTimer player;
  player.setInterval(10);
  QObject::connect(&player, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box != nullptr && box->isVisible()) {
      questions << box->text();
      fromDialog.push_back(qobject_cast<QFileDialog*>(box->parentWidget()) != nullptr);
      box->button(c.replace ? QMessageBox::Yes : QMessageBox::No)->click();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (++dialogs > 1) {  // back in the dialog after "No"
      dialog->reject();
      return;
    }
    suffixes << dialog->defaultSuffix();
    if (c.picture) {
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      ASSERT_NE(types, nullptr);
      types->setFocus();
      QTest::keyClick(types, Qt::Key_Down);
      suffixes << dialog->defaultSuffix();
    }
    dialog->setDirectory(folder_.path());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromUtf8(c.typed));
    // Accepted from the event loop: the question runs a loop of its own, in which this timer
    // would not fire again.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  player.start();
  FindControl<QPushButton>(window, "saveButton")->click();
  player.stop();

  EXPECT_EQ(suffixes, c.picture ? QStringList({"csv", "png"}) : QStringList({"csv"}));
  ASSERT_EQ(questions.size(), 1) << "asked once, before anything was written";
  EXPECT_TRUE(questions[0].contains(QString::fromUtf8(c.existing))) << questions[0].toStdString();
  EXPECT_EQ(fromDialog, std::vector<bool>{c.dialogAsks});
  const std::string bytes = ReadBytes(existing.toStdString());
  if (c.replace) {
    EXPECT_NE(bytes, "old");
    EXPECT_EQ(bytes.substr(0, 4), c.picture ? "\x89PNG" : "\xEF\xBB\xBF\xD0") << "written whole";
  } else {
    EXPECT_EQ(bytes, "old");
  }
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 2) << "the journal and the file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavingOverAFile,
    ::testing::Values(ReplaceCase{"table, no", false, "итоги", "итоги.csv", false, true},
                      ReplaceCase{"table, yes", false, "итоги", "итоги.csv", true, true},
                      ReplaceCase{"picture, no", true, "итоги", "итоги.png", false, true},
                      ReplaceCase{"picture, yes", true, "итоги", "итоги.png", true, true},
                      ReplaceCase{"a dot in the name, no", true, "v1.2", "v1.2.png", false, false},
                      ReplaceCase{"a dot in the name, yes", false, "v1.2", "v1.2.csv", true,
                                  false}),
    [](const auto& info) { return std::to_string(info.index); });

// The type chosen in the dialog decides what is written, and a name typed without the type's
// suffix gets it.
TEST(ResultsWindowChoice, TheChosenTypeDecides) {
  using Kind = ResultsWindow::FileKind;
  const QString csv = ResultsWindow::FileFilter(Kind::kTable);
  const QString png = ResultsWindow::FileFilter(Kind::kPicture);
  const struct {
    const char* path;
    QString filter;
    const char* written;
    Kind kind;
  } cases[] = {
      {"/d/итоги", csv, "/d/итоги.csv", Kind::kTable},
      {"/d/итоги", png, "/d/итоги.png", Kind::kPicture},
      {"/d/итоги.CSV", csv, "/d/итоги.CSV", Kind::kTable},
      {"/d/итоги.png", png, "/d/итоги.png", Kind::kPicture},
      {"/d/итоги.png", csv, "/d/итоги.png.csv", Kind::kTable},  // the type, not the name, decides
      {"/d/v1.2", png, "/d/v1.2.png", Kind::kPicture},
  };
  for (const auto& c : cases) {
    const ResultsWindow::ChosenFile chosen =
        ResultsWindow::Chosen(QString::fromUtf8(c.path), c.filter);
    EXPECT_EQ(chosen.path, QString::fromUtf8(c.written)) << c.path;
    EXPECT_EQ(chosen.kind, c.kind) << c.path;
  }
}

}  // namespace
