#include "desktop/game/game_window.h"

#include "core/base/random_generator.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/history_journal.h"
#include "desktop/game/field_canvas.h"
#include "desktop/game/field_painting.h"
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
  void showEvent(QShowEvent* event) override {
    ++shown;
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &QDialog::accept);
  }
};

// A game window over a temporary program folder, with a field that comes out as planned.
class GameWindowTest : public ::testing::Test {
 protected:
  static constexpr int kTimeri = 9000;  // long enough that the real timer never interferes

  // games: how many games the generator holds draws for, each with the same field.
  void Open(const std::vector<PlannedSeries>& plan = {{{0}, {}}}, int games = 1) {
    std::vector<int> script;
    for (int game = 0; game < games; ++game) {
      const auto draws = FieldScript(plan);
      script.insert(script.end(), draws.begin(), draws.end());
    }
    random_ = std::make_unique<ScriptedGenerator>(script);
    form_ = std::make_unique<TForm2>(files_, *random_, [this] {
      ++prompts_;
      return name_;
    });
  }

  // Shown, named and at the welcome screen, with the planned parameters.
  void OpenAndWelcome(const std::vector<PlannedSeries>& plan = {{{0}, {}}}, int games = 1) {
    Open(plan, games);
    form_->show();
    form_->Timer1Timer();
    form_->SetParameters(PlannedParameters(plan, kTimeri));
  }

  void PlayUntilInput() {
    form_->N2Click();
    while (form_->session().state() == GameState::kSeries) form_->Timer1Timer();
  }

  void Answer(const char8_t* text) {
    form_->Edit1->setText(Q(text));
    form_->Button1Click();
  }

  void ReplayToTheEnd() {
    while (form_->session().state() == GameState::kReplay) form_->Timer1Timer();
  }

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

  QColor Pixel(int x, int y) const { return form_->Label1->PixelAt(x, y); }

  QTemporaryDir folder_;
  GameFiles files_{folder_.path().toStdString()};
  std::unique_ptr<ScriptedGenerator> random_;
  std::unique_ptr<TForm2> form_;
  std::string name_ = Win1251("Маша");
  int prompts_ = 0;
};

// The window's keys reach it only while it is the active window.
void Activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// One series on row 9 with two cubes, the last cell (13, 9) among them.
const std::vector<PlannedSeries> kTwoCubes = {{{9}, {{2, 9}, {13, 9}}}};

TEST_F(GameWindowTest, IsCreatedHiddenWithItsOpeningTextsItsFilesAndItsTimer) {
  Open();
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->windowTitle(), Q(u8"Счетовик"));
  EXPECT_EQ(form_->Label2->text(), Q(u8"Нет имени игрока!"));
  EXPECT_EQ(form_->Label3->text(), QString());
  EXPECT_EQ(form_->Label4->text(), Q(u8"Сколько кубиков было на\nигровом поле?"));
  EXPECT_EQ(form_->Button1->text(), Q(u8"Проверить ответ"));
  EXPECT_TRUE(form_->Button1->isDefault());
  EXPECT_TRUE(form_->Label4->isHidden());
  EXPECT_TRUE(form_->Edit1->isHidden());
  EXPECT_TRUE(form_->Button1->isHidden());

  EXPECT_TRUE(form_->Timer1->isActive());
  EXPECT_EQ(form_->Timer1->interval(), 100);
  EXPECT_EQ(form_->Timer1->timerType(), Qt::PreciseTimer);

  EXPECT_TRUE(QFile::exists(QString::fromStdString(files_.settings().SettingsPath())));
  EXPECT_EQ(form_->session().parameters(), GameParameters{});
  EXPECT_EQ(files_.historyPath(), HistoryPath(folder_.path().toStdString()));
  EXPECT_EQ(QFile(QString::fromStdString(files_.historyPath())).size(), 0);

  // The timer runs from creation, but nothing happens before the window is shown.
  form_->Timer1Timer();
  EXPECT_EQ(prompts_, 0);
  EXPECT_EQ(form_->Label2->text(), Q(u8"Нет имени игрока!"));
}

TEST_F(GameWindowTest, LayoutGivesTheFieldAndTheControlsTheirPlaces) {
  Open();
  EXPECT_EQ(form_->ClientArea->size(), QSize(860, 400));
  EXPECT_GT(form_->MainMenu1->height(), 0);
  EXPECT_EQ(form_->ClientArea->y(), form_->MainMenu1->height()) << "client area under the menu";
  EXPECT_EQ(form_->size(), QSize(860, 400 + form_->MainMenu1->height()));
  EXPECT_EQ(form_->minimumSize(), form_->maximumSize()) << "fixed size";
  EXPECT_EQ(form_->Label1->geometry(), QRect(0, 0, 560, 400));
  EXPECT_EQ(form_->Label2->pos(), QPoint(564, 8));
  EXPECT_EQ(form_->Label3->pos(), QPoint(564, 64));
  EXPECT_EQ(form_->Label4->pos(), QPoint(564, 120));
  EXPECT_EQ(form_->Edit1->geometry(), QRect(564, 168, 233, 32));
  EXPECT_EQ(form_->Button1->geometry(), QRect(600, 200, 161, 25));
  EXPECT_EQ(form_->Label2->font().pixelSize(), 19);
  EXPECT_TRUE(form_->Edit1->font().bold());
  EXPECT_EQ(form_->Button1->font().pixelSize(), 16);
}

// The program's one window during play is a normal top-level window, not a dialog: a task bar
// entry and a minimise button, no maximise button, not modal; it opens centred on the screen
// (here without a window manager, so without a frame).
TEST_F(GameWindowTest, IsANormalWindowWithAMinimiseButtonCentredOnTheScreen) {
  Open();
  EXPECT_EQ(form_->windowType(), Qt::Window);
  const Qt::WindowFlags flags = form_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  form_->show();
  EXPECT_FALSE(form_->isModal());
  EXPECT_EQ(form_->windowModality(), Qt::NonModal);
  const QRect screen = form_->screen()->geometry();
  EXPECT_LE(std::abs(form_->frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(form_->frameGeometry().center().y() - screen.center().y()), 1);
}

TEST_F(GameWindowTest, MenuHasEveryItemWithItsShortcut) {
  Open();
  ASSERT_EQ(form_->MainMenu1->actions().size(), 2);
  EXPECT_EQ(form_->N1->title(), Q(u8"Игра"));
  EXPECT_EQ(form_->N15->title(), Q(u8"Справка"));
  EXPECT_EQ(form_->N1->actions(),
            (QList<QAction*>{form_->N2, form_->N4, form_->N5, form_->N11, form_->N14}));
  EXPECT_TRUE(form_->N4->isSeparator());
  EXPECT_TRUE(form_->N11->isSeparator());
  EXPECT_EQ(form_->N15->actions(), QList<QAction*>{form_->N16});
  const struct {
    QAction* item;
    const char8_t* caption;
    QKeySequence shortcut;
  } items[] = {{form_->N2, u8"Новая игра", QKeySequence(Qt::Key_F2)},
               {form_->N5, u8"Параметры...", QKeySequence(Qt::Key_F5)},
               {form_->N14, u8"Выход", QKeySequence(Qt::ALT | Qt::Key_F4)},
               {form_->N16, u8"Вызов справки...", QKeySequence(Qt::Key_F1)}};
  for (const auto& item : items) {
    EXPECT_EQ(item.item->text(), Q(item.caption));
    EXPECT_EQ(item.item->shortcut(), item.shortcut) << Q(item.caption).toStdString();
  }
}

TEST_F(GameWindowTest, FirstTickAsksTheNameOnceJournalsTheArrivalAndWelcomes) {
  Open();
  form_->show();
  form_->Timer1Timer();
  form_->Timer1Timer();
  EXPECT_EQ(prompts_, 1);
  const auto lines = JournalLines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string prefix = "Маша :> ";
  EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
  EXPECT_EQ(lines[0].size(), prefix.size() + std::string("dd.mm.yyyy hh:nn:ss").size());

  EXPECT_EQ(form_->Label2->text(), Q(u8"Маша!\nВыберите действие!"));
  EXPECT_EQ(form_->Label3->text(), Q(u8"F2 - новая игра\nF5 - параметры игры"));
  EXPECT_EQ(Pixel(110, 170), kLime) << "the title's box";
  EXPECT_EQ(Pixel(109, 170), kWhite);
  EXPECT_EQ(form_->Timer1->interval(), 100);
  EXPECT_TRUE(form_->Timer1->isActive());
}

TEST_F(GameWindowTest, SeriesAreShownOnePerTickThenTheInputPanelOpensEmptyWithTheFocus) {
  OpenAndWelcome({{{9}, {{2, 9}, {13, 9}}}, {{0}, {}}});
  Activate(form_.get());
  form_->Edit1->setText(QStringLiteral("12"));
  form_->N2Click();

  form_->Timer1Timer();
  EXPECT_EQ(form_->Timer1->interval(), kTimeri);
  EXPECT_EQ(form_->Label2->text(), Q(u8"Маша!\nСосчитайте сколько кубиков!"));
  EXPECT_EQ(Pixel(540, 380), kFuchsia) << "the cube in column 13, row 9";
  EXPECT_EQ(Pixel(520, 380), kBlue);
  EXPECT_EQ(Pixel(110, 170), kWhite) << "the welcome screen was cleared";

  form_->Timer1Timer();  // the second series has no cube
  EXPECT_EQ(Pixel(540, 380), kWhite);
  EXPECT_TRUE(form_->Button1->isHidden());

  form_->Timer1Timer();
  EXPECT_EQ(form_->session().state(), GameState::kInput);
  EXPECT_TRUE(form_->Label4->isVisible());
  EXPECT_TRUE(form_->Edit1->isVisible());
  EXPECT_TRUE(form_->Button1->isVisible());
  EXPECT_EQ(form_->Edit1->text(), QString());
  EXPECT_TRUE(form_->Edit1->hasFocus());
  EXPECT_EQ(form_->Label2->text(), Q(u8"Маша!\nСосчитайте сколько кубиков!"));
}

// A name and an answer that look like markup are shown as typed: Qt would underline "<u>",
// break the line at "<br>" and open the file of "<img src=...>" in a label left to guess.
TEST_F(GameWindowTest, NamesAndAnswersThatLookLikeMarkupAreShownAsTyped) {
  for (const char8_t* name : {u8"<u>abc</u><br>zz", u8"<img src=\"/etc/hostname\">"}) {
    name_ = Win1251(reinterpret_cast<const char*>(name));
    OpenAndWelcome(kTwoCubes);
    for (const QLabel* label : {form_->Label2, form_->Label3, form_->Label4}) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(form_->Label2->text(), Q(name) + Q(u8"!\nВыберите действие!"));
    // The label takes the width of the name as typed, tags and all.
    EXPECT_GE(form_->Label2->width(),
              form_->Label2->fontMetrics().horizontalAdvance(Q(name) + QStringLiteral("!")));

    PlayUntilInput();
    Answer(u8"<b>3</b>");
    EXPECT_EQ(form_->session().playerAnswer(), 3);
    ReplayToTheEnd();
    EXPECT_EQ(form_->Label2->text(), Q(name) + Q(u8"!\nВы проиграли!"));
  }
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The welcome and result screens are set again on every 100 ms tick; a tick that changes
// nothing sends nothing to the screen: no repaint of the field or of the texts.
TEST_F(GameWindowTest, IdleTicksRepaintNothing) {
  OpenAndWelcome(kTwoCubes);
  QApplication::processEvents();
  PaintCounter field(form_->Label1), status(form_->Label2), hint(form_->Label3);
  for (int i = 0; i < 3; ++i) {
    form_->Timer1Timer();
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
  const int fieldPaints = field.paints, statusPaints = status.paints;
  for (int i = 0; i < 3; ++i) {
    form_->Timer1Timer();
    QApplication::processEvents();
  }
  EXPECT_EQ(field.paints, fieldPaints) << "the defeat screen redrawn unchanged";
  EXPECT_EQ(status.paints, statusPaints);
}

struct ResultCase {
  const char8_t* answer;
  bool victory;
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
  EXPECT_TRUE(form_->Button1->isHidden());

  form_->Timer1Timer();
  EXPECT_EQ(form_->session().cubeCounter(), 2);
  EXPECT_EQ(form_->Label2->text(),
            Q(u8"Маша!\nВаш ответ: ") + QString::number(form_->session().playerAnswer()) + "!");
  EXPECT_EQ(form_->Timer1->interval(), kTimeri);

  form_->Timer1Timer();
  const QColor box = result.victory ? kLime : kRed;
  EXPECT_EQ(form_->session().state(), result.victory ? GameState::kVictory : GameState::kDefeat);
  EXPECT_EQ(form_->Label2->text(), Q(result.status));
  EXPECT_EQ(Pixel(5, 0), box);
  EXPECT_EQ(Pixel(5, 35), box);
  EXPECT_EQ(Pixel(540, 380), kWhite) << "the last series was cleared";
  EXPECT_EQ(form_->Timer1->interval(), 100);
  EXPECT_EQ(JournalLines().back(), result.journalLine);

  // The result stays on show; it is journalled once.
  form_->Timer1Timer();
  EXPECT_EQ(form_->Label2->text(), Q(result.status));
  EXPECT_EQ(Pixel(5, 0), box);
  EXPECT_EQ(JournalLines().size(), 2u);
}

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

TEST_F(GameWindowTest, EmptyAnswerWinsAGameWithoutCubes) {
  OpenAndWelcome({{{3, 5}, {}}, {{0, 9}, {}}});
  PlayUntilInput();
  Answer(u8"");
  ReplayToTheEnd();
  EXPECT_EQ(form_->session().state(), GameState::kVictory);
  EXPECT_EQ(JournalLines().back(), "   Победа! Всего \"0\"");
}

TEST_F(GameWindowTest, RejectedAnswerLeavesThePanelWaitingAndTheNextAnswerIsJudged) {
  OpenAndWelcome(kTwoCubes, 2);
  PlayUntilInput();
  Answer(u8"2");
  ReplayToTheEnd();
  ASSERT_EQ(JournalLines().size(), 2u);

  // The second game ends in a text that the parser rejects; the totals of the first game must
  // not be judged in its place.
  PlayUntilInput();
  form_->Edit1->setText(QStringLiteral("-x"));
  {
    // The handler itself shows the error box; nothing leaves it toward Qt.
    MessageBoxWatch boxes;
    EXPECT_NO_THROW(form_->Button1Click());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("'-' is not a valid integer value."));
    EXPECT_EQ(boxes.seen[0].title, Q(u8"Счетовик"));
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen[0].format, Qt::PlainText);
  }
  EXPECT_EQ(form_->Edit1->text(), QStringLiteral("-x")) << "the rejected text stays for mending";
  EXPECT_EQ(form_->session().state(), GameState::kInput);
  EXPECT_TRUE(form_->Edit1->isVisible());
  EXPECT_TRUE(form_->Button1->isVisible());
  form_->Timer1Timer();
  form_->Timer1Timer();
  EXPECT_EQ(form_->session().state(), GameState::kInput);
  EXPECT_EQ(JournalLines().size(), 2u);

  Answer(u8"3");
  ReplayToTheEnd();
  EXPECT_EQ(JournalLines().back(), "   Поражение! Правильный ответ 2, а не 3!");
}

struct CommandCase {
  const char* name;
  Qt::Key key;
  bool clearsTheField;
};

class GameWindowCommandTest : public GameWindowTest,
                              public ::testing::WithParamInterface<CommandCase> {};

TEST_P(GameWindowCommandTest, AbandonsTheGameAndTheWelcomeScreenKeepsTheSeriesInterval) {
  OpenAndWelcome(kTwoCubes);
  SelfClosingDialog parameters, help;
  form_->setParametersDialog(&parameters);
  form_->setHelpWindow(&help);
  Activate(form_.get());
  QTest::keyClick(form_.get(), Qt::Key_F2);
  form_->Timer1Timer();
  ASSERT_EQ(Pixel(540, 380), kFuchsia);

  QTest::keyClick(form_.get(), GetParam().key);
  EXPECT_EQ(parameters.shown, GetParam().key == Qt::Key_F5 ? 1 : 0);
  EXPECT_EQ(help.shown, GetParam().key == Qt::Key_F1 ? 1 : 0);
  EXPECT_EQ(form_->session().state(), GameState::kWelcome);
  EXPECT_TRUE(form_->Button1->isHidden());
  EXPECT_EQ(Pixel(540, 380), GetParam().clearsTheField ? kWhite : kFuchsia);
  EXPECT_EQ(form_->Timer1->interval(), kTimeri) << "no command changes the interval";

  form_->Timer1Timer();
  EXPECT_EQ(Pixel(110, 170), kLime);
  EXPECT_EQ(form_->Label2->text(), Q(u8"Маша!\nВыберите действие!"));
  EXPECT_EQ(form_->Timer1->interval(), kTimeri);
  EXPECT_TRUE(form_->Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(Commands, GameWindowCommandTest,
                         ::testing::Values(CommandCase{"parameters", Qt::Key_F5, true},
                                           CommandCase{"help", Qt::Key_F1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameWindowTest, CommandsWithoutTheirDialogsStillAbandonTheGame) {
  OpenAndWelcome(kTwoCubes);
  form_->N2Click();
  form_->N16Click();
  EXPECT_EQ(form_->session().state(), GameState::kWelcome);
  form_->N5Click();
  EXPECT_EQ(form_->session().state(), GameState::kWelcome);
}

TEST_F(GameWindowTest, SettingTheSameIntervalDoesNotRestartTheTimer) {
  OpenAndWelcome({{{9}, {}}, {{9}, {}}, {{9}, {}}});
  form_->N2Click();
  form_->Timer1Timer();
  ASSERT_EQ(form_->Timer1->interval(), kTimeri);
  // Wait until the timer has visibly run down a little; a restart would wind it up again.
  int before = form_->Timer1->remainingTime();
  while (before > kTimeri - 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    before = form_->Timer1->remainingTime();
  }
  form_->Timer1Timer();
  EXPECT_LE(form_->Timer1->remainingTime(), before);
  EXPECT_EQ(form_->session().currentSeria(), 2);
}

TEST_F(GameWindowTest, NewGameFromTheResultStartsAFreshGameWithThePanelHidden) {
  OpenAndWelcome(kTwoCubes, 3);
  PlayUntilInput();
  Answer(u8"5");
  ReplayToTheEnd();
  ASSERT_EQ(form_->session().state(), GameState::kDefeat);

  Activate(form_.get());
  QTest::keyClick(form_.get(), Qt::Key_F2);
  EXPECT_EQ(form_->session().state(), GameState::kSeries);
  EXPECT_EQ(form_->session().currentSeria(), 0);
  form_->Timer1Timer();
  EXPECT_EQ(Pixel(540, 380), kFuchsia);
  EXPECT_EQ(Pixel(5, 0), kWhite) << "the defeat screen is gone";

  // And from the waiting panel.
  while (form_->session().state() == GameState::kSeries) form_->Timer1Timer();
  ASSERT_TRUE(form_->Button1->isVisible());
  QTest::keyClick(form_.get(), Qt::Key_F2);
  EXPECT_TRUE(form_->Button1->isHidden());
  EXPECT_EQ(random_->remaining(), 0u) << "every game generated its own field";
}

TEST_F(GameWindowTest, EnterPressesTheButtonOnlyWhileTheInputPanelIsShown) {
  OpenAndWelcome(kTwoCubes);
  Activate(form_.get());
  QTest::keyClick(form_.get(), Qt::Key_Return);
  EXPECT_EQ(form_->session().state(), GameState::kWelcome);

  PlayUntilInput();
  QTest::keyClicks(form_->Edit1, QStringLiteral("2"));
  QTest::keyClick(form_->Edit1, Qt::Key_Return);
  EXPECT_EQ(form_->session().state(), GameState::kReplay);
  EXPECT_EQ(form_->session().playerAnswer(), 2);
}

TEST_F(GameWindowTest, EscLeavesTheWindowOpenAndAltF4EndsItsModalShowing) {
  Open();
  bool visibleAfterEsc = false;
  QTimer::singleShot(0, form_.get(), [&] {
    Activate(form_.get());
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    visibleAfterEsc = form_->isVisible();
    QTest::keyClick(form_.get(), Qt::Key_F4, Qt::AltModifier);
  });
  EXPECT_EQ(form_->exec(), QDialog::Rejected);
  EXPECT_TRUE(visibleAfterEsc);
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(GameWindowTest, ExitCommandClosesTheWindow) {
  Open();
  QTimer::singleShot(0, form_.get(), [&] { form_->N14Click(); });
  form_->exec();
  EXPECT_FALSE(form_->isVisible());
}

}  // namespace
