#include "desktop/game/game_window.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/history_journal.h"
#include "desktop/game/field_canvas.h"
#include "desktop/game/field_painting.h"
#include "desktop/widgets/form_font.h"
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
QString Caption(const char8_t* utf8) { return QString::fromUtf8(utf8); }

void SetLabelText(QLabel* label, const std::string& text) {
  label->setText(FromWin1251Lines(text));
  label->adjustSize();  // the label fits its text
}

// A label whose text may hold the player's name: shown as typed, never read as markup.
QLabel* PlainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

TForm2::TForm2(GameFiles& files, RandomGenerator& random,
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
  FormCreate();
  // Esc would reject the dialog and end the game window; only "Выход" and the close box do.
  IgnoreEscape(*this);
}

TForm2::~TForm2() = default;

void TForm2::CreateControls() {
  setFont(FormFont(11));

  ClientArea = new QWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ClientArea);
  // The window keeps the size of its client area plus the menu bar; the player cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  Label1 = new FieldCanvas(ClientArea);
  Label1->setFixedSize(kFieldWidth, kFieldHeight);
  // The field is a picture only: a screen reader says what it is, not what it shows now, which
  // would count the cubes for the player.
  Label1->setAccessibleName(Caption(u8"Игровое поле"));
  Label1->setAccessibleDescription(
      Caption(u8"Кубики серий, которые нужно сосчитать; между играми приветствие или итог игры."));

  Label2 = PlainLabel(ClientArea);
  Label2->move(0, 8);
  Label2->setFont(FormFont(19));
  SetTextColour(Label2, QColor(0, 128, 0));

  Label3 = PlainLabel(ClientArea);
  Label3->move(0, 64);
  Label3->setFont(FormFont(19));
  SetTextColour(Label3, QColor(255, 0, 0));

  Label4 = PlainLabel(ClientArea);
  Label4->move(0, 120);
  Label4->setFont(FormFont(19));
  SetTextColour(Label4, QColor(0, 0, 255));
  SetLabelText(Label4, Win1251("Сколько кубиков было на\r\nигровом поле?"));

  Edit1 = new QLineEdit(ClientArea);
  Edit1->setGeometry(0, 168, 233, 32);
  Edit1->setFont(FormFont(19, true));
  // A screen reader names the answer's field by the question above it.
  Label4->setBuddy(Edit1);

  Button1 = new QPushButton(Caption(u8"Проверить ответ"), ClientArea);
  Button1->setGeometry(0, 200, 161, 25);
  Button1->setFont(FormFont(16, true));
  // Enter anywhere in the window presses it while it is shown.
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  setTabOrder(Edit1, Button1);

  Timer1 = new QTimer(this);
  // Coarse timers may fire 5 % off; the series must keep their time.
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(GameSession::kIdleInterval);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

void TForm2::CreateMenu() {
  MainMenu1 = new QMenuBar(this);
  layout()->setMenuBar(MainMenu1);

  N1 = MainMenu1->addMenu(Caption(u8"Игра"));
  N2 = N1->addAction(Caption(u8"Новая игра"));
  N2->setShortcut(QKeySequence(Qt::Key_F2));
  N4 = N1->addSeparator();
  N5 = N1->addAction(Caption(u8"Параметры..."));
  N5->setShortcut(QKeySequence(Qt::Key_F5));
  N17 = N1->addAction(Caption(u8"Итоги..."));
  N17->setShortcut(QKeySequence(Qt::Key_F3));
  N11 = N1->addSeparator();
  N14 = N1->addAction(Caption(u8"Выход"));
  N14->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  N15 = MainMenu1->addMenu(Caption(u8"Справка"));
  N16 = N15->addAction(Caption(u8"Вызов справки..."));
  N16->setShortcut(QKeySequence(Qt::Key_F1));

  // The shortcuts belong to the window, so they work while its menus are closed.
  for (QAction* action : {N2, N5, N17, N14, N16}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });
  connect(N5, &QAction::triggered, this, [this] { N5Click(); });
  connect(N14, &QAction::triggered, this, [this] { N14Click(); });
  connect(N16, &QAction::triggered, this, [this] { N16Click(); });
  connect(N17, &QAction::triggered, this, [this] { N17Click(); });
}

void TForm2::FormCreate() {
  setWindowTitle(ApplicationTitleText());
  files_.settings().RebuildSettingsFile();
  files_.EnsureJournal();
  SetStatusText(Win1251("Нет имени игрока!"));
  SetHintText({});
  session_->SetParameters(files_.settings().ReadGameParameters());
  LayoutGameWindow();
  ShowInputPanel(false);
}

void TForm2::LayoutGameWindow() {
  Label1->setGeometry(0, 0, kFieldWidth, kFieldHeight);
  const int left = Label1->x() + Label1->width() + 4;
  Label2->move(left, Label2->y());
  Label3->move(left, Label3->y());
  Label4->move(left, Label4->y());
  Edit1->move(left, Edit1->y());
  Button1->move(left + 36, Button1->y());
  ClientArea->setFixedSize(MaxOf({250, Label1->width()}) + 300, MaxOf({120, Label1->height()}));
  // The window takes its fixed size now, not only when it is first shown.
  layout()->activate();
}

void TForm2::setParametersDialog(QDialog* dialog) { parametersDialog_ = dialog; }

void TForm2::setHelpWindow(QDialog* dialog) { helpWindow_ = dialog; }

void TForm2::SetParameters(const GameParameters& parameters) {
  session_->SetParameters(parameters);
}

void TForm2::Timer1Timer() {
  // Nothing may leave a timer's slot by an exception (Qt cannot unwind through it). A service
  // the tick called (the name prompt, the journal) that failed is reported here; the session
  // has already enabled the timer again.
  try {
    session_->Tick();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
}

void TForm2::N2Click() { session_->NewGame(); }

void TForm2::N5Click() { session_->OpenParameters(); }

void TForm2::N14Click() { close(); }

void TForm2::N16Click() { session_->OpenHelp(); }

void TForm2::N17Click() { session_->OpenResults(); }

void TForm2::Button1Click() {
  // An answer the number reader rejects is reported in the error box here, in the handler of
  // the button's signal, before it could unwind through Qt. The game keeps waiting for the
  // answer with the text still in the edit.
  try {
    session_->SubmitAnswer(ToWin1251(Edit1->text()));
  } catch (const ConvertError& error) {
    ShowErrorBox(error.what());
  }
}

void TForm2::ShowInputPanel(bool show) {
  Label4->setVisible(show);
  Edit1->setVisible(show);
  Button1->setVisible(show);
  if (show) {
    Edit1->clear();
    Edit1->setFocus();
  }
}

void TForm2::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    // The frame is the window manager's; it announces it once the window is managed (often
    // only after it is mapped), and the window is centred again with it.
    if (frameWatcher_ == nullptr && windowHandle() != nullptr) {
      frameWatcher_ =
          std::make_unique<FrameExtentsWatcher>(*windowHandle(), [this] { CentreOnScreen(); });
    }
    centredFor_.reset();
    CentreOnScreen();
  }
  QDialog::showEvent(event);
}

void TForm2::CentreOnScreen() {
  // Without a window manager (or before it has told us) there is no frame.
  const QMargins frame = windowHandle() != nullptr
                             ? WindowFrameExtents(*windowHandle()).value_or(QMargins())
                             : QMargins();
  if (centredFor_ == frame) return;
  centredFor_ = frame;
  ::CentreOnScreen(*this, {.frame = frame});
  // A move is no repaint: it would otherwise wait in the display connection's buffer.
  FlushWindowSystem();
}

bool TForm2::IsShowing() const { return isVisible(); }

void TForm2::SetTimerEnabled(bool enabled) {
  if (enabled) {
    Timer1->start();
  } else {
    Timer1->stop();
  }
}

void TForm2::SetTimerInterval(int milliseconds) {
  // QTimer::setInterval restarts a running timer even with the same value, which would shift
  // every series by the time the tick took.
  if (Timer1->interval() != milliseconds) Timer1->setInterval(milliseconds);
}

void TForm2::ClearField() { ::ClearField(*Label1); }

void TForm2::DrawCube(int column, int row, const std::string& text) {
  ::DrawCube(*Label1, column, row, text);
}

void TForm2::DrawWelcomeScreen() { ::DrawWelcomeScreen(*Label1); }

void TForm2::DrawVictoryScreen(const std::string& playerName, std::int32_t answer) {
  ::DrawVictoryScreen(*Label1, playerName, answer);
}

void TForm2::DrawDefeatScreen(const std::string& playerName, std::int32_t rightTotal,
                              std::int32_t answer) {
  ::DrawDefeatScreen(*Label1, playerName, rightTotal, answer);
}

void TForm2::SetStatusText(const std::string& text) {
  // The idle screens set the same texts every 100 ms; only a change goes to the label.
  if (text == statusText_) return;
  statusText_ = text;
  SetLabelText(Label2, text);
}

void TForm2::SetHintText(const std::string& text) {
  if (text == hintText_) return;
  hintText_ = text;
  SetLabelText(Label3, text);
}

void TForm2::ShowParametersDialog() {
  if (parametersDialog_) parametersDialog_->exec();
}

void TForm2::ShowHelpWindow() {
  if (helpWindow_) helpWindow_->exec();
}

void TForm2::ShowResultsWindow() {
  if (openResults_) openResults_(this, files_.historyPath(), session_->playerName());
}
