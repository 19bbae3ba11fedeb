#include "desktop/game/game_window.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/history_journal.h"
#include "desktop/game/field_canvas.h"
#include "desktop/game/field_painting.h"
#include "desktop/widgets/form_font.h"
#include "desktop/widgets/interface_text.h"
#include "desktop/widgets/message_box.h"
#include "desktop/widgets/window_conventions.h"
#include "platform/window/window_compositing.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <utility>

namespace {

constexpr int kFieldWidth = kFieldColumns * kCellSize;  // 560
constexpr int kFieldHeight = kFieldRows * kCellSize;    // 400

// Captions of controls, from our UTF-8 sources.
void SetLabelText(QLabel* label, const std::string& text) {
  label->setText(FromWin1251Lines(text));
  label->adjustSize();  // the label fits its text
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

GameWindow::GameWindow(GameFiles& files, RandomGenerator& random,
                       std::function<std::string()> askPlayerName, QWidget* parent)
    // The program's one window during play: a normal top-level window (a task bar entry, a
    // minimise button, no maximise button), not a dialog, although it is a QDialog for its
    // default button. It is shown with RunUntilClosed, never exec(), so it is not modal.
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      files_(files) {
  session_ = std::make_unique<GameSession>(
      static_cast<GameView&>(*this),
      GameServices{random, std::move(askPlayerName), [] { return NowStamp(); },
                   [this](const std::string& line) { files_.AppendToJournal(line); }});
  CreateControls();
  CreateMenu();
  PrepareFromFiles();
  // Esc would reject the dialog and end the game window; only "Выход" and the close box do.
  IgnoreEscape(*this);
  KeepCentredOnScreen(*this);
}

GameWindow::~GameWindow() = default;

void GameWindow::CreateControls() {
  setFont(FormFont(11));

  clientArea = new QWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(clientArea);
  // The window keeps the size of its client area plus the menu bar; the player cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  fieldCanvas = new FieldCanvas(clientArea);
  fieldCanvas->setFixedSize(kFieldWidth, kFieldHeight);
  // The field is a picture only: a screen reader says what it is, not what it shows now, which
  // would count the cubes for the player.
  fieldCanvas->setAccessibleName(UiText(u8"Игровое поле"));
  fieldCanvas->setAccessibleDescription(
      UiText(u8"Кубики серий, которые нужно сосчитать; между играми приветствие или итог игры."));

  statusLabel = PlainLabel(clientArea);
  statusLabel->move(0, 8);
  statusLabel->setFont(FormFont(19));
  SetTextColour(statusLabel, QColor(0, 128, 0));

  hintLabel = PlainLabel(clientArea);
  hintLabel->move(0, 64);
  hintLabel->setFont(FormFont(19));
  SetTextColour(hintLabel, QColor(255, 0, 0));

  questionLabel = PlainLabel(clientArea);
  questionLabel->move(0, 120);
  questionLabel->setFont(FormFont(19));
  SetTextColour(questionLabel, QColor(0, 0, 255));
  SetLabelText(questionLabel, Win1251("Сколько кубиков было на\r\nигровом поле?"));

  answerEdit = new QLineEdit(clientArea);
  answerEdit->setGeometry(0, 168, 233, 32);
  answerEdit->setFont(FormFont(19, true));
  // A screen reader names the answer's field by the question above it.
  questionLabel->setBuddy(answerEdit);

  checkAnswerButton = new QPushButton(UiText(u8"Проверить ответ"), clientArea);
  checkAnswerButton->setGeometry(0, 200, 161, 25);
  checkAnswerButton->setFont(FormFont(16, true));
  // Enter anywhere in the window presses it while it is shown.
  checkAnswerButton->setDefault(true);
  connect(checkAnswerButton, &QPushButton::clicked, this, [this] { CheckAnswer(); });

  setTabOrder(answerEdit, checkAnswerButton);

  gameTimer = new QTimer(this);
  // Coarse timers may fire 5 % off; the series must keep their time.
  gameTimer->setTimerType(Qt::PreciseTimer);
  gameTimer->setInterval(GameSession::kIdleInterval);
  connect(gameTimer, &QTimer::timeout, this, [this] { OnGameTimer(); });
  gameTimer->start();
}

void GameWindow::CreateMenu() {
  mainMenu = new QMenuBar(this);
  layout()->setMenuBar(mainMenu);

  gameMenu = mainMenu->addMenu(UiText(u8"Игра"));
  newGameAction = gameMenu->addAction(UiText(u8"Новая игра"));
  newGameAction->setShortcut(QKeySequence(Qt::Key_F2));
  separatorAfterNewGame = gameMenu->addSeparator();
  parametersAction = gameMenu->addAction(UiText(u8"Параметры..."));
  parametersAction->setShortcut(QKeySequence(Qt::Key_F5));
  resultsAction = gameMenu->addAction(UiText(u8"Итоги..."));
  resultsAction->setShortcut(QKeySequence(Qt::Key_F3));
  separatorBeforeQuit = gameMenu->addSeparator();
  quitAction = gameMenu->addAction(UiText(u8"Выход"));
  quitAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  helpMenu = mainMenu->addMenu(UiText(u8"Справка"));
  helpAction = helpMenu->addAction(UiText(u8"Вызов справки..."));
  helpAction->setShortcut(QKeySequence(Qt::Key_F1));

  // The shortcuts belong to the window, so they work while its menus are closed.
  for (QAction* action : {newGameAction, parametersAction, resultsAction, quitAction, helpAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  connect(newGameAction, &QAction::triggered, this, [this] { NewGame(); });
  connect(parametersAction, &QAction::triggered, this, [this] { OpenParameters(); });
  connect(quitAction, &QAction::triggered, this, [this] { Quit(); });
  connect(helpAction, &QAction::triggered, this, [this] { OpenHelp(); });
  connect(resultsAction, &QAction::triggered, this, [this] { OpenResults(); });
}

void GameWindow::PrepareFromFiles() {
  setWindowTitle(ApplicationTitleText());
  files_.settings().RebuildSettingsFile();
  files_.EnsureJournal();
  SetStatusText(Win1251("Нет имени игрока!"));
  SetHintText({});
  session_->SetParameters(files_.settings().ReadGameParameters());
  LayoutGameWindow();
  ShowInputPanel(false);
}

void GameWindow::LayoutGameWindow() {
  fieldCanvas->setGeometry(0, 0, kFieldWidth, kFieldHeight);
  const int left = fieldCanvas->x() + fieldCanvas->width() + 4;
  statusLabel->move(left, statusLabel->y());
  hintLabel->move(left, hintLabel->y());
  questionLabel->move(left, questionLabel->y());
  answerEdit->move(left, answerEdit->y());
  checkAnswerButton->move(left + 36, checkAnswerButton->y());
  clientArea->setFixedSize(MaxOf({250, fieldCanvas->width()}) + 300,
                           MaxOf({120, fieldCanvas->height()}));
  // The window takes its fixed size now, not only when it is first shown.
  layout()->activate();
}

void GameWindow::setParametersDialog(QDialog* dialog) { parametersDialog_ = dialog; }

void GameWindow::setHelpWindow(QDialog* dialog) { helpWindow_ = dialog; }

void GameWindow::SetParameters(const GameParameters& parameters) {
  session_->SetParameters(parameters);
}

void GameWindow::OnGameTimer() {
  // Nothing may leave a timer's slot by an exception (Qt cannot unwind through it). A service
  // the tick called (the name prompt, the journal) that failed is reported here; the session
  // has already enabled the timer again.
  try {
    session_->Tick();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
}

void GameWindow::NewGame() { session_->NewGame(); }

void GameWindow::OpenParameters() { session_->OpenParameters(); }

void GameWindow::Quit() { close(); }

void GameWindow::OpenHelp() { session_->OpenHelp(); }

void GameWindow::OpenResults() { session_->OpenResults(); }

void GameWindow::CheckAnswer() {
  // An answer the number reader rejects is reported in the error box here, in the handler of
  // the button's signal, before it could unwind through Qt. The game keeps waiting for the
  // answer with the text still in the edit.
  try {
    session_->SubmitAnswer(ToWin1251(answerEdit->text()));
  } catch (const ConvertError& error) {
    ShowErrorBox(error.what());
  }
}

void GameWindow::ShowInputPanel(bool show) {
  questionLabel->setVisible(show);
  answerEdit->setVisible(show);
  checkAnswerButton->setVisible(show);
  if (show) {
    answerEdit->clear();
    answerEdit->setFocus();
  }
}

bool GameWindow::IsShowing() const { return isVisible(); }

void GameWindow::SetTimerEnabled(bool enabled) {
  if (enabled) {
    gameTimer->start();
  } else {
    gameTimer->stop();
  }
}

void GameWindow::SetTimerInterval(int milliseconds) {
  // QTimer::setInterval restarts a running timer even with the same value, which would shift
  // every series by the time the tick took.
  if (gameTimer->interval() != milliseconds) gameTimer->setInterval(milliseconds);
}

void GameWindow::ClearField() { ::ClearField(*fieldCanvas); }

void GameWindow::DrawCube(int column, int row, const std::string& text) {
  ::DrawCube(*fieldCanvas, column, row, text);
}

void GameWindow::DrawWelcomeScreen() { ::DrawWelcomeScreen(*fieldCanvas); }

void GameWindow::DrawVictoryScreen(const std::string& playerName, std::int32_t answer) {
  ::DrawVictoryScreen(*fieldCanvas, playerName, answer);
}

void GameWindow::DrawDefeatScreen(const std::string& playerName, std::int32_t rightTotal,
                                  std::int32_t answer) {
  ::DrawDefeatScreen(*fieldCanvas, playerName, rightTotal, answer);
}

void GameWindow::SetStatusText(const std::string& text) {
  // The idle screens set the same texts every 100 ms; only a change goes to the label.
  if (text == statusText_) return;
  statusText_ = text;
  SetLabelText(statusLabel, text);
}

void GameWindow::SetHintText(const std::string& text) {
  if (text == hintText_) return;
  hintText_ = text;
  SetLabelText(hintLabel, text);
}

void GameWindow::ShowParametersDialog() {
  if (parametersDialog_) parametersDialog_->exec();
}

void GameWindow::ShowHelpWindow() {
  if (helpWindow_) helpWindow_->exec();
}

void GameWindow::ShowResultsWindow() {
  if (openResults_) openResults_(this, files_.historyPath(), session_->playerName());
}
