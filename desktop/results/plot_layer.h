// What the series of a chart show, drawn by one graphics item over the chart's plot instead of
// by each series' own item.
//
// Qt Charts outlines the whole path of a line series (and adds a box for every marker) for hit
// testing each time its points or the plot change, and draws the line a segment at a time: with a
// point a pixel, that took most of the results window's opening. The series stay on the chart
// without points of their own: their names, pens and marker pictures make the legend and tell
// the layer how to draw the points it holds for them. The layer takes no pointer events; the
// charts' tips find their points from the view's pointer position.
#pragma once

#include <QGraphicsObject>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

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
  void setPoints(const QXYSeries* series, QList<QPointF> points);
  QList<QPointF> PointsOf(const QXYSeries* series) const;

  // Whether a line through places (in the chart's coordinates, deviceScale device pixels to one
  // of them, the first and last the farthest apart across) has its points at most two device
  // pixels apart on average. Such a line, one point a pixel as the charts thin theirs, is drawn
  // without smoothing: its segments are nearly all steep strokes a pixel or two apart, on which
  // smoothing changes little to the eye, yet it took most of the time the window spent drawing
  // a long history. Lines with room between their points keep their smooth edges.
  static bool IsDense(const QPolygonF& places, qreal deviceScale);

  // Where a value lands, in the chart's own coordinates.
  QPointF PositionOf(const QPointF& value) const;

  QRectF boundingRect() const override { return plot_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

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
  Mapping CurrentMapping() const;

  const QValueAxis* x_;
  const QValueAxis* y_;
  QRectF plot_;
  std::vector<Shown> shown_;
};
