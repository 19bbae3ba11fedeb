/*
 * Drives a real GameWindow step by step and compares what the player would see with what was
 * planned. A test builds the window over a temporary folder and a scripted random generator, shows
 * it, and then calls OnGameTimer, NewGame and CheckAnswer by hand or sends key clicks. The outcome
 * is read back through several channels: the session's state, the texts and visibility of the
 * controls, single pixels of the field canvas, and the lines of the journal file. Order matters:
 * the window must be shown before the first tick asks the name, and planned parameters are set
 * after that tick and before a new game starts.
 */
#include "desktop/game/game_window.h"

#include "core/base/random_generator.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/history_journal.h"
#include "desktop/game/field_canvas.h"
#include "desktop/game/field_painting.h"
#include "tests/support/controls.h"
#include "tests/support/game_scripts.h"
#include "tests/support/message_box_watch.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace field_colours;

QString Q(const char8_t* utf8) { return QString::fromUtf8(utf8); }

// A modal dialog that closes itself as soon as it shows and counts its showings.
class SelfClosingDialog : public QDialog {
 public:
  int shown = 0;

 protected:
  // The accept is queued with a zero timer because showEvent runs while the dialog is still being
  // shown. Queued, it arrives once the dialog's own event loop turns, so a blocking exec() returns
  // without a user.
  void showEvent(QShowEvent* event) override {
    ++shown;
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &QDialog::accept);
  }
};

// The game window's controls, found by their names as a tester's tool finds them.
struct GameWindowControls {
  // The strings must match the object names set in the window, and the template argument must
  // match the control's type, so renaming a control there means changing it here too.
  explicit GameWindowControls(const GameWindow& window)
      : mainMenu(FindControl<QMenuBar>(window, "mainMenu")),
        gameMenu(FindControl<QMenu>(window, "gameMenu")),
        newGameAction(FindControl<QAction>(window, "newGameAction")),
        separatorAfterNewGame(FindControl<QAction>(window, "separatorAfterNewGame")),
        parametersAction(FindControl<QAction>(window, "parametersAction")),
        resultsAction(FindControl<QAction>(window, "resultsAction")),
        separatorBeforeQuit(FindControl<QAction>(window, "separatorBeforeQuit")),
        quitAction(FindControl<QAction>(window, "quitAction")),
        helpMenu(FindControl<QMenu>(window, "helpMenu")),
        helpAction(FindControl<QAction>(window, "helpAction")),
        clientArea(FindControl<QWidget>(window, "clientArea")),
        fieldCanvas(FindControl<FieldCanvas>(window, "fieldCanvas")),
        statusLabel(FindControl<QLabel>(window, "statusLabel")),
        hintLabel(FindControl<QLabel>(window, "hintLabel")),
        questionLabel(FindControl<QLabel>(window, "questionLabel")),
        answerEdit(FindControl<QLineEdit>(window, "answerEdit")),
        checkAnswerButton(FindControl<QPushButton>(window, "checkAnswerButton")),
        gameTimer(FindControl<QTimer>(window, "gameTimer")) {}

  // These pointers are borrowed, not owned, so the struct is usable only as long as the window it
  // was built from.
  QMenuBar* mainMenu;
  QMenu* gameMenu;
  QAction* newGameAction;
  QAction* separatorAfterNewGame;
  QAction* parametersAction;
  QAction* resultsAction;
  QAction* separatorBeforeQuit;
  QAction* quitAction;
  QMenu* helpMenu;
  QAction* helpAction;
  QWidget* clientArea;
  FieldCanvas* fieldCanvas;
  QLabel* statusLabel;
  QLabel* hintLabel;
  QLabel* questionLabel;
  QLineEdit* answerEdit;
  QPushButton* checkAnswerButton;
  QTimer* gameTimer;
};

// A game window over a temporary program folder, with a field that comes out as planned.
class GameWindowTest : public ::testing::Test {
 protected:
  // It also differs clearly from the 100 ms of the idle screens, so a test can tell from the
  // timer's interval which of the two is in force.
  static constexpr int kTimeri = 9000;  // long enough that the real timer never interferes

  // games: how many games the generator holds draws for, each with the same field.
  void Open(const std::vector<PlannedSeries>& plan = {{{0}, {}}}, int games = 1) {
    // One game's draws are appended once per game, so games = 3 gives three equal scripts end to
    // end. The count has to cover the games a test starts, since the draws are used up as fields
    // are generated.
    std::vector<int> script;
    for (int game = 0; game < games; ++game) {
      const auto draws = FieldScript(plan);
      script.insert(script.end(), draws.begin(), draws.end());
    }
    // The generator comes before the window because the window's constructor takes it, and it
    // stays reachable here so that a test can ask how many draws remain.
    random_ = std::make_unique<ScriptedGenerator>(script);
    // The lambda captures this and reads name_ when the window asks for the name, so a test may
    // change name_ before the first tick. The count in prompts_ shows how often the question came.
    window_ = std::make_unique<GameWindow>(files_, *random_, [this] {
      ++prompts_;
      return name_;
    });
    ui_ = std::make_unique<GameWindowControls>(*window_);
  }

  // Shown, named and at the welcome screen, with the planned parameters.
  void OpenAndWelcome(const std::vector<PlannedSeries>& plan = {{{0}, {}}}, int games = 1) {
    // The order below is required: a tick on a hidden window does nothing, so the window is shown
    // first, then one tick asks the name and draws the welcome screen. The parameters must match
    // the plan, or the scripted draws would not produce the planned field.
    Open(plan, games);
    window_->show();
    window_->OnGameTimer();
    window_->setParameters(PlannedParameters(plan, kTimeri));
  }

  // Takes one tick per series and one more that opens the input panel: a plan with two series
  // reaches kInput on the third tick.
  void PlayUntilInput() {
    window_->NewGame();
    while (window_->session().state() == GameState::kSeries) window_->OnGameTimer();
  }

  // Replaces whatever the edit held and calls the handler directly, without pressing the button.
  // It is meant for the kInput state, so PlayUntilInput comes first.
  void Answer(const char8_t* text) {
    ui_->answerEdit->setText(Q(text));
    window_->CheckAnswer();
  }

  // Does nothing if the answer was not accepted, because the state is then not kReplay. With one
  // series the loop makes two ticks: the first counts the series, the second shows the result.
  void ReplayToTheEnd() {
    while (window_->session().state() == GameState::kReplay) window_->OnGameTimer();
  }

  // Returns the journal as UTF-8 lines without their endings, so tests can compare them with plain
  // literals. The file is opened without text translation to keep the CR visible: "a\r\nb\r\n"
  // splits at LF into "a\r", "b\r" and an empty tail, which is skipped, and chopped(1) then
  // removes the CR.
  std::vector<std::string> JournalLines() const {
    QFile file(QString::fromStdString(files_.historyPath()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<std::string> lines;
    for (const QByteArray& line : bytes.split('\n')) {
      if (line.isEmpty()) continue;
      EXPECT_TRUE(line.endsWith('\r')) << "lines end with CR LF";
      lines.push_back(FromWin1251(std::string(line.chopped(1).toStdString())).toStdString());
    }
    return lines;
  }

  // Coordinates are canvas pixels, and a cell is 40 pixels wide and high: (540, 380) is the middle
  // of column 13, row 9, since 13 * 40 + 20 = 540 and 9 * 40 + 20 = 380.
  QColor Pixel(int x, int y) const { return ui_->fieldCanvas->PixelAt(x, y); }

  // The order of these members matters. files_ is initialised from folder_, and destruction runs
  // backwards, so the window goes before the generator, the files and the folder it works with.
  QTemporaryDir folder_;
  GameFiles files_{folder_.path().toStdString()};
  std::unique_ptr<ScriptedGenerator> random_;
  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<GameWindowControls> ui_;
  // Held in Windows-1251, the encoding in which the window receives the name and passes it on to
  // the results window.
  std::string name_ = Win1251("Маша");
  int prompts_ = 0;
};

// The window's keys reach it only while it is the active window.
void Activate(QWidget* window) {
  // A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test
  // runs on.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// One series on row 9 with two cubes, the last cell (13, 9) among them.
const std::vector<PlannedSeries> kTwoCubes = {{{9}, {{2, 9}, {13, 9}}}};

TEST_F(GameWindowTest, IsCreatedHiddenWithItsOpeningTextsItsFilesAndItsTimer) {
  Open();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->windowTitle(), Q(u8"Счетовик"));
  EXPECT_EQ(ui_->statusLabel->text(), Q(u8"Нет имени игрока!"));
  EXPECT_EQ(ui_->hintLabel->text(), QString());
  EXPECT_EQ(ui_->questionLabel->text(), Q(u8"Сколько кубиков было на\nигровом поле?"));
  EXPECT_EQ(ui_->checkAnswerButton->text(), Q(u8"Проверить ответ"));
  EXPECT_TRUE(ui_->checkAnswerButton->isDefault());
  // isHidden is asked rather than isVisible, because a child of a window that is not shown is
  // invisible in any case. isHidden tells that the control itself was hidden.
  EXPECT_TRUE(ui_->questionLabel->isHidden());
  EXPECT_TRUE(ui_->answerEdit->isHidden());
  EXPECT_TRUE(ui_->checkAnswerButton->isHidden());

  EXPECT_TRUE(ui_->gameTimer->isActive());
  EXPECT_EQ(ui_->gameTimer->interval(), 100);
  EXPECT_EQ(ui_->gameTimer->timerType(), Qt::PreciseTimer);

  EXPECT_TRUE(QFile::exists(QString::fromStdString(files_.settings().settingsPath())));
  EXPECT_EQ(window_->session().parameters(), GameParameters{});
  EXPECT_EQ(files_.historyPath(), HistoryPath(folder_.path().toStdString()));
  // QFile reports size 0 for a missing file as well as for an empty one, so this states that
  // nothing has been journalled yet, not that the file exists.
  EXPECT_EQ(QFile(QString::fromStdString(files_.historyPath())).size(), 0);

  // The timer runs from creation, but nothing happens before the window is shown.
  window_->OnGameTimer();
  EXPECT_EQ(prompts_, 0);
  EXPECT_EQ(ui_->statusLabel->text(), Q(u8"Нет имени игрока!"));
}

TEST_F(GameWindowTest, LayoutGivesTheFieldAndTheControlsTheirPlaces) {
  Open();
  EXPECT_EQ(ui_->clientArea->size(), QSize(860, 400));
  EXPECT_GT(ui_->mainMenu->height(), 0);
  EXPECT_EQ(ui_->clientArea->y(), ui_->mainMenu->height()) << "client area under the menu";
  // The menu's height depends on the style and font, so it is measured; the 400 pixels of the
  // client area are fixed and the menu is added on top.
  EXPECT_EQ(window_->size(), QSize(860, 400 + ui_->mainMenu->height()));
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize()) << "fixed size";
  EXPECT_EQ(ui_->fieldCanvas->geometry(), QRect(0, 0, 560, 400));
  EXPECT_EQ(ui_->statusLabel->pos(), QPoint(564, 8));
  EXPECT_EQ(ui_->hintLabel->pos(), QPoint(564, 64));
  EXPECT_EQ(ui_->questionLabel->pos(), QPoint(564, 120));
  EXPECT_EQ(ui_->answerEdit->geometry(), QRect(564, 168, 233, 32));
  // The button starts where the edit ends (168 + 32 = 200) and shares its centre line: 564 + 233 /
  // 2 and 600 + 161 / 2 both give 680.5. Moving one of them means moving the other.
  EXPECT_EQ(ui_->checkAnswerButton->geometry(), QRect(600, 200, 161, 25));
  EXPECT_EQ(ui_->statusLabel->font().pixelSize(), 19);
  EXPECT_TRUE(ui_->answerEdit->font().bold());
  EXPECT_EQ(ui_->checkAnswerButton->font().pixelSize(), 16);
}

// The program's one window during play is a normal top-level window, not a dialog: a task bar
// entry and a minimise button, no maximise button, not modal; it opens centred on the screen
// (here without a window manager, so without a frame).
TEST_F(GameWindowTest, IsANormalWindowWithAMinimiseButtonCentredOnTheScreen) {
  Open();
  EXPECT_EQ(window_->windowType(), Qt::Window);
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  window_->show();
  EXPECT_FALSE(window_->isModal());
  EXPECT_EQ(window_->windowModality(), Qt::NonModal);
  const QRect screen = window_->screen()->geometry();
  // One pixel of difference is allowed because the centre of a rectangle with an even width or
  // height falls between two pixels and is rounded.
  EXPECT_LE(std::abs(window_->frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(window_->frameGeometry().center().y() - screen.center().y()), 1);
}

TEST_F(GameWindowTest, MenuHasEveryItemWithItsShortcut) {
  Open();
  ASSERT_EQ(ui_->mainMenu->actions().size(), 2);
  EXPECT_EQ(ui_->gameMenu->title(), Q(u8"Игра"));
  EXPECT_EQ(ui_->helpMenu->title(), Q(u8"Справка"));
  // Comparing the whole list checks the order as well as the presence of the items, and a new menu
  // item must be added here in its place.
  EXPECT_EQ(ui_->gameMenu->actions(),
            (QList<QAction*>{ui_->newGameAction, ui_->separatorAfterNewGame, ui_->parametersAction,
                             ui_->resultsAction, ui_->separatorBeforeQuit, ui_->quitAction}));
  EXPECT_TRUE(ui_->separatorAfterNewGame->isSeparator());
  EXPECT_TRUE(ui_->separatorBeforeQuit->isSeparator());
  EXPECT_EQ(ui_->helpMenu->actions(), QList<QAction*>{ui_->helpAction});
  const struct {
    QAction* item;
    const char8_t* caption;
    QKeySequence shortcut;
  } items[] = {{ui_->newGameAction, u8"Новая игра", QKeySequence(Qt::Key_F2)},
               {ui_->parametersAction, u8"Параметры...", QKeySequence(Qt::Key_F5)},
               {ui_->resultsAction, u8"Итоги...", QKeySequence(Qt::Key_F3)},
               {ui_->quitAction, u8"Выход", QKeySequence(Qt::ALT | Qt::Key_F4)},
               {ui_->helpAction, u8"Вызов справки...", QKeySequence(Qt::Key_F1)}};
  for (const auto& item : items) {
    EXPECT_EQ(item.item->text(), Q(item.caption));
    EXPECT_EQ(item.item->shortcut(), item.shortcut) << Q(item.caption).toStdString();
  }
}

TEST_F(GameWindowTest, FirstTickAsksTheNameOnceJournalsTheArrivalAndWelcomes) {
  Open();
  window_->show();
  window_->OnGameTimer();
  // The second tick finds the name already known, so there must still be one prompt and one
  // journal line afterwards.
  window_->OnGameTimer();
  EXPECT_EQ(prompts_, 1);
  const auto lines = JournalLines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string prefix = "Маша :> ";
  EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
  // The time is the current one and cannot be predicted, so its length alone is checked: 12 bytes
  // of prefix in UTF-8 plus 19 characters of date and time make 31.
  EXPECT_EQ(lines[0].size(), prefix.size() + std::string("dd.mm.yyyy hh:nn:ss").size());

  EXPECT_EQ(ui_->statusLabel->text(), Q(u8"Маша!\nВыберите действие!"));
  EXPECT_EQ(ui_->hintLabel->text(), Q(u8"F2 - новая игра\nF5 - параметры игры"));
  EXPECT_EQ(Pixel(110, 170), kLime) << "the title's box";
  // Together with the check above, this pins the left edge of the box: x = 110 is inside it and x
  // = 109 is outside.
  EXPECT_EQ(Pixel(109, 170), kWhite);
  EXPECT_EQ(ui_->gameTimer->interval(), 100);
  EXPECT_TRUE(ui_->gameTimer->isActive());
}

TEST_F(GameWindowTest, SeriesAreShownOnePerTickThenTheInputPanelOpensEmptyWithTheFocus) {
  OpenAndWelcome({{{9}, {{2, 9}, {13, 9}}}, {{0}, {}}});
  // Without an active window no child can report hasFocus, so the focus check at the end depends
  // on this step.
  Activate(window_.get());
  // A leftover text is planted on purpose: the later check for an empty edit then proves that
  // opening the panel clears it.
  ui_->answerEdit->setText(QStringLiteral("12"));
  window_->NewGame();

  window_->OnGameTimer();
  EXPECT_EQ(ui_->gameTimer->interval(), kTimeri);
  EXPECT_EQ(ui_->statusLabel->text(), Q(u8"Маша!\nСосчитайте сколько кубиков!"));
  EXPECT_EQ(Pixel(540, 380), kFuchsia) << "the cube in column 13, row 9";
  // The same cube's left edge, x = 13 * 40 = 520, is drawn in another colour than its middle.
  EXPECT_EQ(Pixel(520, 380), kBlue);
  EXPECT_EQ(Pixel(110, 170), kWhite) << "the welcome screen was cleared";

  window_->OnGameTimer();  // the second series has no cube
  EXPECT_EQ(Pixel(540, 380), kWhite);
  EXPECT_TRUE(ui_->checkAnswerButton->isHidden());

  window_->OnGameTimer();
  EXPECT_EQ(window_->session().state(), GameState::kInput);
  EXPECT_TRUE(ui_->questionLabel->isVisible());
  EXPECT_TRUE(ui_->answerEdit->isVisible());
  EXPECT_TRUE(ui_->checkAnswerButton->isVisible());
  EXPECT_EQ(ui_->answerEdit->text(), QString());
  EXPECT_TRUE(ui_->answerEdit->hasFocus());
  EXPECT_EQ(ui_->statusLabel->text(), Q(u8"Маша!\nСосчитайте сколько кубиков!"));
}

// A name and an answer that look like markup are shown as typed: Qt would underline "<u>",
// break the line at "<br>" and open the file of "<img src=...>" in a label left to guess.
TEST_F(GameWindowTest, NamesAndAnswersThatLookLikeMarkupAreShownAsTyped) {
  for (const char8_t* name : {u8"<u>abc</u><br>zz", u8"<img src=\"/etc/hostname\">"}) {
    // Win1251 takes plain char text, while the literals are char8_t; the bytes are UTF-8 either
    // way, so the cast changes only the type.
    name_ = Win1251(reinterpret_cast<const char*>(name));
    OpenAndWelcome(kTwoCubes);
    for (const QLabel* label : {ui_->statusLabel, ui_->hintLabel, ui_->questionLabel}) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(ui_->statusLabel->text(), Q(name) + Q(u8"!\nВыберите действие!"));
    // The label takes the width of the name as typed, tags and all.
    EXPECT_GE(ui_->statusLabel->width(),
              ui_->statusLabel->fontMetrics().horizontalAdvance(Q(name) + QStringLiteral("!")));

    PlayUntilInput();
    Answer(u8"<b>3</b>");
    // The tags are kept in the label's text but ignored in the answer: the number is taken from
    // the digits, here 3.
    EXPECT_EQ(window_->session().playerAnswer(), 3);
    ReplayToTheEnd();
    EXPECT_EQ(ui_->statusLabel->text(), Q(name) + Q(u8"!\nВы проиграли!"));
  }
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  // Returning false lets the event go on to the widget, so it still paints itself and the counting
  // does not alter what is shown.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The welcome and result screens are set again on every 100 ms tick; a tick that changes
// nothing sends nothing to the screen: no repaint of the field or of the texts.
TEST_F(GameWindowTest, IdleTicksRepaintNothing) {
  OpenAndWelcome(kTwoCubes);
  // Paint events left over from showing the window are handled before the counters are attached,
  // otherwise they would be counted against the idle ticks.
  QApplication::processEvents();
  PaintCounter field(ui_->fieldCanvas), status(ui_->statusLabel), hint(ui_->hintLabel);
  for (int i = 0; i < 3; ++i) {
    window_->OnGameTimer();
    // Qt posts repaint requests and delivers them later, so without this call an unwanted repaint
    // would still be queued when the counters are read.
    QApplication::processEvents();
  }
  EXPECT_EQ(field.paints, 0);
  EXPECT_EQ(status.paints, 0);
  EXPECT_EQ(hint.paints, 0);
  EXPECT_EQ(Pixel(110, 170), kLime) << "and the welcome screen is still there";

  // A change is still shown.
  PlayUntilInput();
  Answer(u8"5");
  ReplayToTheEnd();
  QApplication::processEvents();
  EXPECT_GT(field.paints, 0);
  EXPECT_GT(status.paints, 0);
  // The result screen is now drawn, and these counts are the baseline that three more idle ticks
  // must not raise.
  const int fieldPaints = field.paints, statusPaints = status.paints;
  for (int i = 0; i < 3; ++i) {
    window_->OnGameTimer();
    QApplication::processEvents();
  }
  EXPECT_EQ(field.paints, fieldPaints) << "the defeat screen redrawn unchanged";
  EXPECT_EQ(status.paints, statusPaints);
}

// One typed answer to the kTwoCubes game, whose right total is 2, with the outcome it must lead
// to.
struct ResultCase {
  // A text rather than a number, so that signs and surrounding words can be tried too.
  const char8_t* answer;
  bool victory;
  // Compared with the output of JournalLines, so it is written in UTF-8 without CR LF, but with
  // the three leading spaces of a result line.
  const char* journalLine;
  const char8_t* status;
};

class GameWindowResultTest : public GameWindowTest,
                             public ::testing::WithParamInterface<ResultCase> {};

TEST_P(GameWindowResultTest, ReplayEndsInTheResultScreenItsStatusAndItsJournalLine) {
  const ResultCase& result = GetParam();
  OpenAndWelcome(kTwoCubes);
  PlayUntilInput();
  Answer(result.answer);
  EXPECT_TRUE(ui_->checkAnswerButton->isHidden());

  // The replay's first tick shows the single series again and adds its cubes, which brings the
  // counter to 2; the result comes on the next tick.
  window_->OnGameTimer();
  EXPECT_EQ(window_->session().cubeCounter(), 2);
  EXPECT_EQ(ui_->statusLabel->text(),
            Q(u8"Маша!\nВаш ответ: ") + QString::number(window_->session().playerAnswer()) + "!");
  EXPECT_EQ(ui_->gameTimer->interval(), kTimeri);

  window_->OnGameTimer();
  const QColor box = result.victory ? kLime : kRed;
  EXPECT_EQ(window_->session().state(), result.victory ? GameState::kVictory : GameState::kDefeat);
  EXPECT_EQ(ui_->statusLabel->text(), Q(result.status));
  EXPECT_EQ(Pixel(5, 0), box);
  EXPECT_EQ(Pixel(5, 35), box);
  EXPECT_EQ(Pixel(540, 380), kWhite) << "the last series was cleared";
  EXPECT_EQ(ui_->gameTimer->interval(), 100);
  EXPECT_EQ(JournalLines().back(), result.journalLine);

  // The result stays on show; it is journalled once.
  window_->OnGameTimer();
  EXPECT_EQ(ui_->statusLabel->text(), Q(result.status));
  EXPECT_EQ(Pixel(5, 0), box);
  // Two lines are the arrival and the result; a third would mean that the idle tick had journalled
  // the result again.
  EXPECT_EQ(JournalLines().size(), 2u);
}

// The cases cover a right number, a wrong one, a minus sign that is kept (-2 does not equal 2, so
// it is a defeat) and words around the digits, which are ignored.
INSTANTIATE_TEST_SUITE_P(
    Answers, GameWindowResultTest,
    ::testing::Values(ResultCase{u8"2", true, "   Победа! Всего \"2\"",
                                 u8"Маша!\nСосчитали верно! УРА!"},
                      ResultCase{u8"3", false, "   Поражение! Правильный ответ 2, а не 3!",
                                 u8"Маша!\nВы проиграли!"},
                      ResultCase{u8"-2", false, "   Поражение! Правильный ответ 2, а не -2!",
                                 u8"Маша!\nВы проиграли!"},
                      ResultCase{u8"всего 2 шт", true, "   Победа! Всего \"2\"",
                                 u8"Маша!\nСосчитали верно! УРА!"}));

// An empty text counts as the answer 0, which is the right total here because neither of the two
// planned series has a cube.
TEST_F(GameWindowTest, EmptyAnswerWinsAGameWithoutCubes) {
  OpenAndWelcome({{{3, 5}, {}}, {{0, 9}, {}}});
  PlayUntilInput();
  Answer(u8"");
  ReplayToTheEnd();
  EXPECT_EQ(window_->session().state(), GameState::kVictory);
  EXPECT_EQ(JournalLines().back(), "   Победа! Всего \"0\"");
}

TEST_F(GameWindowTest, RejectedAnswerLeavesThePanelWaitingAndTheNextAnswerIsJudged) {
  // Two games are scripted: the first leaves finished totals behind, the second receives the
  // rejected text.
  OpenAndWelcome(kTwoCubes, 2);
  PlayUntilInput();
  Answer(u8"2");
  ReplayToTheEnd();
  ASSERT_EQ(JournalLines().size(), 2u);

  // The second game ends in a text that the parser rejects; the totals of the first game must
  // not be judged in its place.
  PlayUntilInput();
  ui_->answerEdit->setText(QStringLiteral("-x"));
  {
    // The handler itself shows the error box; nothing leaves it toward Qt.
    MessageBoxWatch boxes;
    EXPECT_NO_THROW(window_->CheckAnswer());
    ASSERT_EQ(boxes.seen.size(), 1u);
    // The letter has been dropped from "-x" by the time the text is converted, so the message
    // quotes the lone minus sign.
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("'-' is not a valid integer value."));
    EXPECT_EQ(boxes.seen[0].title, Q(u8"Счетовик"));
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen[0].format, Qt::PlainText);
  }
  EXPECT_EQ(ui_->answerEdit->text(), QStringLiteral("-x")) << "the rejected text stays for mending";
  EXPECT_EQ(window_->session().state(), GameState::kInput);
  EXPECT_TRUE(ui_->answerEdit->isVisible());
  EXPECT_TRUE(ui_->checkAnswerButton->isVisible());
  // Ticks in the kInput state must change nothing: the game waits for an accepted answer and the
  // journal keeps its two lines.
  window_->OnGameTimer();
  window_->OnGameTimer();
  EXPECT_EQ(window_->session().state(), GameState::kInput);
  EXPECT_EQ(JournalLines().size(), 2u);

  Answer(u8"3");
  ReplayToTheEnd();
  EXPECT_EQ(JournalLines().back(), "   Поражение! Правильный ответ 2, а не 3!");
}

struct CommandCase {
  const char* name;
  Qt::Key key;
  // Tells whether the cubes vanish with the command itself; where it is false they stay until the
  // next tick draws the welcome screen.
  bool clearsTheField;
};

class GameWindowCommandTest : public GameWindowTest,
                              public ::testing::WithParamInterface<CommandCase> {};

TEST_P(GameWindowCommandTest, AbandonsTheGameAndTheWelcomeScreenKeepsTheSeriesInterval) {
  OpenAndWelcome(kTwoCubes);
  // The window shows these local dialogs later, on the key click, so they have to live until then.
  SelfClosingDialog parameters, help;
  window_->setParametersDialog(&parameters);
  window_->setHelpWindow(&help);
  // The results window is made by whoever opens it, told the journal and the player.
  int resultsShown = 0;
  // The checks inside run at the moment the window calls the opener, which is how the test sees
  // the state before the results open and not merely after the command.
  window_->setResultsOpener(
      [&](QWidget* parent, const std::string& journalPath, const std::string& playerName) {
        ++resultsShown;
        EXPECT_EQ(parent, window_.get());
        EXPECT_EQ(journalPath, files_.historyPath());
        EXPECT_EQ(playerName, Win1251("Маша"));
        EXPECT_EQ(window_->session().state(), GameState::kWelcome) << "abandoned before it opens";
        EXPECT_TRUE(ui_->gameTimer->isActive()) << "the game's timer ticks behind it";
      });
  Activate(window_.get());
  // The game is started through the shortcut rather than NewGame, so the menu wiring is tested as
  // well; this needs the window active.
  QTest::keyClick(window_.get(), Qt::Key_F2);
  window_->OnGameTimer();
  ASSERT_EQ(Pixel(540, 380), kFuchsia);

  // For F5 and F1 the call comes back after the dialog has closed itself; exactly one of the three
  // counts below is then 1.
  QTest::keyClick(window_.get(), GetParam().key);
  EXPECT_EQ(parameters.shown, GetParam().key == Qt::Key_F5 ? 1 : 0);
  EXPECT_EQ(help.shown, GetParam().key == Qt::Key_F1 ? 1 : 0);
  EXPECT_EQ(resultsShown, GetParam().key == Qt::Key_F3 ? 1 : 0);
  EXPECT_EQ(window_->session().state(), GameState::kWelcome);
  EXPECT_TRUE(ui_->checkAnswerButton->isHidden());
  EXPECT_EQ(Pixel(540, 380), GetParam().clearsTheField ? kWhite : kFuchsia);
  EXPECT_EQ(ui_->gameTimer->interval(), kTimeri) << "no command changes the interval";

  window_->OnGameTimer();
  EXPECT_EQ(Pixel(110, 170), kLime);
  EXPECT_EQ(ui_->statusLabel->text(), Q(u8"Маша!\nВыберите действие!"));
  // The welcome tick leaves the interval as it is, unlike the result screen, which returns it to
  // 100 ms.
  EXPECT_EQ(ui_->gameTimer->interval(), kTimeri);
  EXPECT_TRUE(ui_->gameTimer->isActive());
}

// The last argument names each case from its name field. Google Test accepts only letters, digits
// and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Commands, GameWindowCommandTest,
                         ::testing::Values(CommandCase{"parameters", Qt::Key_F5, true},
                                           CommandCase{"help", Qt::Key_F1, false},
                                           CommandCase{"results", Qt::Key_F3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// No dialog or results opener is set here, so each command has nothing to open. The last one is
// given at the welcome screen and must leave the game there.
TEST_F(GameWindowTest, CommandsWithoutTheirDialogsStillAbandonTheGame) {
  OpenAndWelcome(kTwoCubes, 2);
  window_->NewGame();
  window_->OpenHelp();
  EXPECT_EQ(window_->session().state(), GameState::kWelcome);
  window_->NewGame();
  window_->OpenResults();
  EXPECT_EQ(window_->session().state(), GameState::kWelcome);
  window_->OpenParameters();
  EXPECT_EQ(window_->session().state(), GameState::kWelcome);
}

TEST_F(GameWindowTest, SettingTheSameIntervalDoesNotRestartTheTimer) {
  // Three series are planned so that the second tick is still a series tick and asks for the same
  // interval again.
  OpenAndWelcome({{{9}, {}}, {{9}, {}}, {{9}, {}}});
  window_->NewGame();
  window_->OnGameTimer();
  ASSERT_EQ(ui_->gameTimer->interval(), kTimeri);
  // Wait until the timer has visibly run down a little; a restart would wind it up again.
  int before = ui_->gameTimer->remainingTime();
  // The wait ends at 8980 ms or less. A restart would put the remaining time back near 9000,
  // clearly above before, so the comparison after the next tick can tell the two apart. No events
  // are processed while sleeping, so the timer cannot fire meanwhile.
  while (before > kTimeri - 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    before = ui_->gameTimer->remainingTime();
  }
  window_->OnGameTimer();
  EXPECT_LE(ui_->gameTimer->remainingTime(), before);
  EXPECT_EQ(window_->session().currentSeria(), 2);
}

TEST_F(GameWindowTest, NewGameFromTheResultStartsAFreshGameWithThePanelHidden) {
  // The three scripted games are the one played to defeat, the one started from its result and the
  // one started from the waiting panel; at the end no draw may remain.
  OpenAndWelcome(kTwoCubes, 3);
  PlayUntilInput();
  Answer(u8"5");
  ReplayToTheEnd();
  ASSERT_EQ(window_->session().state(), GameState::kDefeat);

  Activate(window_.get());
  QTest::keyClick(window_.get(), Qt::Key_F2);
  EXPECT_EQ(window_->session().state(), GameState::kSeries);
  EXPECT_EQ(window_->session().currentSeria(), 0);
  window_->OnGameTimer();
  EXPECT_EQ(Pixel(540, 380), kFuchsia);
  EXPECT_EQ(Pixel(5, 0), kWhite) << "the defeat screen is gone";

  // And from the waiting panel.
  while (window_->session().state() == GameState::kSeries) window_->OnGameTimer();
  ASSERT_TRUE(ui_->checkAnswerButton->isVisible());
  QTest::keyClick(window_.get(), Qt::Key_F2);
  EXPECT_TRUE(ui_->checkAnswerButton->isHidden());
  EXPECT_EQ(random_->remaining(), 0u) << "every game generated its own field";
}

TEST_F(GameWindowTest, EnterPressesTheButtonOnlyWhileTheInputPanelIsShown) {
  OpenAndWelcome(kTwoCubes);
  Activate(window_.get());
  // The button is the default one, but it is hidden at the welcome screen, so Enter has nothing to
  // press.
  QTest::keyClick(window_.get(), Qt::Key_Return);
  EXPECT_EQ(window_->session().state(), GameState::kWelcome);

  PlayUntilInput();
  QTest::keyClicks(ui_->answerEdit, QStringLiteral("2"));
  // The key goes to the edit, which passes it up to the dialog, and the dialog clicks its visible
  // default button. The answer is thus judged without a direct call to CheckAnswer.
  QTest::keyClick(ui_->answerEdit, Qt::Key_Return);
  EXPECT_EQ(window_->session().state(), GameState::kReplay);
  EXPECT_EQ(window_->session().playerAnswer(), 2);
}

TEST_F(GameWindowTest, EscLeavesTheWindowOpenAndAltF4EndsItsModalShowing) {
  Open();
  bool visibleAfterEsc = false;
  // exec blocks until the window closes, so the keys are sent from a zero timer that fires inside
  // its event loop.
  QTimer::singleShot(0, window_.get(), [&] {
    Activate(window_.get());
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    // Recorded between the two keys because closing by Esc would also end exec with Rejected and
    // leave the window hidden; the final checks alone could not tell which key did it.
    visibleAfterEsc = window_->isVisible();
    QTest::keyClick(window_.get(), Qt::Key_F4, Qt::AltModifier);
  });
  EXPECT_EQ(window_->exec(), QDialog::Rejected);
  EXPECT_TRUE(visibleAfterEsc);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(GameWindowTest, ExitCommandClosesTheWindow) {
  Open();
  // Quit is called from within exec's loop, so the test finishes only if the command really ends
  // the modal showing.
  QTimer::singleShot(0, window_.get(), [&] { window_->Quit(); });
  window_->exec();
  EXPECT_FALSE(window_->isVisible());
}

}  // namespace
