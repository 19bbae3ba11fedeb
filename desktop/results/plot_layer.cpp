#include "desktop/results/plot_layer.h"

#include <QChart>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QValueAxis>
#include <QXYSeries>

#include <algorithm>

namespace {

// Where Qt Charts lays its series: over the plot's background, grid and axes, under the legend.
constexpr qreal kSeriesZ = 4;

// Points at most this many device pixels apart, on average across the plot, make a dense line.
constexpr qreal kDenseSpacing = 2;

}  // namespace

PlotLayer::PlotLayer(QChart* chart, const QValueAxis* x, const QValueAxis* y)
    : QGraphicsObject(chart), x_(x), y_(y), plot_(chart->plotArea()) {
  setZValue(kSeriesZ);
  setAcceptedMouseButtons(Qt::NoButton);
  // Painted once a plot size and set of points: the window's first paint, a grab of it and a tip
  // shown over it then only lay the picture again.
  setCacheMode(QGraphicsItem::DeviceCoordinateCache);
  QObject::connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
    prepareGeometryChange();
    plot_ = plot;
    update();
  });
  for (const QValueAxis* axis : {x, y}) {
    QObject::connect(axis, &QValueAxis::rangeChanged, this, [this] { update(); });
  }
}

const PlotLayer* PlotLayer::Of(const QChart& chart) {
  for (const QGraphicsItem* item : chart.childItems()) {
    if (const auto* layer = dynamic_cast<const PlotLayer*>(item)) return layer;
  }
  return nullptr;
}

void PlotLayer::setPoints(const QXYSeries* series, QList<QPointF> points) {
  const auto at = std::find_if(shown_.begin(), shown_.end(),
                               [series](const Shown& shown) { return shown.series == series; });
  if (at != shown_.end()) {
    at->points = std::move(points);
  } else {
    shown_.push_back({series, std::move(points)});
  }
  update();
}

QList<QPointF> PlotLayer::PointsOf(const QXYSeries* series) const {
  for (const Shown& shown : shown_) {
    if (shown.series == series) return shown.points;
  }
  return {};
}

PlotLayer::Mapping PlotLayer::CurrentMapping() const {
  // As Qt Charts maps a value into its plot: the range's low end at the left and bottom edges.
  const qreal xSpan = x_->max() - x_->min(), ySpan = y_->max() - y_->min();
  const qreal xScale = xSpan > 0 ? plot_.width() / xSpan : 0;
  const qreal yScale = ySpan > 0 ? -plot_.height() / ySpan : 0;
  return {xScale, plot_.left() - x_->min() * xScale, yScale, plot_.bottom() - y_->min() * yScale};
}

bool PlotLayer::IsDense(const QPolygonF& places, qreal deviceScale) {
  if (places.size() < 2) return false;
  const qreal across = std::abs(places.back().x() - places.front().x()) * std::abs(deviceScale);
  return across <= kDenseSpacing * static_cast<qreal>(places.size() - 1);
}

QPointF PlotLayer::PositionOf(const QPointF& value) const { return CurrentMapping()(value); }

void PlotLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (plot_.isEmpty()) return;
  const Mapping map = CurrentMapping();
  painter->setClipRect(plot_);
  painter->setBrush(Qt::NoBrush);
  const bool smooth = painter->testRenderHint(QPainter::Antialiasing);
  QPolygonF places;
  QList<QLineF> segments;
  for (const Shown& shown : shown_) {
    if (!shown.series->isVisible() || shown.points.isEmpty()) continue;
    places.clear();
    places.reserve(shown.points.size());
    for (const QPointF& value : shown.points) places.append(map(value));
    const QPen pen = shown.series->pen();
    if (pen.style() != Qt::NoPen) {
      // A segment at a time, as Qt Charts draws a solid line: a wide pen's polyline is stroked
      // as one shape whose crossings make the rasteriser split its work into bands, many times
      // slower.
      segments.clear();
      for (qsizetype i = 1; i < places.size(); ++i)
        segments.append(QLineF(places[i - 1], places[i]));
      painter->setPen(pen);
      painter->setRenderHint(QPainter::Antialiasing,
                             smooth && !IsDense(places, painter->deviceTransform().m11()));
      painter->drawLines(segments);
      painter->setRenderHint(QPainter::Antialiasing, smooth);
    }
    const QImage& marker = shown.series->lightMarker();
    if (marker.isNull()) continue;
    const qreal size = shown.series->markerSize();
    const QSizeF box(size, size);
    const QPointF half(size / 2, size / 2);
    for (const QPointF& place : std::as_const(places))
      painter->drawImage(QRectF(place - half, box), marker);
  }
}
