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

// A menu of the menu bar and a command of a menu with its shortcut, each given the object name of
// the member that holds it.
QMenu* AddMenu(QMenuBar& bar, const QString& title, const char* name) {
  QMenu* menu = bar.addMenu(title);
  menu->setObjectName(QLatin1String(name));
  return menu;
}

QAction* AddCommand(QMenu& menu, const QString& text, const QKeySequence& shortcut,
                    const char* name) {
  QAction* action = menu.addAction(text);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(shortcut);
  return action;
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

  clientArea_ = new QWidget(this);
  clientArea_->setObjectName(QStringLiteral("clientArea"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(clientArea_);
  // The window keeps the size of its client area plus the menu bar; the player cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  fieldCanvas_ = new FieldCanvas(clientArea_);
  fieldCanvas_->setObjectName(QStringLiteral("fieldCanvas"));
  fieldCanvas_->setFixedSize(kFieldWidth, kFieldHeight);
  // The field is a picture only: a screen reader says what it is, not what it shows now, which
  // would count the cubes for the player.
  fieldCanvas_->setAccessibleName(UiText(u8"Игровое поле"));
  fieldCanvas_->setAccessibleDescription(
      UiText(u8"Кубики серий, которые нужно сосчитать; между играми приветствие или итог игры."));

  statusLabel_ = PlainLabel(clientArea_);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  statusLabel_->move(0, 8);
  statusLabel_->setFont(FormFont(19));
  SetTextColour(statusLabel_, QColor(0, 128, 0));

  hintLabel_ = PlainLabel(clientArea_);
  hintLabel_->setObjectName(QStringLiteral("hintLabel"));
  hintLabel_->move(0, 64);
  hintLabel_->setFont(FormFont(19));
  SetTextColour(hintLabel_, QColor(255, 0, 0));

  questionLabel_ = PlainLabel(clientArea_);
  questionLabel_->setObjectName(QStringLiteral("questionLabel"));
  questionLabel_->move(0, 120);
  questionLabel_->setFont(FormFont(19));
  SetTextColour(questionLabel_, QColor(0, 0, 255));
  SetLabelText(questionLabel_, Win1251("Сколько кубиков было на\r\nигровом поле?"));

  answerEdit_ = new QLineEdit(clientArea_);
  answerEdit_->setObjectName(QStringLiteral("answerEdit"));
  answerEdit_->setGeometry(0, 168, 233, 32);
  answerEdit_->setFont(FormFont(19, true));
  // A screen reader names the answer's field by the question above it.
  questionLabel_->setBuddy(answerEdit_);

  checkAnswerButton_ = new QPushButton(UiText(u8"Проверить ответ"), clientArea_);
  checkAnswerButton_->setObjectName(QStringLiteral("checkAnswerButton"));
  checkAnswerButton_->setGeometry(0, 200, 161, 25);
  checkAnswerButton_->setFont(FormFont(16, true));
  // Enter anywhere in the window presses it while it is shown.
  checkAnswerButton_->setDefault(true);
  connect(checkAnswerButton_, &QPushButton::clicked, this, [this] { CheckAnswer(); });

  setTabOrder(answerEdit_, checkAnswerButton_);

  gameTimer_ = new QTimer(this);
  gameTimer_->setObjectName(QStringLiteral("gameTimer"));
  // Coarse timers may fire 5 % off; the series must keep their time.
  gameTimer_->setTimerType(Qt::PreciseTimer);
  gameTimer_->setInterval(GameSession::kIdleInterval);
  connect(gameTimer_, &QTimer::timeout, this, [this] { OnGameTimer(); });
  gameTimer_->start();
}

void GameWindow::CreateMenu() {
  mainMenu_ = new QMenuBar(this);
  mainMenu_->setObjectName(QStringLiteral("mainMenu"));
  layout()->setMenuBar(mainMenu_);

  gameMenu_ = AddMenu(*mainMenu_, UiText(u8"Игра"), "gameMenu");
  newGameAction_ = AddCommand(*gameMenu_, UiText(u8"Новая игра"), Qt::Key_F2, "newGameAction");
  separatorAfterNewGame_ = gameMenu_->addSeparator();
  separatorAfterNewGame_->setObjectName(QStringLiteral("separatorAfterNewGame"));
  parametersAction_ =
      AddCommand(*gameMenu_, UiText(u8"Параметры..."), Qt::Key_F5, "parametersAction");
  resultsAction_ = AddCommand(*gameMenu_, UiText(u8"Итоги..."), Qt::Key_F3, "resultsAction");
  separatorBeforeQuit_ = gameMenu_->addSeparator();
  separatorBeforeQuit_->setObjectName(QStringLiteral("separatorBeforeQuit"));
  quitAction_ = AddCommand(*gameMenu_, UiText(u8"Выход"), Qt::ALT | Qt::Key_F4, "quitAction");

  helpMenu_ = AddMenu(*mainMenu_, UiText(u8"Справка"), "helpMenu");
  helpAction_ = AddCommand(*helpMenu_, UiText(u8"Вызов справки..."), Qt::Key_F1, "helpAction");

  // The shortcuts belong to the window, so they work while its menus are closed.
  for (QAction* action :
       {newGameAction_, parametersAction_, resultsAction_, quitAction_, helpAction_}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  connect(newGameAction_, &QAction::triggered, this, [this] { NewGame(); });
  connect(parametersAction_, &QAction::triggered, this, [this] { OpenParameters(); });
  connect(quitAction_, &QAction::triggered, this, [this] { Quit(); });
  connect(helpAction_, &QAction::triggered, this, [this] { OpenHelp(); });
  connect(resultsAction_, &QAction::triggered, this, [this] { OpenResults(); });
}

void GameWindow::PrepareFromFiles() {
  setWindowTitle(ApplicationTitleText());
  files_.settings().RebuildSettingsFile();
  files_.EnsureJournal();
  setStatusText(Win1251("Нет имени игрока!"));
  setHintText({});
  session_->setParameters(files_.settings().ReadGameParameters());
  LayoutGameWindow();
  ShowInputPanel(false);
}

void GameWindow::LayoutGameWindow() {
  fieldCanvas_->setGeometry(0, 0, kFieldWidth, kFieldHeight);
  const int left = fieldCanvas_->x() + fieldCanvas_->width() + 4;
  statusLabel_->move(left, statusLabel_->y());
  hintLabel_->move(left, hintLabel_->y());
  questionLabel_->move(left, questionLabel_->y());
  answerEdit_->move(left, answerEdit_->y());
  checkAnswerButton_->move(left + 36, checkAnswerButton_->y());
  clientArea_->setFixedSize(MaxOf({250, fieldCanvas_->width()}) + 300,
                            MaxOf({120, fieldCanvas_->height()}));
  // The window takes its fixed size now, not only when it is first shown.
  layout()->activate();
}

void GameWindow::setParametersDialog(QDialog* dialog) { parametersDialog_ = dialog; }

void GameWindow::setHelpWindow(QDialog* dialog) { helpWindow_ = dialog; }

void GameWindow::setParameters(const GameParameters& parameters) {
  session_->setParameters(parameters);
}

QString GameWindow::checkAnswerCaption() const { return checkAnswerButton_->text(); }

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
    session_->SubmitAnswer(ToWin1251(answerEdit_->text()));
  } catch (const ConvertError& error) {
    ShowErrorBox(error.what());
  }
}

void GameWindow::ShowInputPanel(bool show) {
  questionLabel_->setVisible(show);
  answerEdit_->setVisible(show);
  checkAnswerButton_->setVisible(show);
  if (show) {
    answerEdit_->clear();
    answerEdit_->setFocus();
  }
}

bool GameWindow::isShowing() const { return isVisible(); }

void GameWindow::setTimerEnabled(bool enabled) {
  if (enabled) {
    gameTimer_->start();
  } else {
    gameTimer_->stop();
  }
}

void GameWindow::setTimerInterval(int milliseconds) {
  // QTimer::setInterval restarts a running timer even with the same value, which would shift
  // every series by the time the tick took.
  if (gameTimer_->interval() != milliseconds) gameTimer_->setInterval(milliseconds);
}

void GameWindow::ClearField() { ::ClearField(*fieldCanvas_); }

void GameWindow::DrawCube(int column, int row, const std::string& text) {
  ::DrawCube(*fieldCanvas_, column, row, text);
}

void GameWindow::DrawWelcomeScreen() { ::DrawWelcomeScreen(*fieldCanvas_); }

void GameWindow::DrawVictoryScreen(const std::string& playerName, std::int32_t answer) {
  ::DrawVictoryScreen(*fieldCanvas_, playerName, answer);
}

void GameWindow::DrawDefeatScreen(const std::string& playerName, std::int32_t rightTotal,
                                  std::int32_t answer) {
  ::DrawDefeatScreen(*fieldCanvas_, playerName, rightTotal, answer);
}

void GameWindow::setStatusText(const std::string& text) {
  // The idle screens set the same texts every 100 ms; only a change goes to the label.
  if (text == statusText_) return;
  statusText_ = text;
  SetLabelText(statusLabel_, text);
}

void GameWindow::setHintText(const std::string& text) {
  if (text == hintText_) return;
  hintText_ = text;
  SetLabelText(hintLabel_, text);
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
