// The charts of the results window: one player's games (right total and answer, victories and
// defeats, parameter changes) and their share of victories per visit.
#pragma once

#include "core/game/game_parameters.h"
#include "core/storage/journal_summary.h"

#include <QColor>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class QChart;
class QChartView;
class QPointF;
class QRectF;

// The colours of the series; the end-to-end test looks for the first two on the screen.
namespace results_colours {
inline const QColor kRightTotal(0x1f, 0x77, 0xb4);  // blue
inline const QColor kAnswer(0xff, 0x7f, 0x0e);      // orange
inline const QColor kVictory(0x2c, 0xa0, 0x2c);     // green
inline const QColor kDefeat(0xd6, 0x27, 0x28);      // red
inline const QColor kParameters(0x7f, 0x7f, 0x7f);  // grey
inline const QColor kShare(0x94, 0x67, 0xbd);       // violet
}  // namespace results_colours

// What the last chart of each kind took for its plot: a new chart of that kind starts from it,
// so that one laid out at the size of the last is laid out once (Qt Charts lays a chart out
// again when an axis' title or tick step changes after its layout). The windows opened one after
// another share one; the charts keep it alive as long as they need it.
struct ChartLayoutMemory {
  // The points across the plot before its layout: the window's usual plot width.
  std::size_t gamesPlotWidth = 800;
  std::size_t visitsPlotWidth = 800;
  // The step between the share's labels: the window's usual low plot takes 50.
  double sharesStep = 25;
};

// The charts, for a QChartView to own; player and parameterSets must outlive them. Each chart
// shows at most one point per pixel of its plot's width, and shows them again, thinned anew,
// when the plot's width changes. One PlotLayer over the plot draws its lines and markers; the
// series on the chart carry no points.
QChart* MakeGamesChart(const PlayerSummary& player,
                       const std::vector<GameParameters>& parameterSets,
                       const std::shared_ptr<ChartLayoutMemory>& layout);
QChart* MakeVisitsChart(const PlayerSummary& player,
                        const std::shared_ptr<ChartLayoutMemory>& layout);

// The tip of the chart's point whose marker is nearest to at (the chart's own coordinates),
// within a few pixels of the marker; empty where there is none. marker, where given, gets that
// marker's box. Charts that MakeGamesChart and MakeVisitsChart did not make have no tips.
QString PointTipAt(const QChart& chart, const QPointF& at, QRectF* marker = nullptr);

// Shows the tip of the marker where the pointer rests on the view, for whichever of these charts
// the view shows; the view keeps it for its lifetime.
void ShowPointTips(QChartView& view);
