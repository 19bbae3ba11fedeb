#include "desktop/results/results_table_model.h"

#include "core/base/win1251.h"
#include "desktop/results/results_window.h"

#include <QLocale>

namespace {

QString Text(const char8_t* utf8) { return QString::fromUtf8(utf8); }

QString Share(double share) {
  return QLocale(QLocale::Russian).toString(share * 100.0, 'f', 1) + QStringLiteral(" %");
}

}  // namespace

ResultsTableModel::ResultsTableModel(const JournalSummary& summary, QObject* parent)
    : QAbstractTableModel(parent), summary_(summary) {}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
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
  if (role != Qt::DisplayRole && role != kSortRole) return {};
  const bool display = role == Qt::DisplayRole;
  switch (index.column()) {
    case kNameColumn:
      return FromWin1251(player.name);
    case kVisitsColumn:
      return display ? QVariant(QString::number(player.visits)) : QVariant(qint64{player.visits});
    case kGamesColumn:
      return display ? QVariant(QString::number(player.games)) : QVariant(qint64{player.games});
    case kVictoriesColumn:
      return display ? QVariant(QString::number(player.victories)) : QVariant(qint64{player.victories});
    case kShareColumn:
      // Without games there is no share: such a row sorts below every share, 0 % included.
      if (player.games == 0) return display ? QVariant(Text(u8"—")) : QVariant(-1.0);
      return display ? QVariant(Share(player.VictoryShare())) : QVariant(player.VictoryShare());
    case kLastVisitColumn:
      if (display) {
        return player.lastVisit.isValid() ? player.lastVisit.toString(QStringLiteral("dd.MM.yyyy"))
                                          : QString();
      }
      return player.lastVisit.isValid() ? player.lastVisit.toJulianDay() : qint64{-1};
    default:
      return {};
  }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case kNameColumn:
      return Text(u8"Игрок");
    case kVisitsColumn:
      return Text(u8"Посещений");
    case kGamesColumn:
      return Text(u8"Игр");
    case kVictoriesColumn:
      return Text(u8"Побед");
    case kShareColumn:
      return Text(u8"Доля побед");
    case kLastVisitColumn:
      return Text(u8"Последнее посещение");
    default:
      return {};
  }
}
