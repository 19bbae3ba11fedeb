// The players of a journal summary as the rows of a table; numbers and dates sort by value.
#pragma once

#include "core/storage/journal_summary.h"

#include <QAbstractTableModel>

// The table's columns, in order.
enum ResultsColumn { kNameColumn, kVisitsColumn, kGamesColumn, kVictoriesColumn, kShareColumn,
                     kLastVisitColumn, kColumnCount };

class ResultsTableModel final : public QAbstractTableModel {
 public:
  // The role a sorting proxy sorts by: numbers, dates and names as values, not as their texts.
  static constexpr int kSortRole = Qt::UserRole;
  // The cell as a spreadsheet file holds it: the share as a bare number with its decimal comma
  // ("75,0"), empty without games, under a heading that gives its unit; the rest as shown.
  static constexpr int kFileRole = Qt::UserRole + 1;

  // summary must outlive the model.
  explicit ResultsTableModel(const JournalSummary& summary, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const JournalSummary& summary_;
};
