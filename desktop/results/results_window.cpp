#include "desktop/results/results_window.h"

#include "core/base/spreadsheet_csv.h"
#include "core/base/win1251.h"
#include "desktop/results/results_chart.h"
#include "desktop/results/results_table_model.h"
#include "desktop/widgets/interface_text.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What the window says above the table: why the journal was not read, or how much of it was
// not understood. Empty when there is nothing to say.
QString NoticeText(FileStatus reading, const JournalSummary& summary, const QString& path) {
  switch (reading) {
    case FileStatus::kDone:
      if (summary.unrecognisedLines == 0) return {};
      return UiText(u8"Строк журнала, которые не удалось распознать: %1")
          .arg(summary.unrecognisedLines);
    case FileStatus::kMissing:
      return UiText(u8"Журнала ещё нет: %1").arg(path);
    case FileStatus::kNotAFile:
      return UiText(u8"Журнал не прочитан: под именем %1 не файл.").arg(path);
    case FileStatus::kTooLong:
      return UiText(u8"Журнал не прочитан: файл %1 слишком велик.").arg(path);
    default:
      break;
  }
  return UiText(u8"Журнал не прочитан: файл %1 занят другой программой или закрыт для чтения.")
      .arg(path);
}

QChartView* ChartView(QWidget* parent, int height) {
  auto* view = new QChartView(parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(height);
  // Tab goes through the table and the buttons: a chart takes no keys.
  view->setFocusPolicy(Qt::NoFocus);
  // Its viewport neither: a screen reader would offer it as a control without a name.
  view->viewport()->setFocusPolicy(Qt::NoFocus);
  ShowPointTips(*view);
  return view;
}

// Gives the view a new chart and drops the one it had, which the view does not delete.
void Replace(QChartView* view, QChart* chart) {
  QChart* const old = view->chart();
  view->setChart(chart);
  delete old;
}

// The size the window opens with where the screen has room for it.
constexpr QSize kPreferredSize(860, 700);

// The window manager's frame around a window whose frame is not known yet: a title bar and
// thin borders. The parent's frame, where it has one, is the better guess.
constexpr QMargins kFrameGuess(8, 32, 8, 8);

QMargins FrameOf(const QWidget* window) {
  if (window == nullptr || !window->isVisible()) return kFrameGuess;
  const QRect outer = window->frameGeometry(), inner = window->geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  return frame.isNull() ? kFrameGuess : frame;
}

}  // namespace

QString ResultsWindow::FileFilter(FileKind kind) {
  return kind == FileKind::kTable ? UiText(u8"Таблица CSV (*.csv)")
                                  : UiText(u8"Рисунок PNG (*.png)");
}

ResultsWindow::FileKind ResultsWindow::KindOf(const QString& filter) {
  return filter == FileFilter(FileKind::kPicture) ? FileKind::kPicture : FileKind::kTable;
}

QString ResultsWindow::Suffix(FileKind kind) {
  return kind == FileKind::kTable ? QStringLiteral("csv") : QStringLiteral("png");
}

ResultsWindow::ChosenFile ResultsWindow::Chosen(const QString& path, const QString& filter) {
  const FileKind kind = KindOf(filter);
  const QString suffix = Suffix(kind);
  const bool hasSuffix = QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
  return {hasSuffix ? path : path + u'.' + suffix, kind};
}

ResultsWindow::ResultsWindow(const std::string& journalPath, const std::string& playerName,
                             QWidget* parent, std::shared_ptr<ChartLayoutMemory> chartLayout)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      layout_(chartLayout != nullptr ? std::move(chartLayout)
                                     : std::make_shared<ChartLayoutMemory>()) {
  setWindowTitle(UiText(u8"Итоги"));
  const FileStatus reading = ReadJournal(journalPath);
  CreateNotice(reading, journalPath);
  CreateTable();
  CreateCharts();
  CreateButtons();
  LayOut();
  FollowChosenRow();
  // The views take their sizes before they get their charts: a chart is laid out as soon as its
  // view has it, and in a view of the default 100 x 30 that layout cut every label letter by
  // letter to fit, then was done again at the real size: a sixth of the window's opening.
  FitScreen();
  layout()->activate();
  ChooseFirstPlayer(playerName);
  // The arrow keys move between players from the start.
  table_->setFocus();
  // Again with the charts in: they may ask for more room than the empty views did.
  FitScreen();
}

FileStatus ResultsWindow::ReadJournal(const std::string& journalPath) {
  // One attempt, no pause: the game's window and timer stand still while this reads, and a
  // pause would draw from the game's random generator.
  return SummariseJournal(journalPath, summary_, /*keepGames=*/true, /*waitOutHolds=*/false);
}

void ResultsWindow::CreateNotice(FileStatus reading, const std::string& journalPath) {
  notice_ = PlainLabel(this);
  notice_->setObjectName(QStringLiteral("notice"));
  notice_->setWordWrap(true);
  notice_->setText(NoticeText(reading, summary_, QString::fromStdString(journalPath)));
  notice_->setVisible(!notice_->text().isEmpty());
}

void ResultsWindow::CreateTable() {
  model_ = new ResultsTableModel(summary_, this);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(model_);
  sorted_->setSortRole(ResultsTableModel::kSortRole);
  sorted_->setSortLocaleAware(true);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("table"));
  table_->setModel(sorted_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the buttons instead of walking its cells.
  table_->setTabKeyNavigation(false);
  table_->setSortingEnabled(true);
  table_->sortByColumn(-1, Qt::AscendingOrder);  // the journal's order until a header is clicked
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  // Small minimums, so that the whole window fits a netbook's 1024 x 600; room beyond them
  // goes to the charts.
  table_->setMinimumHeight(80);
  table_->setAccessibleName(UiText(u8"Игроки"));
}

void ResultsWindow::CreateCharts() {
  chartCaption_ = PlainLabel(this);
  chartCaption_->setObjectName(QStringLiteral("chartCaption"));
  gamesChart_ = ChartView(this, 170);
  gamesChart_->setObjectName(QStringLiteral("gamesChart"));
  // Pictures only: a screen reader says what they show; the table holds the figures.
  gamesChart_->setAccessibleName(UiText(u8"График игр"));
  gamesChart_->setAccessibleDescription(
      UiText(u8"Правильный ответ и ответ игрока в каждой игре по порядку, победы, поражения и "
             u8"изменения параметров."));
  visitsChart_ = ChartView(this, 125);
  visitsChart_->setObjectName(QStringLiteral("visitsChart"));
  visitsChart_->setAccessibleName(UiText(u8"График посещений"));
  visitsChart_->setAccessibleDescription(UiText(u8"Доля побед в процентах за каждое посещение."));
}

void ResultsWindow::CreateButtons() {
  saveButton_ = new QPushButton(UiText(u8"Сохранить..."), this);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  saveButton_->setAutoDefault(false);
  connect(saveButton_, &QPushButton::clicked, this, &ResultsWindow::AskAndSave);
  closeButton_ = new QPushButton(UiText(u8"Закрыть"), this);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setDefault(true);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void ResultsWindow::LayOut() {
  auto* column = new QVBoxLayout(this);
  column->addWidget(notice_);
  column->addWidget(table_, 3);
  column->addWidget(chartCaption_);
  column->addWidget(gamesChart_, 6);
  column->addWidget(visitsChart_, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(saveButton_);
  buttons->addWidget(closeButton_);
  column->addLayout(buttons);
  setTabOrder(table_, saveButton_);
  setTabOrder(saveButton_, closeButton_);
}

void ResultsWindow::FollowChosenRow() {
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            ShowPlayer(current.isValid() ? sorted_->mapToSource(current).row() : -1);
          });
}

void ResultsWindow::ChooseFirstPlayer(const std::string& playerName) {
  const PlayerSummary* chosen = summary_.Find(playerName);
  if (chosen == nullptr && !summary_.players.empty()) chosen = &summary_.players.front();
  if (chosen == nullptr) {
    ShowPlayer(-1);
    return;
  }
  const auto row = static_cast<int>(chosen - summary_.players.data());
  table_->selectRow(sorted_->mapFromSource(model_->index(row, 0)).row());
}

ResultsWindow::~ResultsWindow() {
  // The charts refer to the summary, a member that goes before the child widgets do.
  delete gamesChart_;
  delete visitsChart_;
}

void ResultsWindow::FitScreen() {
  const QWidget* parent = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  const QScreen* on = parent != nullptr ? parent->screen() : screen();
  if (on == nullptr) on = QGuiApplication::primaryScreen();
  if (on == nullptr) {
    resize(kPreferredSize);
    return;
  }
  const QMargins frame = FrameOf(parent);
  const QSize room = on->availableGeometry().size().shrunkBy(frame);
  resize(kPreferredSize.boundedTo(room).expandedTo(minimumSizeHint()));
}

void ResultsWindow::ShowPlayer(int summaryRow) {
  if (summaryRow < 0 || static_cast<std::size_t>(summaryRow) >= summary_.players.size()) {
    charted_ = nullptr;
    chartCaption_->setText(UiText(u8"Нет игр для графика."));
    Replace(gamesChart_, new QChart);
    Replace(visitsChart_, new QChart);
    return;
  }
  charted_ = &summary_.players[static_cast<std::size_t>(summaryRow)];
  const QString name = FromWin1251(charted_->name);
  chartCaption_->setText(
      charted_->games > 0
          ? UiText(u8"Игры игрока %1 по порядку и доля побед за каждое посещение").arg(name)
          : UiText(u8"У игрока %1 ещё нет игр.").arg(name));
  Replace(gamesChart_, MakeGamesChart(*charted_, summary_.parameterSets, layout_));
  Replace(visitsChart_, MakeVisitsChart(*charted_, layout_));
}

QByteArray ResultsWindow::TableCsv() const {
  std::vector<QStringList> rows;
  QStringList header;
  for (int column = 0; column < sorted_->columnCount(); ++column) {
    header << sorted_->headerData(column, Qt::Horizontal, ResultsTableModel::kFileRole).toString();
  }
  rows.push_back(header);
  for (int row = 0; row < sorted_->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < sorted_->columnCount(); ++column) {
      cells << sorted_->index(row, column).data(ResultsTableModel::kFileRole).toString();
    }
    rows.push_back(cells);
  }
  return SpreadsheetCsv(rows);
}

QImage ResultsWindow::ChartsPicture() const {
  // Drawn at the screen's resolution: on a 2x screen the picture is as sharp as the window.
  const QPixmap games = gamesChart_->grab(), visits = visitsChart_->grab();
  const qreal ratio = games.devicePixelRatio();
  const QSizeF gamesSize = games.deviceIndependentSize(),
               visitsSize = visits.deviceIndependentSize();
  // The caption on top says whose charts they are.
  const int captionHeight = fontMetrics().height() + 8;
  const QSizeF size(std::max(gamesSize.width(), visitsSize.width()),
                    captionHeight + gamesSize.height() + visitsSize.height());
  QImage picture((size * ratio).toSize(), QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setFont(font());
  painter.setPen(Qt::black);
  painter.drawText(QRectF(8, 0, size.width() - 16, captionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   chartCaption_->text());
  painter.drawPixmap(QPointF(0, captionHeight), games);
  painter.drawPixmap(QPointF(0, captionHeight + gamesSize.height()), visits);
  painter.end();
  picture.setDotsPerMeterX(qRound(ratio * 96 / 0.0254));
  picture.setDotsPerMeterY(picture.dotsPerMeterX());
  return picture;
}

bool ResultsWindow::SaveAs(const QString& path, FileKind kind) {
  QSaveFile file(path);
  bool written = file.open(QIODevice::WriteOnly);
  if (written && kind == FileKind::kTable) {
    const QByteArray bytes = TableCsv();
    written = file.write(bytes) == bytes.size();
  } else if (written) {
    QImageWriter writer(&file, "png");
    written = writer.write(ChartsPicture());
  }
  written = written && file.commit();
  if (!written) {
    file.cancelWriting();
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    UiText(u8"Файл %1 не удалось записать: папка закрыта для записи, файл занят "
                           u8"другой программой или на диске нет места.")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  return written;
}

void ResultsWindow::AskAndSave() {
  QFileDialog dialog(this, UiText(u8"Сохранить итоги"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({FileFilter(FileKind::kTable), FileFilter(FileKind::kPicture)});
  // The dialog gives a name typed without a suffix the chosen type's before it looks for a file
  // of that name: its own question whether to replace one comes before anything is written.
  const auto follow = [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(Suffix(KindOf(filter)));
  };
  connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
  follow(dialog.selectedNameFilter());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().front();
  const ChosenFile chosen = Chosen(path, dialog.selectedNameFilter());
  // The dialog adds no suffix to a name with a dot of its own ("v1.2"): the file that the type's
  // suffix makes of it was not asked about yet.
  if (chosen.path != path && QFileInfo::exists(chosen.path) && !MayReplace(chosen.path)) return;
  SaveAs(chosen.path, chosen.kind);
}

bool ResultsWindow::MayReplace(const QString& path) {
  QMessageBox box(
      QMessageBox::Warning, UiText(u8"Сохранить итоги"),
      UiText(u8"Файл %1 уже существует.\nЗаменить его?").arg(QDir::toNativeSeparators(path)),
      QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

void OpenResultsWindow(QWidget* parent, const std::string& journalPath,
                       const std::string& playerName) {
  ResultsWindow window(journalPath, playerName, parent);
  window.exec();
}

std::function<void(QWidget*, const std::string&, const std::string&)> ResultsWindowOpener() {
  return [chartLayout = std::make_shared<ChartLayoutMemory>()](
             QWidget* parent, const std::string& journalPath, const std::string& playerName) {
    ResultsWindow window(journalPath, playerName, parent, chartLayout);
    window.exec();
  };
}
