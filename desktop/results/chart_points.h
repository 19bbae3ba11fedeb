// What the results window's charts show of one player, worked out on Qt Core alone: the points of
// the games and the visits thinned to the plot's width, what each point tells under the pointer,
// which marker the pointer rests on, and the ranges and steps of the axes. The charts themselves
// (results_chart.h) only lay these out with Qt Charts.
#pragma once

#include "core/game/game_parameters.h"
#include "core/storage/journal_summary.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One point of the games chart: one game, or where there are more games than the plot has
// pixels across, a run of consecutive games shown by their means.
struct GamePoint {
  double game = 0;  // the game's number, from 1; the middle of the run
  double rightTotal = 0;
  double answer = 0;
  int games = 0;
  int victories = 0;
  bool parametersChanged = false;  // before any game of the run
  std::int32_t parameters = -1;    // the parameters of the run's last game, as in GameRecord
  std::size_t first = 0;           // the run's first game's index in the player's list
  bool isVictory() const { return victories * 2 > games; }  // most of the run won
};

// How many consecutive items of count a point holds, so that they make at most mostPoints
// points: every point the same number but the last, which may hold fewer.
std::size_t RunLength(std::size_t count, std::size_t mostPoints);

// The games as at most mostPoints points, in order: each run holds the same number of games
// but the last, which may hold fewer.
std::vector<GamePoint> GamePoints(const std::vector<GameRecord>& games, std::size_t mostPoints);

// One point of the visits chart: one visit with games, or a run of consecutive visits.
struct VisitPoint {
  double visit = 0;  // the visit's number, from 1; the middle of the run
  double share = 0;  // victories per game in percent
  int games = 0;
  int victories = 0;
  QDate date;      // of the run's first visit
  QDate lastDate;  // of the run's last visit
};

// The visits that had games, as at most mostPoints points; visits without games are counted in
// the numbering but carry no share.
std::vector<VisitPoint> VisitPoints(const std::vector<VisitRecord>& visits, std::size_t mostPoints);

// What a point tells when the pointer rests on it: the game or games with their values, the
// date of the visit they were played in, their parameters; the visit or visits with their date
// and victories.
QString GameTip(const GamePoint& point, const PlayerSummary& player,
                const std::vector<GameParameters>& parameterSets);
QString VisitTip(const VisitPoint& point);

// How many points a plot of that width shows: one a pixel, and one at least.
std::size_t PointsAcross(const QRectF& plot);

// The points of a line as drawn: a lone point becomes a short level segment through it, since a
// line through one point draws nothing and a lone game's right total would not show at all.
QList<QPointF> LinePoints(const QList<QPointF>& points);

// The size of the markers of a chart of that many points: smaller where points crowd, so that
// the lines still show between them.
int MarkerSize(std::size_t points, int size);

// The games chart's axis of cubes: its ends and the height of the marks of changed parameters.
struct CubesRange {
  double bottom = 0;
  double top = 0;
  double marksAt = 0;
};

// The axis of cubes for the games: from the games themselves, not from the thinned points, so
// that it stays as it is when the plot's width thins them anew. It holds every right total and
// every answer up to twice the largest total (an answer far off the mark, a slip of the keyboard,
// would squeeze every other game into a line), with room above the highest for the marks and a
// little below the lowest, so that every marker is whole inside the plot.
CubesRange GamesCubesRange(const std::vector<GameRecord>& games);

// A step of 1, 2 or 5 times a power of ten that cuts span into at most most pieces.
double NiceStep(double span, int most);

// The step between the labels of the share's axis on a plot that high: every 25 %, or every 50 %
// where the plot has no room for five labels, which would be cut to dots.
double SharesStep(double plotHeight);

// How far from a marker's centre the pointer may rest for its tip, beyond the marker's own
// radius: a few pixels, so that a small marker is not hard to hit.
inline constexpr qreal kTipReach = 4;

// The marker the pointer at rests on, of markers across pixels wide centred on places: the one
// whose centre is nearest, within its radius and kTipReach; its index in places and its box.
// Nothing where no centre is that near.
struct MarkerHit {
  std::size_t index = 0;
  QRectF box;
};
std::optional<MarkerHit> MarkerAt(const std::vector<QPointF>& places, const QPointF& at,
                                  qreal across);
