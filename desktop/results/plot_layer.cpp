#include "desktop/results/plot_layer.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineF>
#include <QPolygonF>
#include <QTransform>
#include <QValueAxis>
#include <QXYSeries>

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

namespace {

// Where Qt Charts lays its series: over the plot's background, grid and axes, under the legend.
constexpr qreal kSeriesZ = 4;

bool drawAhead = true;

bool IsWhole(qreal value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

void PlotLayer::DrawAhead(bool ahead) { drawAhead = ahead; }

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
    Changed();
  });
  for (const QValueAxis* axis : {x, y}) {
    QObject::connect(axis, &QValueAxis::rangeChanged, this, [this] { Changed(); });
  }
}

const PlotLayer* PlotLayer::Of(const QChart& chart) {
  for (const QGraphicsItem* item : chart.childItems()) {
    if (const auto* layer = dynamic_cast<const PlotLayer*>(item)) return layer;
  }
  return nullptr;
}

void PlotLayer::SetPoints(const QXYSeries* series, QList<QPointF> points) {
  const auto at = std::find_if(shown_.begin(), shown_.end(),
                               [series](const Shown& shown) { return shown.series == series; });
  if (at != shown_.end()) {
    at->points = std::move(points);
  } else {
    shown_.push_back({series, std::move(points)});
    QObject::connect(series, &QAbstractSeries::visibleChanged, this, [this] { Changed(); });
  }
  Changed();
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

QPointF PlotLayer::PositionOf(const QPointF& value) const { return CurrentMapping()(value); }

PlotLayer::Drawing PlotLayer::Snapshot() const {
  Drawing drawing{plot_, CurrentMapping(), {}};
  for (const Shown& shown : shown_) {
    if (!shown.series->isVisible() || shown.points.isEmpty()) continue;
    drawing.series.push_back(
        {shown.points, shown.series->pen(), shown.series->lightMarker(), shown.series->markerSize()});
  }
  return drawing;
}

void PlotLayer::Draw(QPainter& painter, const Drawing& drawing) {
  painter.setClipRect(drawing.plot);
  painter.setBrush(Qt::NoBrush);
  QPolygonF places;
  QList<QLineF> segments;
  for (const Drawing::Series& series : drawing.series) {
    places.clear();
    places.reserve(series.points.size());
    for (const QPointF& value : series.points) places.append(drawing.map(value));
    if (series.pen.style() != Qt::NoPen) {
      // A segment at a time, as Qt Charts draws a solid line: a wide pen's polyline is stroked
      // as one shape whose crossings make the rasteriser split its work into bands, many times
      // slower.
      segments.clear();
      for (qsizetype i = 1; i < places.size(); ++i)
        segments.append(QLineF(places[i - 1], places[i]));
      painter.setPen(series.pen);
      painter.drawLines(segments);
    }
    if (series.marker.isNull()) continue;
    const QSizeF box(series.markerSize, series.markerSize);
    const QPointF half(series.markerSize / 2, series.markerSize / 2);
    for (const QPointF& place : std::as_const(places))
      painter.drawImage(QRectF(place - half, box), series.marker);
  }
}

void PlotLayer::Changed() {
  ++state_;
  update();
  if (!drawAhead || aheadAsked_) return;
  aheadAsked_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        aheadAsked_ = false;
        BeginAhead();
      },
      Qt::QueuedConnection);
}

void PlotLayer::BeginAhead() {
  if (plot_.isEmpty() || scene() == nullptr || scene()->views().isEmpty()) return;
  // The scale and the hints of the view that will paint the layer.
  const QGraphicsView* view = scene()->views().front();
  const qreal ratio = view->devicePixelRatioF();
  // The picture covers the plot in whole pixels of that scale.
  const QRect pixels(QPoint(static_cast<int>(std::floor(plot_.left() * ratio)),
                            static_cast<int>(std::floor(plot_.top() * ratio))),
                     QPoint(static_cast<int>(std::ceil(plot_.right() * ratio)) - 1,
                            static_cast<int>(std::ceil(plot_.bottom() * ratio)) - 1));
  auto ahead = std::make_unique<Ahead>();
  ahead->state = state_;
  ahead->ratio = ratio;
  ahead->hints = view->renderHints();
  ahead->origin = QPointF(pixels.topLeft()) / ratio;
  // Made on this thread, whose heap has the room that earlier pictures freed: another thread's
  // heap would fault in fresh pages for it every time.
  QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return;  // no memory for it: the paint draws in place
  picture.setDevicePixelRatio(ratio);
  try {
    ahead->drawing = std::async(std::launch::async, [drawing = Snapshot(),
                                                     picture = std::move(picture),
                                                     hints = ahead->hints,
                                                     origin = ahead->origin]() mutable {
      try {
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHints(hints);
        painter.translate(-origin);
        Draw(painter, drawing);
      } catch (const std::exception&) {
        return QImage();  // the paint draws in place, and meets the failure there if it lasts
      }
      return std::move(picture);
    });
  } catch (const std::system_error&) {
    return;  // no thread to draw on: the paint draws in place
  }
  // A picture still being drawn for an older state is waited for here, by its future.
  ahead_ = std::move(ahead);
}

const QImage* PlotLayer::PictureFor(const QPainter& painter) {
  if (ahead_ == nullptr || ahead_->state != state_ || painter.renderHints() != ahead_->hints) {
    return nullptr;
  }
  // The painter must put the picture's pixels on whole pixels of the same scale.
  const QTransform device = painter.deviceTransform();
  const QPointF corner = device.map(ahead_->origin);
  if (device.type() > QTransform::TxScale || !qFuzzyCompare(device.m11(), ahead_->ratio) ||
      !qFuzzyCompare(device.m22(), ahead_->ratio) || !IsWhole(corner.x()) ||
      !IsWhole(corner.y())) {
    return nullptr;
  }
  if (ahead_->drawing.valid()) ahead_->picture = ahead_->drawing.get();
  return ahead_->picture.isNull() ? nullptr : &ahead_->picture;
}

void PlotLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (plot_.isEmpty()) return;
  if (const QImage* picture = PictureFor(*painter)) {
    painter->drawImage(ahead_->origin, *picture);
    return;
  }
  Draw(*painter, Snapshot());
}
