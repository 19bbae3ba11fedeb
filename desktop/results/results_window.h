// The results window "Итоги": the history journal as a table of players and charts of the
// chosen player's games and visits, read when the window opens.
#pragma once

#include "core/storage/journal_summary.h"

#include <QDialog>

#include <string>

class QChartView;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class ResultsTableModel;

// The table's columns, in order.
enum ResultsColumn { kNameColumn, kVisitsColumn, kGamesColumn, kVictoriesColumn, kShareColumn,
                     kLastVisitColumn, kColumnCount };

class ResultsWindow final : public QDialog {
  Q_OBJECT

 public:
  // Reads the journal at journalPath; playerName (Windows-1251) names the row chosen first, the
  // first row when the journal has no such player.
  ResultsWindow(const std::string& journalPath, const std::string& playerName,
                QWidget* parent = nullptr);
  ~ResultsWindow() override;

  QLabel* Notice = nullptr;  // why the journal was not read, or how many lines were not recognised
  QTableView* Table = nullptr;
  QLabel* ChartCaption = nullptr;  // whose games the charts show
  QChartView* GamesChart = nullptr;
  QChartView* VisitsChart = nullptr;
  QPushButton* CloseButton = nullptr;

  StreamedRead reading() const { return reading_; }
  const JournalSummary& summary() const { return summary_; }
  // The player whose games the charts show; null when there is none.
  const PlayerSummary* chartedPlayer() const { return charted_; }

 private:
  void ShowPlayer(int summaryRow);

  StreamedRead reading_;
  JournalSummary summary_;
  ResultsTableModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  const PlayerSummary* charted_ = nullptr;
};

// Opens the window modally over parent and returns when it is closed.
void OpenResultsWindow(QWidget* parent, const std::string& journalPath,
                       const std::string& playerName);
