// What a chart tells where the pointer rests: a child of the chart that, for a place in the
// chart's coordinates, gives the tip of the point whose marker is nearest within reach, and that
// marker's box. Found on a chart with findChild<PointTips*>.
#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <utility>

class PointTips final : public QObject {
  Q_OBJECT

 public:
  using Finder = std::function<QString(const QPointF& at, QRectF& marker)>;
  PointTips(QObject* chart, Finder find) : QObject(chart), find_(std::move(find)) {}
  QString At(const QPointF& at, QRectF& marker) const { return find_(at, marker); }

 private:
  Finder find_;
};
