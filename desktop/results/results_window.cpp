#include "desktop/results/results_window.h"

#include "core/base/win1251.h"
#include "desktop/results/results_chart.h"
#include "desktop/results/results_table_model.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Text(const char8_t* utf8) { return QString::fromUtf8(utf8); }

// What the window says above the table: why the journal was not read, or how much of it was
// not understood. Empty when there is nothing to say.
QString NoticeText(StreamedRead reading, const JournalSummary& summary, const QString& path) {
  switch (reading) {
    case StreamedRead::kRead:
      if (summary.unrecognisedLines == 0) return {};
      return Text(u8"Строк журнала, которые не удалось распознать: %1")
          .arg(summary.unrecognisedLines);
    case StreamedRead::kMissing:
      return Text(u8"Журнала ещё нет: %1").arg(path);
    case StreamedRead::kNotAFile:
      return Text(u8"Журнал не прочитан: под именем %1 не файл.").arg(path);
    case StreamedRead::kTooLong:
      return Text(u8"Журнал не прочитан: файл %1 слишком велик.").arg(path);
    case StreamedRead::kUnreadable:
      break;
  }
  return Text(u8"Журнал не прочитан: файл %1 занят другой программой или закрыт для чтения.")
      .arg(path);
}

QLabel* PlainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // File paths and players' names are shown as they are, never read as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QChartView* ChartView(QWidget* parent, int height) {
  auto* view = new QChartView(parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(height);
  return view;
}

// Gives the view a new chart and drops the one it had, which the view does not delete.
void Replace(QChartView* view, QChart* chart) {
  QChart* const old = view->chart();
  view->setChart(chart);
  delete old;
}

}  // namespace

ResultsWindow::ResultsWindow(const std::string& journalPath, const std::string& playerName,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
  setWindowTitle(Text(u8"Итоги"));
  reading_ = SummariseJournal(journalPath, summary_, true);

  auto* layout = new QVBoxLayout(this);
  Notice = PlainLabel(this);
  Notice->setWordWrap(true);
  Notice->setText(NoticeText(reading_, summary_, QString::fromStdString(journalPath)));
  Notice->setVisible(!Notice->text().isEmpty());
  layout->addWidget(Notice);

  model_ = new ResultsTableModel(summary_, this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(ResultsTableModel::kSortRole);
  sorted_->setSortLocaleAware(true);
  Table = new QTableView(this);
  Table->setModel(sorted_);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSortingEnabled(true);
  Table->sortByColumn(-1, Qt::AscendingOrder);  // the journal's order until a header is clicked
  Table->verticalHeader()->hide();
  Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Table->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  Table->setMinimumHeight(110);
  layout->addWidget(Table, 3);

  ChartCaption = PlainLabel(this);
  layout->addWidget(ChartCaption);
  GamesChart = ChartView(this, 240);
  layout->addWidget(GamesChart, 6);
  VisitsChart = ChartView(this, 150);
  layout->addWidget(VisitsChart, 3);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CloseButton = new QPushButton(Text(u8"Закрыть"), this);
  CloseButton->setDefault(true);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);

  connect(Table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            ShowPlayer(current.isValid() ? sorted_->mapToSource(current).row() : -1);
          });
  int chosen = summary_.players.empty() ? -1 : 0;
  for (std::size_t i = 0; i < summary_.players.size(); ++i) {
    if (summary_.players[i].name == playerName) chosen = static_cast<int>(i);
  }
  if (chosen >= 0) {
    Table->selectRow(sorted_->mapFromSource(model_->index(chosen, 0)).row());
  } else {
    ShowPlayer(-1);
  }
  resize(860, 700);
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::ShowPlayer(int summaryRow) {
  if (summaryRow < 0 || static_cast<std::size_t>(summaryRow) >= summary_.players.size()) {
    charted_ = nullptr;
    ChartCaption->setText(Text(u8"Нет игр для графика."));
    Replace(GamesChart, new QChart);
    Replace(VisitsChart, new QChart);
    return;
  }
  charted_ = &summary_.players[static_cast<std::size_t>(summaryRow)];
  const QString name = FromWin1251(charted_->name);
  ChartCaption->setText(
      charted_->games > 0
          ? Text(u8"Игры игрока %1 по порядку и доля побед за каждое посещение").arg(name)
          : Text(u8"У игрока %1 ещё нет игр.").arg(name));
  Replace(GamesChart, MakeGamesChart(*charted_, summary_.parameterSets));
  Replace(VisitsChart, MakeVisitsChart(*charted_));
}

void OpenResultsWindow(QWidget* parent, const std::string& journalPath,
                       const std::string& playerName) {
  ResultsWindow window(journalPath, playerName, parent);
  window.exec();
}
