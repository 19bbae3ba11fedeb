// What the series of a chart show, drawn by one graphics item over the chart's plot instead of
// by each series' own item.
//
// Qt Charts outlines the whole path of a line series (and adds a box for every marker) for hit
// testing each time its points or the plot change, and draws the line a segment at a time: with a
// point a pixel, that took most of the results window's opening. The series stay on the chart
// without points of their own: their names, pens and marker pictures make the legend and tell
// the layer how to draw the points it holds for them. The layer takes no pointer events; the
// charts' tips find their points from the view's pointer position.
//
// The picture is drawn ahead, on a thread of its own, as soon as the plot and the points are
// known: the window lays itself out and paints its table and axes meanwhile, and the layer's
// paint then only lays the finished picture. Where the paint asks for another picture than the
// one drawn ahead (a scale or a place between pixels that was not foreseen), it draws in place.
#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

class QChart;
class QValueAxis;
class QXYSeries;

class PlotLayer final : public QGraphicsObject {
 public:
  // Over the plot of chart, in the ranges of its axes x and y; a child of the chart, which
  // deletes it.
  PlotLayer(QChart* chart, const QValueAxis* x, const QValueAxis* y);

  // The layer of a chart; null for a chart without one.
  static const PlotLayer* Of(const QChart& chart);

  // The points shown for series: a line through them with the series' pen (none for Qt::NoPen)
  // and the series' light marker at each, markerSize() across. Series are drawn in the order
  // they were first given, the later over the earlier.
  void SetPoints(const QXYSeries* series, QList<QPointF> points);
  QList<QPointF> PointsOf(const QXYSeries* series) const;

  // Where a value lands, in the chart's own coordinates.
  QPointF PositionOf(const QPointF& value) const;

  QRectF boundingRect() const override { return plot_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  // Whether pictures are drawn ahead (the default) or each paint draws its own: for tests that
  // hold the two pictures side by side.
  static void DrawAhead(bool ahead);

 private:
  struct Shown {
    const QXYSeries* series;
    QList<QPointF> points;
  };
  // The plot's place and the axes' ranges as a scale and an offset a coordinate.
  struct Mapping {
    qreal xScale, xOffset, yScale, yOffset;
    QPointF operator()(const QPointF& value) const {
      return {value.x() * xScale + xOffset, value.y() * yScale + yOffset};
    }
  };
  // Everything a picture of the layer is drawn from, copied, so that another thread can draw it.
  struct Drawing {
    struct Series {
      QList<QPointF> points;
      QPen pen;
      QImage marker;
      qreal markerSize;
    };
    QRectF plot;
    Mapping map;
    std::vector<Series> series;  // the visible ones, in drawing order
  };
  // A picture being drawn ahead: for which state of the layer, at what scale, and where its
  // top left corner lies (a whole pixel at that scale).
  struct Ahead {
    std::uint64_t state;
    qreal ratio;
    QPainter::RenderHints hints;
    QPointF origin;
    std::future<QImage> drawing;
    QImage picture;
  };

  Mapping CurrentMapping() const;
  Drawing Snapshot() const;
  static void Draw(QPainter& painter, const Drawing& drawing);
  // Something the picture shows has changed: the picture drawn ahead no longer serves, and a
  // new one is begun once the changes of this turn of the event loop are all in.
  void Changed();
  void BeginAhead();
  // The picture drawn ahead, where it fits the painter as it stands; null otherwise.
  const QImage* PictureFor(const QPainter& painter);

  const QValueAxis* x_;
  const QValueAxis* y_;
  QRectF plot_;
  std::vector<Shown> shown_;
  std::uint64_t state_ = 0;
  bool aheadAsked_ = false;
  std::unique_ptr<Ahead> ahead_;
};
