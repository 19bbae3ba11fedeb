#include "desktop/results/results_chart.h"

#include <QChart>
#include <QCursor>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QString Text(const char8_t* utf8) { return QString::fromUtf8(utf8); }

// Consecutive items in runs of one size, so that there are at most mostPoints runs.
std::size_t RunLength(std::size_t count, std::size_t mostPoints) {
  const std::size_t most = std::max<std::size_t>(mostPoints, 1);
  return std::max<std::size_t>(1, (count + most - 1) / most);
}

QLineSeries* Line(const QString& name, const QColor& colour, qreal width) {
  auto* series = new QLineSeries;
  series->setName(name);
  QPen pen(colour, width);
  pen.setCapStyle(Qt::FlatCap);
  series->setPen(pen);
  return series;
}

QScatterSeries* Markers(const QString& name, const QColor& colour,
                        QScatterSeries::MarkerShape shape, qreal size) {
  auto* series = new QScatterSeries;
  series->setName(name);
  series->setMarkerShape(shape);
  series->setMarkerSize(size);
  series->setColor(colour);
  series->setBorderColor(colour.darker(130));
  return series;
}

// A step of 1, 2 or 5 times a power of ten that cuts span into at most most pieces.
double NiceStep(double span, int most) {
  double step = 1;
  for (;;) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      if (span / (step * factor) <= most) return step * factor;
    }
    step *= 10;
  }
}

// Ticks at whole, round numbers, and the range exactly as given: the axis of games ends at the
// last game, not at the next round number.
QValueAxis* Axis(const QString& title, double low, double high, int mostTicks) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  axis->setLabelFormat(QStringLiteral("%d"));
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(NiceStep(high - low, mostTicks));
  return axis;
}

// Every series on the two axes.
void Attach(QChart& chart, QValueAxis* x, QValueAxis* y) {
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart.series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

// A chart with little room around it: the window shows two of them under the table.
QChart* NewChart() {
  auto* chart = new QChart;
  chart->setMargins(QMargins(4, 4, 8, 2));
  chart->setBackgroundRoundness(0);
  return chart;
}

QChart* EmptyChart() {
  QChart* chart = NewChart();
  chart->legend()->setVisible(false);
  return chart;
}

QString ParametersText(const GameParameters& p) {
  return QStringLiteral("seria = %1; strok = %2; timeri = %3; trud = %4")
      .arg(p.seria)
      .arg(p.strok)
      .arg(p.timeri)
      .arg(p.trud);
}

QString GameTip(const GamePoint& point, const std::vector<GameParameters>& parameterSets) {
  QString tip;
  if (point.games == 1) {
    tip = Text(u8"Игра %1: правильный ответ %2, ответ %3 — %4")
              .arg(point.game)
              .arg(point.rightTotal)
              .arg(point.answer)
              .arg(point.IsVictory() ? Text(u8"победа") : Text(u8"поражение"));
  } else {
    tip = Text(u8"Игры %1–%2: побед %3 из %4")
              .arg(std::ceil(point.game - point.games / 2.0))
              .arg(std::ceil(point.game - point.games / 2.0) + point.games - 1)
              .arg(point.victories)
              .arg(point.games);
  }
  if (point.parameters >= 0 && static_cast<std::size_t>(point.parameters) < parameterSets.size()) {
    tip += Text(u8"\nПараметры: ") + ParametersText(parameterSets[point.parameters]);
  }
  if (point.parametersChanged) tip += Text(u8"\nПеред этим параметры изменились");
  return tip;
}

}  // namespace

std::vector<GamePoint> GamePoints(const std::vector<GameRecord>& games, std::size_t mostPoints) {
  const std::size_t run = RunLength(games.size(), mostPoints);
  std::vector<GamePoint> points;
  points.reserve((games.size() + run - 1) / run);
  for (std::size_t first = 0; first < games.size(); first += run) {
    const std::size_t end = std::min(games.size(), first + run);
    GamePoint point;
    double right = 0, answer = 0;
    for (std::size_t i = first; i < end; ++i) {
      right += games[i].rightTotal;
      answer += games[i].answer;
      point.victories += games[i].victory ? 1 : 0;
      point.parametersChanged = point.parametersChanged || games[i].parametersChanged;
    }
    point.games = static_cast<int>(end - first);
    point.game = (static_cast<double>(first + 1) + static_cast<double>(end)) / 2.0;
    point.rightTotal = right / point.games;
    point.answer = answer / point.games;
    point.parameters = games[end - 1].parameters;
    points.push_back(point);
  }
  return points;
}

std::vector<VisitPoint> VisitPoints(const std::vector<VisitRecord>& visits,
                                    std::size_t mostPoints) {
  std::vector<std::size_t> played;  // indices of the visits with games
  for (std::size_t i = 0; i < visits.size(); ++i) {
    if (visits[i].games > 0) played.push_back(i);
  }
  const std::size_t run = RunLength(played.size(), mostPoints);
  std::vector<VisitPoint> points;
  for (std::size_t first = 0; first < played.size(); first += run) {
    const std::size_t end = std::min(played.size(), first + run);
    VisitPoint point;
    double number = 0;
    for (std::size_t i = first; i < end; ++i) {
      number += static_cast<double>(played[i] + 1);
      point.games += visits[played[i]].games;
      point.victories += visits[played[i]].victories;
    }
    point.visit = number / static_cast<double>(end - first);
    point.share = 100.0 * point.victories / point.games;
    point.date = visits[played[first]].date;
    points.push_back(point);
  }
  return points;
}

QChart* MakeGamesChart(const PlayerSummary& player,
                       const std::vector<GameParameters>& parameterSets) {
  if (player.gameList.empty()) return EmptyChart();
  const auto points =
      std::make_shared<const std::vector<GamePoint>>(GamePoints(player.gameList, kMostChartPoints));
  // Markers shrink where points crowd, so that the lines still show between them.
  const qreal markerSize = points->size() > 100 ? 5.0 : 8.0;

  auto* right = Line(Text(u8"Правильный ответ"), results_colours::kRightTotal, 3.0);
  auto* answer = Line(Text(u8"Ответ игрока"), results_colours::kAnswer, 2.0);
  auto* victories = Markers(Text(u8"Победа"), results_colours::kVictory,
                            QScatterSeries::MarkerShapeCircle, markerSize);
  auto* defeats = Markers(Text(u8"Поражение"), results_colours::kDefeat,
                          QScatterSeries::MarkerShapeRotatedRectangle, markerSize + 1);
  auto* changes = Markers(Text(u8"Параметры изменены"), results_colours::kParameters,
                          QScatterSeries::MarkerShapeTriangle, 9.0);

  double low = 0, high = 1;
  for (const GamePoint& point : *points) high = std::max({high, point.rightTotal});
  // An answer far off the mark (a slip of the keyboard) would squeeze every other game into a
  // line; the axis follows the answers only up to twice the largest total.
  const double roof = 2 * high + 10;
  for (const GamePoint& point : *points) {
    high = std::max(high, std::min(point.answer, roof));
    low = std::min({low, point.rightTotal, std::max(point.answer, -roof)});
  }
  // Room above the highest point for the marks of changed parameters, whole inside the plot.
  const double top = high + std::max(2.0, (high - low) * 0.14);
  const double markAt = high + (top - high) * 0.55;

  QList<QPointF> rightPoints, answerPoints, victoryPoints, defeatPoints, changePoints;
  for (const GamePoint& point : *points) {
    rightPoints.append({point.game, point.rightTotal});
    answerPoints.append({point.game, point.answer});
    (point.IsVictory() ? victoryPoints : defeatPoints).append({point.game, point.answer});
    if (point.parametersChanged) changePoints.append({point.game, markAt});
  }
  right->replace(rightPoints);
  answer->replace(answerPoints);
  victories->replace(victoryPoints);
  defeats->replace(defeatPoints);
  changes->replace(changePoints);

  QChart* chart = NewChart();
  for (QAbstractSeries* series :
       std::initializer_list<QAbstractSeries*>{right, answer, victories, defeats, changes}) {
    chart->addSeries(series);
  }
  if (changePoints.isEmpty()) chart->legend()->markers(changes).value(0)->setVisible(false);
  chart->legend()->setAlignment(Qt::AlignBottom);
  const double last = static_cast<double>(player.gameList.size());
  Attach(*chart,
         Axis(points->front().games > 1
                  ? Text(u8"Игры (по %1 в точке)").arg(points->front().games)
                  : Text(u8"Игры"),
              0.5, last + 0.5, 12),
         Axis(Text(u8"Кубиков"), low, top, 6));

  // A marker tells its game when the pointer rests on it.
  const auto sets = std::make_shared<const std::vector<GameParameters>>(parameterSets);
  for (QScatterSeries* series : {victories, defeats, changes}) {
    QObject::connect(series, &QScatterSeries::hovered, chart,
                     [points, sets](const QPointF& at, bool on) {
                       if (!on) {
                         QToolTip::hideText();
                         return;
                       }
                       const auto nearest = std::min_element(
                           points->begin(), points->end(), [&at](const auto& a, const auto& b) {
                             return std::abs(a.game - at.x()) < std::abs(b.game - at.x());
                           });
                       if (nearest != points->end()) {
                         QToolTip::showText(QCursor::pos(), GameTip(*nearest, *sets));
                       }
                     });
  }
  return chart;
}

QChart* MakeVisitsChart(const PlayerSummary& player) {
  const std::vector<VisitPoint> points = VisitPoints(player.visitList, kMostChartPoints);
  if (points.empty()) return EmptyChart();
  auto* line = Line(Text(u8"Доля побед за посещение, %"), results_colours::kShare, 2.0);
  auto* dots = Markers(QString(), results_colours::kShare, QScatterSeries::MarkerShapeCircle,
                       points.size() > 100 ? 4.0 : 7.0);
  QList<QPointF> at;
  for (const VisitPoint& point : points) at.append({point.visit, point.share});
  line->replace(at);
  dots->replace(at);
  QChart* chart = NewChart();
  chart->addSeries(line);
  chart->addSeries(dots);
  // The axis says what the line is; the window's height goes to the plot.
  chart->legend()->setVisible(false);
  Attach(*chart,
         Axis(Text(u8"Посещения"), 0.5, static_cast<double>(player.visitList.size()) + 0.5, 12),
         Axis(Text(u8"Побед, %"), 0, 100, 4));
  return chart;
}
