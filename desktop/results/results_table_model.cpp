/*
 * Turns each player of the summary into one table row, with the same cell answered differently by
 * role: formatted text for the screen, raw values for sorting, plain text for a file. Cells are
 * computed from the summary on each request, and no copy of it is kept here. The sort and display
 * branches share one switch over the columns, while the file role reuses the display text except
 * for the share.
 */
#include "desktop/results/results_table_model.h"

#include "core/base/victory_share.h"
#include "core/base/win1251.h"
#include "desktop/widgets/interface_text.h"

namespace {


// In percent with one decimal after a comma, as Russian writes it ("75,0"), rounded as the
// command line's table rounds it.
QString Share(const PlayerSummary& player) {
  // Both uses in data() deal with a player without games first, so games is not zero here.
  return QString::fromStdString(ShareText(player.victories, player.games, ','));
}

}  // namespace

ResultsTableModel::ResultsTableModel(const JournalSummary& summary, QObject* parent)
    : QAbstractTableModel(parent), summary_(summary) {}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children, so a valid parent has no rows; only the invalid root index has the
  // players.
  return parent.isValid() ? 0 : static_cast<int>(summary_.players.size());
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const PlayerSummary& player = summary_.players[static_cast<std::size_t>(index.row())];
  if (role == Qt::TextAlignmentRole) {
    return index.column() == kNameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role == kFileRole) {
    if (index.column() == kShareColumn && player.games == 0) return QString();
    if (index.column() == kShareColumn) return Share(player);
    // Asks this method again with the display role, which passes this branch by, so the call goes
    // only one level deep.
    return data(index, Qt::DisplayRole);
  }
  if (role != Qt::DisplayRole && role != kSortRole) return {};
  const bool display = role == Qt::DisplayRole;
  switch (index.column()) {
    case kNameColumn:
      return FromWin1251(player.name);
    case kVisitsColumn:
      // The sort value stays a number: as texts, "10" would come before "9".
      return display ? QVariant(QString::number(player.visits)) : QVariant(qint64{player.visits});
    case kGamesColumn:
      return display ? QVariant(QString::number(player.games)) : QVariant(qint64{player.games});
    case kVictoriesColumn:
      return display ? QVariant(QString::number(player.victories)) : QVariant(qint64{player.victories});
    case kShareColumn:
      // Without games there is no share: such a row sorts below every share, 0 % included.
      if (player.games == 0) return display ? QVariant(UiText(u8"—")) : QVariant(-1.0);
      return display ? QVariant(Share(player) + QStringLiteral(" %"))
                     : QVariant(player.VictoryShare());
    case kLastVisitColumn:
      if (display) return VisitDateText(player.lastVisit);
      // Day numbers sort in date order; -1 puts a player without a valid last visit before those
      // with present-day dates.
      return player.lastVisit.isValid() ? player.lastVisit.toJulianDay() : qint64{-1};
    default:
      return {};
  }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headings and other roles, such as fonts or alignment, keep Qt's defaults.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != kFileRole)) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  // On screen every share says "%"; a file's cells are bare numbers, so the heading says it.
  if (section == kShareColumn && role == kFileRole) return QString::fromUtf8(kShareHeading);
  switch (section) {
    case kNameColumn:
      return UiText(u8"Игрок");
    case kVisitsColumn:
      return UiText(u8"Посещений");
    case kGamesColumn:
      return UiText(u8"Игр");
    case kVictoriesColumn:
      return UiText(u8"Побед");
    case kShareColumn:
      return UiText(u8"Доля побед");
    case kLastVisitColumn:
      return UiText(u8"Последнее посещение");
    default:
      return {};
  }
}
