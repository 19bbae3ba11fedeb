/*
 * Turns a player's lists of games and visits into thinned chart points, tip texts, axis ranges and
 * pointer hits. Both lists are cut into runs by the same rule, and each run is folded into one
 * point that keeps its totals. A game point also keeps the index of its first game, from which its
 * tip later finds the dates by walking the visits again, so the tip needs the same player the
 * points were made from. The functions share no state: each result depends on the arguments alone.
 */
#include "desktop/results/chart_points.h"

#include "desktop/widgets/ui_text.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace {

QString ParametersText(const GameParameters& p) {
  return QStringLiteral("seria = %1; strok = %2; timeri = %3; trud = %4")
      .arg(p.seria)
      .arg(p.strok)
      .arg(p.timeri)
      .arg(p.trud);
}

QString DateText(const QDate& date) {
  return date.isValid() ? VisitDateText(date) : UiText(u8"без даты");
}

// The dates of a span of visits: one date, or the first and the last.
QString DatesText(const QDate& first, const QDate& last) {
  const QString from = DateText(first), to = DateText(last);
  // The texts are compared, not the dates, so two invalid dates also fold into a single text.
  return from == to ? from : from + UiText(u8" – ") + to;
}

// The date of the visit in which the game at index was played. A game carries no date of its
// own: the visits' counts of games tell where it falls.
QDate GameDate(const PlayerSummary& player, std::size_t index) {
  // A running total of games up to and including each visit. With visits of 3, 0 and 2 games,
  // index 3 passes totals 3 and 3 and stops at 5, the third visit. An index past the last total
  // gives an invalid date.
  std::size_t counted = 0;
  for (const VisitRecord& visit : player.visitList) {
    counted += static_cast<std::size_t>(visit.games);
    if (index < counted) return visit.date;
  }
  return {};
}

}  // namespace

std::size_t RunLength(std::size_t count, std::size_t mostPoints) {
  const std::size_t most = std::max<std::size_t>(mostPoints, 1);
  // Division rounded up: 1000 games in at most 300 points give runs of 4, so 250 points. The lower
  // bound of 1 matters for an empty list, since callers divide by the run and step by it.
  return std::max<std::size_t>(1, (count + most - 1) / most);
}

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
    point.first = first;
    // The mean of the run's first and last numbers, both from 1: indices 4 to 7 are games 5 to 8,
    // giving 6.5.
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
      // Numbers come from the full list, so skipped visits leave gaps: a run of visits 1 and 3
      // lands at 2.
      number += static_cast<double>(played[i] + 1);
      point.games += visits[played[i]].games;
      point.victories += visits[played[i]].victories;
    }
    point.visit = number / static_cast<double>(end - first);
    // Weighted by games, not a mean of shares: 3 of 4 and 0 of 1 give 60 %. The filter above keeps
    // the divisor from being zero.
    point.share = 100.0 * point.victories / point.games;
    point.date = visits[played[first]].date;
    point.lastDate = visits[played[end - 1]].date;
    points.push_back(point);
  }
  return points;
}

QString GameTip(const GamePoint& point, const PlayerSummary& player,
                const std::vector<GameParameters>& parameterSets) {
  // Needs at least one game in the point, which holds for every point from GamePoints.
  const std::size_t last = point.first + static_cast<std::size_t>(point.games) - 1;
  QString tip;
  if (point.games == 1) {
    tip = UiText(u8"Игра %1, %2: правильный ответ %3, ответ %4 — %5")
              .arg(point.first + 1)
              .arg(DateText(GameDate(player, point.first)))
              .arg(point.rightTotal)
              .arg(point.answer)
              .arg(point.isVictory() ? UiText(u8"победа") : UiText(u8"поражение"));
  } else {
    tip = UiText(u8"Игры %1–%2, %3: побед %4 из %5")
              .arg(point.first + 1)
              .arg(last + 1)
              .arg(DatesText(GameDate(player, point.first), GameDate(player, last)))
              .arg(point.victories)
              .arg(point.games);
  }
  // The sign is tested first, because -1 cast to an unsigned type would become a huge index.
  if (point.parameters >= 0 && static_cast<std::size_t>(point.parameters) < parameterSets.size()) {
    tip += UiText(u8"\nПараметры: ") + ParametersText(parameterSets[point.parameters]);
  }
  if (point.parametersChanged) tip += UiText(u8"\nПеред этим параметры изменились");
  return tip;
}

QString VisitTip(const VisitPoint& point) {
  return UiText(u8"%1: побед %2 из %3")
      .arg(DatesText(point.date, point.lastDate))
      .arg(point.victories)
      .arg(point.games);
}

std::size_t PointsAcross(const QRectF& plot) {
  // A plot without width still yields 1.
  return static_cast<std::size_t>(std::max(1.0, std::floor(plot.width())));
}

QList<QPointF> LinePoints(const QList<QPointF>& points) {
  if (points.size() != 1) return points;
  const QPointF only = points.front();
  // For a lone game the segment runs from 0.7 to 1.3, inside the chart's 0.5 to 1.5 axis.
  return {QPointF(only.x() - 0.3, only.y()), QPointF(only.x() + 0.3, only.y())};
}

int MarkerSize(std::size_t points, int size) {
  // Exactly 100 points keep full size; above that, 8 becomes 5 and so does 9.
  return points > 100 ? static_cast<int>(std::lround(size * 0.6)) : size;
}

CubesRange GamesCubesRange(const std::vector<GameRecord>& games) {
  // These starting values keep zero on the axis and the span at least 1, even without games.
  double low = 0, high = 1;
  for (const GameRecord& game : games) high = std::max<double>(high, game.rightTotal);
  // The answers count only up to twice the largest total, on either side of zero.
  const double roof = 2 * high + 10;
  // A second pass, since the limit must be fixed from the totals before answers raise the top.
  // With a largest total of 20 the limit is 50, so an answer of 500 counts as 50.
  for (const GameRecord& game : games) {
    high = std::max<double>(high, std::min<double>(game.answer, roof));
    low = std::min<double>(
        {low, static_cast<double>(game.rightTotal), std::max<double>(game.answer, -roof)});
  }
  // Room above the highest point for the marks of changed parameters, whole inside the plot,
  // and a little below the lowest so that its marker is whole too.
  CubesRange range;
  range.top = high + std::max(2.0, (high - low) * 0.14);
  range.bottom = low - (range.top - low) * 0.03;
  range.marksAt = high + (range.top - high) * 0.55;
  return range;
}

double NiceStep(double span, int most) {
  // Starting at 1 means a short span never gets a fractional step. A span of 100 in at most 12
  // pieces tries 1, 2 and 5, then settles on 10.
  double step = 1;
  for (;;) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      if (span / (step * factor) <= most) return step * factor;
    }
    step *= 10;
  }
}

double SharesStep(double plotHeight) {
  // Five labels need 24 pixels each.
  return plotHeight < 5 * 24 ? 50 : 25;
}

std::optional<MarkerHit> MarkerAt(const std::vector<QPointF>& places, const QPointF& at,
                                  qreal across) {
  const qreal reach = across / 2 + kTipReach;
  std::optional<std::size_t> nearest;
  // Distances stay squared, which saves the roots: markers 8 wide reach 8 pixels, so the limit is
  // 64.
  qreal best = reach * reach;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const QPointF d = places[i] - at;
    const qreal distance = QPointF::dotProduct(d, d);
    // Equality lets a centre exactly at the limit count, and gives a tie to the later place.
    if (distance <= best) {
      best = distance;
      nearest = i;
    }
  }
  if (!nearest) return std::nullopt;
  const QPointF half(across / 2, across / 2);
  return MarkerHit{*nearest, QRectF(places[*nearest] - half, QSizeF(across, across))};
}
