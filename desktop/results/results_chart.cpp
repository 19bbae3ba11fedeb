#include "desktop/results/results_chart.h"

#include "desktop/results/chart_points.h"
#include "desktop/results/plot_layer.h"
#include "desktop/results/point_tips.h"
#include "desktop/widgets/interface_text.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

QLineSeries* Line(const QString& name, const QColor& colour, qreal width) {
  auto* series = new QLineSeries;
  series->setName(name);
  QPen pen(colour, width);
  pen.setCapStyle(Qt::FlatCap);
  series->setPen(pen);
  return series;
}

// The markers' shapes: victories, defeats and parameter changes told apart also without colour.
enum class MarkerShape { kCircle, kDiamond, kTriangle };

// One marker's picture: the shape filled with the colour, outlined a little darker, at the
// resolution of the sharpest screen.
QImage MarkerImage(MarkerShape shape, const QColor& colour, int size) {
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour.darker(130), 1.0));
  painter.setBrush(colour);
  const QRectF box = QRectF(0, 0, size, size).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPointF centre = box.center();
  switch (shape) {
    case MarkerShape::kCircle:
      painter.drawEllipse(box);
      break;
    case MarkerShape::kDiamond:
      painter.drawPolygon(
          QPolygonF({QPointF(centre.x(), box.top()), QPointF(box.right(), centre.y()),
                     QPointF(centre.x(), box.bottom()), QPointF(box.left(), centre.y())}));
      break;
    case MarkerShape::kTriangle:
      painter.drawPolygon(
          QPolygonF({QPointF(centre.x(), box.top()), box.bottomRight(), box.bottomLeft()}));
      break;
  }
  return image;
}

// The legend shows a marker series by its shape and colour, whatever size its markers have.
QLegend::MarkerShape LegendShape(MarkerShape shape) {
  switch (shape) {
    case MarkerShape::kCircle:
      return QLegend::MarkerShapeCircle;
    case MarkerShape::kDiamond:
      return QLegend::MarkerShapeRotatedRectangle;
    case MarkerShape::kTriangle:
      break;
  }
  return QLegend::MarkerShapeTriangle;
}

// A series of markers without a line between them: the chart's layer lays its picture at each
// point. A scatter series would make every marker a graphics item of its own, and a chart with a
// point a pixel would take most of the window's opening to build them. The pen keeps the colour,
// for the legend, but draws nothing.
struct Markers {
  QLineSeries* series;
  MarkerShape shape;
  QColor colour;

  Markers(const QString& name, const QColor& colour, MarkerShape shape, int size)
      : series(new QLineSeries), shape(shape), colour(colour) {
    series->setName(name);
    QPen pen(colour);
    pen.setStyle(Qt::NoPen);
    series->setPen(pen);
    Resize(size);
  }

  void Resize(int size) const {
    if (series->markerSize() == size && !series->lightMarker().isNull()) return;
    series->setMarkerSize(size);
    series->setLightMarker(MarkerImage(shape, colour, size));
  }

  // Once the series is on a chart with a legend.
  void ShowInLegend(const QChart& chart) const {
    for (QLegendMarker* marker : chart.legend()->markers(series)) {
      marker->setShape(LegendShape(shape));
      marker->setPen(QPen(colour.darker(130)));
    }
  }
};

// Ticks at whole, round numbers from 0 on, and the range exactly as given: the axis of games
// ends at the last game, not at the next round number.
QValueAxis* Axis(const QString& title, double low, double high, double step) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  axis->setRange(low, high);
  axis->setLabelFormat(QStringLiteral("%d"));
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  return axis;
}

// Every series on the two axes, and the layer that draws their points.
PlotLayer* Attach(QChart& chart, QValueAxis* x, QValueAxis* y) {
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart.series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
  return new PlotLayer(&chart, x, y);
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

// Fills the chart for the width its kind's last plot had, and thins it again whenever its plot's
// width in pixels changes: refill gets the number of points the plot now has room for, and
// lastOfKind (a member of layout) keeps it for the next chart of the kind.
void FollowPlotWidth(QChart* chart, std::function<void(std::size_t)> refill,
                     std::shared_ptr<ChartLayoutMemory> layout,
                     std::size_t ChartLayoutMemory::*lastOfKind) {
  refill((*layout).*lastOfKind);
  QObject::connect(chart, &QChart::plotAreaChanged, chart,
                   [refill = std::move(refill), layout = std::move(layout), lastOfKind,
                    last = std::size_t{0}](const QRectF& plot) mutable {
                     const std::size_t most = PointsAcross(plot);
                     (*layout).*lastOfKind = most;
                     if (most == last) return;
                     last = most;
                     refill(most);
                   });
}

// Gives the chart its tips: the markers of the points shown are at markersOf(point) in the
// values of the series' axes, each marker size pixels across.
template <typename Point>
void GiveTips(QChart* chart, const PlotLayer* layer,
              std::shared_ptr<const std::vector<Point>> shown,
              std::function<std::vector<QPointF>(const Point&)> markersOf,
              std::function<qreal()> size, std::function<QString(const Point&)> tip) {
  new PointTips(chart, [=](const QPointF& at, QRectF& marker) {
    std::vector<QPointF> places;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < shown->size(); ++i) {
      for (const QPointF& value : markersOf((*shown)[i])) {
        places.push_back(layer->PositionOf(value));
        owners.push_back(i);
      }
    }
    const std::optional<MarkerHit> hit = MarkerAt(places, at, size());
    if (!hit) return QString();
    marker = hit->box;
    return tip((*shown)[owners[hit->index]]);
  });
}

}  // namespace

QChart* MakeGamesChart(const PlayerSummary& player,
                       const std::vector<GameParameters>& parameterSets,
                       const std::shared_ptr<ChartLayoutMemory>& layout) {
  const std::vector<GameRecord>& games = player.gameList;
  if (games.empty()) return EmptyChart();

  auto* right = Line(UiText(u8"Правильный ответ"), results_colours::kRightTotal, 3.0);
  auto* answer = Line(UiText(u8"Ответ игрока"), results_colours::kAnswer, 2.0);
  const Markers victories(UiText(u8"Победа"), results_colours::kVictory, MarkerShape::kCircle, 8);
  const Markers defeats(UiText(u8"Поражение"), results_colours::kDefeat, MarkerShape::kDiamond, 9);
  const Markers changes(UiText(u8"Параметры изменены"), results_colours::kParameters,
                        MarkerShape::kTriangle, 9);

  // From the games, not from the points shown: the axis, its labels and so the plot's width stay
  // as they are when the plot's width thins the points anew.
  const CubesRange cubes = GamesCubesRange(games);
  const double markAt = cubes.marksAt;

  QChart* chart = NewChart();
  for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{
           right, answer, victories.series, defeats.series, changes.series}) {
    chart->addSeries(series);
  }
  chart->legend()->setAlignment(Qt::AlignBottom);
  for (const Markers* markers : {&victories, &defeats, &changes}) markers->ShowInLegend(*chart);
  const double count = static_cast<double>(games.size());
  auto* gamesAxis = Axis(UiText(u8"Игры"), 0.5, count + 0.5, NiceStep(count, 12));
  PlotLayer* layer = Attach(
      *chart, gamesAxis,
      Axis(UiText(u8"Кубиков"), cubes.bottom, cubes.top, NiceStep(cubes.top - cubes.bottom, 6)));

  // The points shown, shared with the tips; replaced whole when the plot's width changes.
  const auto shown = std::make_shared<std::vector<GamePoint>>();
  const auto fill = [=, &games](std::size_t most) {
    const std::size_t run = RunLength(games.size(), most);
    if (!shown->empty() && static_cast<std::size_t>(shown->front().games) == run) return;
    *shown = GamePoints(games, most);
    QList<QPointF> rightPoints, answerPoints, victoryPoints, defeatPoints, changePoints;
    for (const GamePoint& point : *shown) {
      rightPoints.append({point.game, point.rightTotal});
      answerPoints.append({point.game, point.answer});
      (point.isVictory() ? victoryPoints : defeatPoints).append({point.game, point.answer});
      if (point.parametersChanged) changePoints.append({point.game, markAt});
    }
    layer->setPoints(right, LinePoints(rightPoints));
    layer->setPoints(answer, LinePoints(answerPoints));
    victories.Resize(MarkerSize(shown->size(), 8));
    defeats.Resize(MarkerSize(shown->size(), 9));
    layer->setPoints(victories.series, victoryPoints);
    layer->setPoints(defeats.series, defeatPoints);
    layer->setPoints(changes.series, changePoints);
    gamesAxis->setTitleText(run > 1 ? UiText(u8"Игры (по %1 в точке)").arg(run) : UiText(u8"Игры"));
  };
  FollowPlotWidth(chart, fill, layout, &ChartLayoutMemory::gamesPlotWidth);
  const bool anyChange = std::any_of(games.begin(), games.end(),
                                     [](const GameRecord& game) { return game.parametersChanged; });
  if (!anyChange) chart->legend()->markers(changes.series).value(0)->setVisible(false);

  // A marker tells its game when the pointer rests on it.
  GiveTips<GamePoint>(
      chart, layer, shown,
      [markAt](const GamePoint& point) {
        std::vector<QPointF> at = {{point.game, point.answer}};
        if (point.parametersChanged) at.emplace_back(point.game, markAt);
        return at;
      },
      [series = defeats.series] { return series->markerSize(); },
      [&player, &parameterSets](const GamePoint& point) {
        return GameTip(point, player, parameterSets);
      });
  return chart;
}

QChart* MakeVisitsChart(const PlayerSummary& player,
                        const std::shared_ptr<ChartLayoutMemory>& layout) {
  const std::vector<VisitRecord>& visits = player.visitList;
  if (std::none_of(visits.begin(), visits.end(),
                   [](const VisitRecord& visit) { return visit.games > 0; })) {
    return EmptyChart();
  }
  auto* line = Line(UiText(u8"Доля побед за посещение, %"), results_colours::kShare, 2.0);
  const Markers dots(QString(), results_colours::kShare, MarkerShape::kCircle, 7);
  QChart* chart = NewChart();
  chart->addSeries(line);
  chart->addSeries(dots.series);
  // The axis says what the line is; the window's height goes to the plot.
  chart->legend()->setVisible(false);
  const double count = static_cast<double>(visits.size());
  // The share's axis reaches a little past 0 and 100 %, so that the dots there are drawn whole
  // rather than cut in half by the plot's edge; its ticks stay at the round shares.
  QValueAxis* shares = Axis(UiText(u8"Побед, %"), -8, 108, layout->sharesStep);
  PlotLayer* layer =
      Attach(*chart, Axis(UiText(u8"Посещения"), 0.5, count + 0.5, NiceStep(count, 12)), shares);
  // A low plot (a small screen) has no room for five labels, which would be cut to dots: three.
  QObject::connect(chart, &QChart::plotAreaChanged, shares, [shares, layout](const QRectF& plot) {
    layout->sharesStep = SharesStep(plot.height());
    shares->setTickInterval(layout->sharesStep);
  });

  const auto shown = std::make_shared<std::vector<VisitPoint>>();
  const auto fill = [=, &visits](std::size_t most) {
    std::vector<VisitPoint> points = VisitPoints(visits, most);
    if (!shown->empty() && points.size() == shown->size()) return;
    *shown = std::move(points);
    QList<QPointF> at;
    for (const VisitPoint& point : *shown) at.append({point.visit, point.share});
    layer->setPoints(line, at);
    dots.Resize(MarkerSize(shown->size(), 7));
    layer->setPoints(dots.series, at);
  };
  FollowPlotWidth(chart, fill, layout, &ChartLayoutMemory::visitsPlotWidth);
  // A dot tells its visit's date and victories.
  GiveTips<VisitPoint>(
      chart, layer, shown,
      [](const VisitPoint& point) {
        return std::vector<QPointF>{{point.visit, point.share}};
      },
      [series = dots.series] { return series->markerSize(); }, VisitTip);
  return chart;
}

QString PointTipAt(const QChart& chart, const QPointF& at, QRectF* marker) {
  const auto* tips = chart.findChild<const PointTips*>(QString(), Qt::FindDirectChildrenOnly);
  QRectF box;
  const QString tip = tips != nullptr ? tips->At(at, box) : QString();
  if (marker != nullptr) *marker = box;
  return tip;
}

namespace {

// Answers the view's tool tip events with the tip of the marker under the pointer, of whichever
// chart the view shows then.
class ChartViewTips final : public QObject {
 public:
  explicit ChartViewTips(QChartView& view) : QObject(&view), view_(view) {
    view.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || watched != view_.viewport() ||
        view_.chart() == nullptr) {
      return false;
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QChart& chart = *view_.chart();
    const QPointF at = chart.mapFromScene(view_.mapToScene(help->pos()));
    QRectF marker;
    const QString tip = PointTipAt(chart, at, &marker);
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    // The tip stays while the pointer is on the marker.
    const QRect around =
        view_.mapFromScene(chart.mapToScene(marker))
            .boundingRect()
            .adjusted(-int(kTipReach), -int(kTipReach), int(kTipReach), int(kTipReach));
    QToolTip::showText(help->globalPos(), tip, view_.viewport(), around);
    return true;
  }

 private:
  QChartView& view_;
};

}  // namespace

void ShowPointTips(QChartView& view) { new ChartViewTips(view); }
