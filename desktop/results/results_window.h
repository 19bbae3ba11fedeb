// The results window "Итоги": the history journal as a table of players and charts of the
// chosen player's games and visits, read when the window opens.
#pragma once

#include "core/storage/journal_summary.h"
#include "desktop/results/results_chart.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

#include <string>

class QChartView;
class QImage;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class ResultsTableModel;

class ResultsWindow final : public QDialog {
  Q_OBJECT

 public:
  // The two kinds of file "Сохранить..." writes, with the types the file dialog offers.
  enum class FileKind { kTable, kPicture };
  static QString FileFilter(FileKind kind);
  // The kind a file dialog's type stands for, and the suffix of a kind's files ("csv", "png").
  static FileKind KindOf(const QString& filter);
  static QString Suffix(FileKind kind);
  // What the file dialog's answer asks for: the kind of its chosen type, and the path with that
  // kind's suffix added where the name was typed without it.
  struct ChosenFile {
    QString path;
    FileKind kind;
  };
  static ChosenFile Chosen(const QString& path, const QString& filter);

  // Reads the journal at journalPath with a single attempt: a journal that another process
  // holds is reported, not waited for, since the game's window and timer would stop meanwhile.
  // playerName (Windows-1251) names the row chosen first, the first row when the journal has no
  // such player.
  // chartLayout: what the last window's charts took for their plots, shared by the windows
  // opened one after another (ResultsWindowOpener); a memory of its own without it.
  ResultsWindow(const std::string& journalPath, const std::string& playerName,
                QWidget* parent = nullptr,
                std::shared_ptr<ChartLayoutMemory> chartLayout = nullptr);
  ~ResultsWindow() override;

  // Writes the table in the order on screen (kTable, CSV) or the charted player's charts as one
  // picture (kPicture, PNG) to path. A file that cannot be written gets a message box saying so
  // and false; nothing else changes.
  bool SaveAs(const QString& path, FileKind kind);
  // The charts as they stand, one under the other, at the screen's resolution.
  QImage ChartsPicture() const;

  // The player whose games the charts show; null when there is none.
  const PlayerSummary* chartedPlayer() const { return charted_; }

 private:
  // The constructor's steps, in this order.
  // Summarises the journal into summary_, with a single attempt.
  FileStatus ReadJournal(const std::string& journalPath);
  // The line above the table that says why the journal was not read, or how much of it was not
  // understood; hidden when there is nothing to say.
  void CreateNotice(FileStatus reading, const std::string& journalPath);
  // The players' table over its model, sortable, in the journal's order to begin with.
  void CreateTable();
  // The caption and the two charts' views, empty until a player is shown.
  void CreateCharts();
  // "Сохранить..." and "Закрыть", the default.
  void CreateButtons();
  // The controls one under the other, the buttons at the right of the bottom row; Tab goes from
  // the table to the buttons.
  void LayOut();
  // The charts show the player of the table's current row from then on.
  void FollowChosenRow();
  // Chooses playerName's row, else the first; without rows the charts say there are no games.
  void ChooseFirstPlayer(const std::string& playerName);

  void ShowPlayer(int summaryRow);
  // "Сохранить...": the file dialog, then SaveAs. A file that is there already is replaced only
  // when the player says so.
  void AskAndSave();
  // Asks whether the file at path may be replaced.
  bool MayReplace(const QString& path);
  void FitScreen();
  QByteArray TableCsv() const;

  // The controls, each with the object name of its member without the underscore ("table").
  QLabel* notice_ = nullptr;  // why the journal was not read, or how many lines were not recognised
  QTableView* table_ = nullptr;
  QLabel* chartCaption_ = nullptr;  // whose games the charts show
  QChartView* gamesChart_ = nullptr;
  QChartView* visitsChart_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;

  JournalSummary summary_;
  ResultsTableModel* model_ = nullptr;
  QSortFilterProxyModel* sorted_ = nullptr;
  const PlayerSummary* charted_ = nullptr;
  std::shared_ptr<ChartLayoutMemory> layout_;
};

// Opens the window modally over parent and returns when it is closed.
void OpenResultsWindow(QWidget* parent, const std::string& journalPath,
                       const std::string& playerName);
// What "Итоги..." runs for the whole program: OpenResultsWindow with every window sharing one
// layout memory, so that a window opened at the size of the last one lays its charts out once.
std::function<void(QWidget* parent, const std::string& journalPath, const std::string& playerName)>
ResultsWindowOpener();
