/*
 * Drives the parameters dialog against real settings and journal files in a temporary folder.
 * Showing the dialog fetches the game's values through one callback; applying reads the fields,
 * brings the numbers within their limits, saves them to the settings file, hands them to the game
 * through a second callback and adds a journal line. The tests therefore compare three places
 * after an action: `parameters`, the settings file and the journal. Cancelled or rejected entries
 * must leave all three as they were, while a failed save still reaches the game and the journal.
 */
#include "desktop/parameters/parameters_dialog.h"

#include "core/base/text_helpers.h"
#include "core/game/journal_lines.h"
#include "core/storage/game_files.h"
#include "core/storage/history_journal.h"
#include "core/storage/key_value_lines.h"
#include "core/storage/settings_file.h"
#include "core/storage/text_file_store.h"
#include "platform/system/shared_files.h"
#include "tests/support/controls.h"
#include "tests/support/message_box_watch.h"
#include "tests/support/storage_test_support.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>

namespace {

// The next widget that Tab moves to, skipping labels, scroll bars and other parts.
const QWidget* NextTabStop(const QWidget* widget) {
  // Goes round the circular focus chain and returns `widget` itself if no other widget accepts
  // Tab.
  const QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

// The dialog's controls, found by their names as a tester's tool finds them.
struct ParametersDialogControls {
  explicit ParametersDialogControls(const QObject& window)
      : seriesLabel(FindControl<QLabel>(window, "seriesLabel")),
        rowsLabel(FindControl<QLabel>(window, "rowsLabel")),
        delayLabel(FindControl<QLabel>(window, "delayLabel")),
        difficultyLabel(FindControl<QLabel>(window, "difficultyLabel")),
        harderLabel(FindControl<QLabel>(window, "harderLabel")),
        easierLabel(FindControl<QLabel>(window, "easierLabel")),
        limitsLabel(FindControl<QLabel>(window, "limitsLabel")),
        seriesEdit(FindControl<QLineEdit>(window, "seriesEdit")),
        rowsEdit(FindControl<QLineEdit>(window, "rowsEdit")),
        delayEdit(FindControl<QLineEdit>(window, "delayEdit")),
        difficultySlider(FindControl<QSlider>(window, "difficultySlider")),
        okButton(FindControl<QPushButton>(window, "okButton")),
        cancelButton(FindControl<QPushButton>(window, "cancelButton")),
        applyButton(FindControl<QPushButton>(window, "applyButton")) {}

  QLabel* seriesLabel;
  QLabel* rowsLabel;
  QLabel* delayLabel;
  QLabel* difficultyLabel;
  QLabel* harderLabel;
  QLabel* easierLabel;
  QLabel* limitsLabel;
  QLineEdit* seriesEdit;
  QLineEdit* rowsEdit;
  QLineEdit* delayEdit;
  QSlider* difficultySlider;
  QPushButton* okButton;
  QPushButton* cancelButton;
  QPushButton* applyButton;
};

// The dialog on a fresh settings file and an empty journal in a folder of its own.
class ParametersDialogTest : public ::testing::Test {
 protected:
  // The files are prepared before the dialog opens, and every test starts with it visible. Tests
  // that need a new opening hide it first, since showing a visible window does not open it again.
  ParametersDialogTest() {
    settings.RebuildSettingsFile();
    EnsureJournalFile(history);
    dialog.show();
  }

  // Sets the controls directly, without key events, so nothing is checked until the values are
  // applied. The slider forces `trud` into its own range of 2 to 10; the texts go in as they are,
  // Cyrillic letters included.
  void Type(const char* seria, const char* strok, const char* timeri, int trud = 3) {
    ui.seriesEdit->setText(QString::fromUtf8(seria));
    ui.rowsEdit->setText(QString::fromUtf8(strok));
    ui.delayEdit->setText(QString::fromUtf8(timeri));
    ui.difficultySlider->setValue(trud);
  }

  // The load status is dropped, so a failed read has to be noticed by the comparison the caller
  // makes.
  static LineList Load(const std::string& path) {
    LineList lines;
    LoadTextFile(lines, path);
    return lines;
  }
  LineList JournalLines() const { return Load(history); }
  LineList SettingsFileLines() const { return Load(settings.settingsPath()); }
  // Compares whole lines: "seria=7" is not found in a file that holds "seria=70".
  bool FileHasLine(const std::string& line) const {
    const LineList lines = SettingsFileLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Proves "nothing written" below: a file that is gone stays gone unless something writes it.
  void RemoveBothFiles() {
    // A failed ASSERT leaves only this helper; the failure is recorded and the calling test runs
    // on.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(settings.settingsPath())));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(history)));
  }
  bool BothFilesAbsent() const {
    return !QFile::exists(QString::fromStdString(settings.settingsPath())) &&
           !QFile::exists(QString::fromStdString(history));
  }

  // The order of the members matters. The folder comes first, so it is there before the files and
  // removed after them; `settings` refers into `files`; `parameters` must exist before the dialog,
  // whose callbacks use it.
  QTemporaryDir folder;
  GameFiles files{folder.path().toStdString()};
  SettingsFile& settings = files.settings();
  std::string history = files.historyPath();
  GameParameters parameters;  // what the game plays
  // The first callback gives the dialog the current values, the second takes the applied ones. A
  // test can thus change `parameters` between two openings, as the game would, without the
  // dialog's help.
  ParametersDialog dialog{files,
                          {[this] { return parameters; },
                           [this](const GameParameters& applied) { parameters = applied; }}};
  // Comes after `dialog` because it looks the controls up in the finished window.
  ParametersDialogControls ui{dialog};
};

TEST_F(ParametersDialogTest, FormAsDesigned) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры игры (настройки игры)"));
  EXPECT_EQ(dialog.size(), QSize(320, 203));
  EXPECT_EQ(dialog.font().pixelSize(), 11);

  struct Placed {
    QWidget* widget;
    QRect place;
    const char* text;  // nullptr: no text to check
  };
  // Places are left, top, width and height. The edits and the slider share a right edge: 280 + 33
  // and 8 + 305 both give 313.
  const Placed placed[] = {
      {ui.seriesLabel, {64, 8, 207, 13}, "Количество серий (показов с кубиками):"},
      {ui.seriesEdit, {280, 8, 33, 21}, nullptr},
      {ui.rowsLabel, {96, 32, 177, 13}, "Количество строк в каждой серии:"},
      {ui.rowsEdit, {280, 32, 33, 21}, nullptr},
      {ui.delayLabel, {40, 56, 233, 13}, "Задержка между сериями (в миллисекундах):"},
      {ui.delayEdit, {280, 56, 33, 21}, nullptr},
      {ui.difficultyLabel,
       {8, 80, 303, 13},
       "Сложность игры (зависит от количества кубиков в строке):"},
      {ui.difficultySlider, {8, 96, 305, 33}, nullptr},
      {ui.harderLabel, {8, 128, 135, 13}, "сложнее (больше кубиков)"},
      {ui.easierLabel, {192, 128, 121, 13}, "легче (меньше кубиков)"},
      {ui.okButton, {32, 152, 75, 25}, "OK"},
      {ui.cancelButton, {120, 152, 75, 25}, "Отмена"},
      {ui.applyButton, {208, 152, 75, 25}, "Применить"},
      {ui.limitsLabel, {8, 184, 259, 13}, "В устанавливаемых значениях есть свои пределы."},
  };
  for (const Placed& p : placed) {
    EXPECT_EQ(p.widget->geometry(), p.place) << p.widget->metaObject()->className();
    // Only labels and buttons may carry a text in the table: for an edit or the slider both casts
    // below would give null.
    if (p.text == nullptr) continue;
    const auto* label = qobject_cast<QLabel*>(p.widget);
    const auto* button = qobject_cast<QPushButton*>(p.widget);
    EXPECT_EQ(label ? label->text() : button->text(), QString::fromUtf8(p.text));
  }
  EXPECT_EQ(ui.limitsLabel->palette().color(QPalette::WindowText), QColor(Qt::red));

  EXPECT_EQ(ui.difficultySlider->orientation(), Qt::Horizontal);
  EXPECT_EQ(ui.difficultySlider->minimum(), 2);
  EXPECT_EQ(ui.difficultySlider->maximum(), 10);
  EXPECT_EQ(ui.difficultySlider->tickInterval(), 1);
  EXPECT_EQ(ui.difficultySlider->tickPosition(), QSlider::TicksBelow);
  EXPECT_TRUE(ui.okButton->isDefault());

  const QWidget* const tabOrder[] = {ui.okButton,        ui.cancelButton, ui.applyButton,
                                     ui.seriesEdit,      ui.rowsEdit,     ui.delayEdit,
                                     ui.difficultySlider};
  // Seven stops make six neighbouring pairs; the step from the slider back to "OK" is not among
  // them.
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
    EXPECT_EQ(NextTabStop(tabOrder[i]), tabOrder[i + 1]) << "after tab stop " << i;
  }
}

TEST_F(ParametersDialogTest, ShowingFillsInTheCurrentValuesAndDropsWhatWasNotApplied) {
  EXPECT_EQ(ui.seriesEdit->text(), QStringLiteral("5"));
  EXPECT_EQ(ui.delayEdit->text(), QStringLiteral("1500"));
  // Changed while the dialog is open, so the new values can reach the fields only through the next
  // showing. After it the series field must read 7: neither the 5 from the first opening nor the
  // typed 12.
  parameters = {7, 3, 250, 4};
  Type("12", "9", "999", 8);
  dialog.Cancel();
  dialog.show();
  EXPECT_EQ(ui.seriesEdit->text(), QStringLiteral("7"));
  EXPECT_EQ(ui.rowsEdit->text(), QStringLiteral("3"));
  EXPECT_EQ(ui.delayEdit->text(), QStringLiteral("250"));
  EXPECT_EQ(ui.difficultySlider->value(), 4);
  // Filling in the fields is one-way: neither the typed values nor the showing itself changed what
  // the game plays.
  EXPECT_EQ(parameters, (GameParameters{7, 3, 250, 4}));
}

struct TrudCase {
  // The value the game holds, and the slider position expected for it.
  int trud, shown;
};

void PrintTo(const TrudCase& c, std::ostream* os) { *os << "trud " << c.trud; }

class TrackBarRangeTest : public ParametersDialogTest,
                          public ::testing::WithParamInterface<TrudCase> {};

TEST_P(TrackBarRangeTest, ShowsTheNearerEndOutsideItsRange) {
  dialog.hide();
  // The game plays what the file holds, as after a start.
  LineList stored = settings.settingsLines();
  // The file and `parameters` get the same number, so the game and its file agree before the
  // dialog opens.
  WriteSetting(stored, "trud=", std::to_string(GetParam().trud));
  ASSERT_EQ(SaveTextFile(stored, settings.settingsPath()), FileStatus::kDone);
  settings.RebuildSettingsFile();
  parameters.trud = static_cast<std::uint8_t>(GetParam().trud);
  dialog.show();
  EXPECT_EQ(ui.difficultySlider->value(), GetParam().shown);
  // Applied with the slider untouched, the shown position replaces the stored value: 0 becomes 2
  // and 255 becomes 10.
  dialog.ApplyAndStay();
  EXPECT_EQ(parameters.trud, GetParam().shown);
}

// Covers both sides of each end (1 and 2, 10 and 11) and the extremes of the 8-bit field, 0 and
// 255.
INSTANTIATE_TEST_SUITE_P(Trud, TrackBarRangeTest,
                         ::testing::Values(TrudCase{0, 2}, TrudCase{1, 2}, TrudCase{2, 2},
                                           TrudCase{7, 7}, TrudCase{10, 10}, TrudCase{11, 10},
                                           TrudCase{255, 10}));

// The three texts are typed as given; `expected.trud` serves as input too, because the test sets
// the slider from it.
struct LimitCase {
  const char *seria, *strok, *timeri;
  GameParameters expected;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << '"' << c.seria << "\", \"" << c.strok << "\", \"" << c.timeri << '"';
}

class LimitsTest : public ParametersDialogTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitsTest, ApplyKeepsEveryValueWithinTheDialogsLimits) {
  const LimitCase& c = GetParam();
  Type(c.seria, c.strok, c.timeri, c.expected.trud);
  dialog.ApplyAndStay();
  EXPECT_EQ(parameters, c.expected);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(FileHasLine("seria=" + std::to_string(c.expected.seria)));
  EXPECT_TRUE(FileHasLine("strok=" + std::to_string(c.expected.strok)));
  EXPECT_TRUE(FileHasLine("timeri=" + std::to_string(c.expected.timeri)));
  EXPECT_TRUE(FileHasLine("trud=" + std::to_string(c.expected.trud)));
  // The journal must hold the limited values, not the typed ones, and exactly one line for one
  // apply.
  EXPECT_EQ(JournalLines(), LineList{ParametersLine(c.expected)});
}

// The limits are 1 to 20 series, 1 to 10 rows and 10 to 10000 ms. Series and rows are cut to 8
// bits before they are limited, so "-1" rows is 255 and ends as 10. The delay keeps its sign:
// "-100" ends at the lower limit, 10. An empty text counts as 0, and characters that do not belong
// to a number are dropped, which turns "x7" into 7 and "2 500" into 2500.
INSTANTIATE_TEST_SUITE_P(
    Entries, LimitsTest,
    ::testing::Values(
        LimitCase{"0", "5", "1500", {1, 5, 1500, 3}}, LimitCase{"", "5", "1500", {1, 5, 1500, 3}},
        LimitCase{"256", "5", "1500", {1, 5, 1500, 3}},  // low 8 bits: 0
        LimitCase{"25", "5", "1500", {20, 5, 1500, 3}},
        LimitCase{"-5", "5", "1500", {20, 5, 1500, 3}},  // low 8 bits: 251
        LimitCase{"20", "11", "1500", {20, 10, 1500, 3}},
        LimitCase{"1", "-1", "1500", {1, 10, 1500, 3}}, LimitCase{"5", "1", "5", {5, 1, 10, 3}},
        LimitCase{"5", "5", "-100", {5, 5, 10, 3}}, LimitCase{"5", "5", "20000", {5, 5, 10000, 3}},
        LimitCase{"12 серий", "x7", "2 500", {12, 7, 2500, 10}}));

// The dialog stays open between the two calls. The journal grows by a line each time, oldest
// first, while the settings file takes over the newer value.
TEST_F(ParametersDialogTest, ApplyTwiceWritesTwoJournalLines) {
  Type("6", "4", "900", 5);
  dialog.ApplyAndStay();
  Type("7", "3", "800", 6);
  dialog.ApplyAndStay();
  EXPECT_EQ(JournalLines(),
            (LineList{ParametersLine({6, 4, 900, 5}), ParametersLine({7, 3, 800, 6})}));
  EXPECT_TRUE(FileHasLine("seria=7"));
}

// The settings file held by another program through every attempt: the save fails, and the
// player is told so in a box; the game plays the new values for this visit and the journal
// records them, while the file keeps the old ones. A save that goes through shows no box.
TEST_F(ParametersDialogTest, ASaveThatFailsIsReportedAndTheValuesHoldForThisVisit) {
  const std::string before = ReadBytes(settings.settingsPath());
  {
    // `holder` keeps the file open until the end of this block, so every attempt to save inside it
    // fails; the checks after the block read the file once it has been released.
    const auto holder = SavingFile::Open(settings.settingsPath()).file;
    ASSERT_TRUE(holder) << "another program holds the settings file";
    Type("6", "4", "900", 5);
    // Must exist before the apply, which opens the box; a modal box would otherwise wait for an
    // answer.
    MessageBoxWatch boxes;
    dialog.ApplyAndStay();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text,
              QStringLiteral("Параметры не удалось сохранить: файл настроек занят другой "
                             "программой или недоступен для записи. Они действуют до выхода "
                             "из программы."));
  }
  EXPECT_EQ(ReadBytes(settings.settingsPath()), before) << "the file keeps the old values";
  EXPECT_EQ(parameters, (GameParameters{6, 4, 900, 5})) << "the game plays the new ones";
  EXPECT_EQ(JournalLines(), LineList{ParametersLine({6, 4, 900, 5})});

  // A new watch starts with an empty list, so the box from the failed save is not counted again.
  // The second apply also shows that one failure does not stop later saves.
  MessageBoxWatch boxes;
  Type("7", "3", "800", 6);
  dialog.ApplyAndStay();
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_TRUE(FileHasLine("seria=7"));
}

TEST_F(ParametersDialogTest, CancelWritesNothingAndUndoesNothing) {
  Type("9", "2", "700", 4);
  dialog.ApplyAndStay();
  // The first apply has written both files. With them gone, a write by Cancel would bring one
  // back, and the values applied earlier must still be in force at the end.
  RemoveBothFiles();
  Type("11", "8", "3000", 9);
  dialog.Cancel();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(BothFilesAbsent());
  EXPECT_EQ(parameters, (GameParameters{9, 2, 700, 4}));
}

TEST_F(ParametersDialogTest, CloseBoxActsAsCancel) {
  RemoveBothFiles();
  Type("11", "8", "3000", 9);
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(BothFilesAbsent());
  // Nothing has been applied since the fixture was built, so the game still has the default
  // values.
  EXPECT_EQ(parameters, GameParameters{});
}

TEST_F(ParametersDialogTest, OkAppliesAndCloses) {
  Type("8", "6", "1200", 2);
  // Goes through the button's click, so the connection to the handler is tested along with the
  // handler.
  ui.okButton->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(parameters, (GameParameters{8, 6, 1200, 2}));
  // One click must apply once; a handler connected twice would leave two lines.
  EXPECT_EQ(JournalLines().size(), 1u);
}

TEST_F(ParametersDialogTest, EscapeDoesNotClose) {
  QTest::keyClick(ui.seriesEdit, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
}

class EnterInEditTest : public ParametersDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(EnterInEditTest, ActsAsOk) {
  QLineEdit* const edits[] = {ui.seriesEdit, ui.rowsEdit, ui.delayEdit};
  QLineEdit* edit = edits[GetParam()];
  Type("4", "3", "600", 7);
  // The window is activated first, because a widget gets the keyboard focus only in an active
  // window.
  QApplication::setActiveWindow(&dialog);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(parameters, (GameParameters{4, 3, 600, 7}));
  // Exactly one line: if both the edit and the default button answered Enter, the values would be
  // applied twice.
  EXPECT_EQ(JournalLines(), LineList{ParametersLine({4, 3, 600, 7})});
}

INSTANTIATE_TEST_SUITE_P(Edits, EnterInEditTest, ::testing::Values(0, 1, 2));

// A text the number reader rejects, in any of the three fields, by any of the three ways of
// applying: the error leaves the handler, the dialog stays open and nothing changes.
struct RejectedCase {
  // 0 is the series, 1 the rows, 2 the delay, as in the `edits` array of the test.
  int field;
  int way;  // 0: "Применить", 1: "OK", 2: Enter in the edit
};

void PrintTo(const RejectedCase& c, std::ostream* os) {
  *os << "field " << c.field + 1 << ", way " << c.way;
}

class RejectedEntryTest : public ParametersDialogTest,
                          public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedEntryTest, KeepsTheDialogOpenAndChangesNothing) {
  const RejectedCase& c = GetParam();
  const GameParameters before = parameters;
  RemoveBothFiles();
  // All fields get acceptable values first and then one is spoiled, so the other two must not be
  // applied on their own.
  Type("4", "3", "600", 7);
  QLineEdit* const edits[] = {ui.seriesEdit, ui.rowsEdit, ui.delayEdit};
  // Two kinds of bad text: one without a digit, and one too large even for a signed 64-bit
  // integer.
  edits[c.field]->setText(c.field == 1 ? QStringLiteral("--")
                                       : QStringLiteral("99999999999999999999"));

  {
    // The handler shows the error box itself; nothing leaves it toward Qt.
    MessageBoxWatch boxes;
    switch (c.way) {
      case 0:
        EXPECT_NO_THROW(dialog.ApplyAndStay());
        break;
      case 1:
        // The closing variant must not close when the reading fails; visibility is checked after
        // the switch for all ways alike.
        EXPECT_NO_THROW(dialog.ApplyAndClose());
        break;
      default:
        QApplication::setActiveWindow(&dialog);
        edits[c.field]->setFocus();
        EXPECT_NO_THROW(QTest::keyClick(edits[c.field], Qt::Key_Return));
    }
    // Fatal, since `seen[0]` is read next; exactly one box also means that the error is not
    // reported twice.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    // The box quotes a single '-' although "--" was entered: the message shows the text as reduced
    // for reading, not as typed.
    EXPECT_EQ(boxes.seen[0].text, c.field == 1 ? QStringLiteral("'-' is not a valid integer value.")
                                               : QStringLiteral("'99999999999999999999' is not a "
                                                                "valid integer value."));
  }
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(parameters, before);
  EXPECT_TRUE(BothFilesAbsent());
}

// Six of the nine combinations, chosen so that each field and each way of applying occurs at least
// once.
INSTANTIATE_TEST_SUITE_P(FieldsAndWays, RejectedEntryTest,
                         ::testing::Values(RejectedCase{0, 0}, RejectedCase{1, 0},
                                           RejectedCase{2, 0}, RejectedCase{0, 1},
                                           RejectedCase{2, 1}, RejectedCase{1, 2}));

}  // namespace

namespace {

// Opened, the dialog has the keyboard focus on "OK", first in the tab order: Enter or Space
// applies at once.
TEST_F(ParametersDialogTest, OpensWithTheFocusOnOk) {
  // The fixture has already opened the dialog; the focus is to be checked on a new opening.
  dialog.hide();
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  // Activation arrives from the window system with a delay, and until then there may be no focus
  // widget to send the key to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_EQ(QApplication::focusWidget(), ui.okButton);
  Type("6", "4", "900", 5);
  // Sent to whichever widget has the focus instead of to `okButton` directly, so the values are
  // applied only if the focus really is on "OK".
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(parameters, (GameParameters{6, 4, 900, 5}));
}

// The narrow edits show their number from its first digit: "10000" must not lose its "1" to the
// left edge.
TEST_F(ParametersDialogTest, EditsShowTheStartOfTheirNumber) {
  dialog.hide();
  // The upper limits give each edit its longest number; five digits have to go into an edit 33
  // pixels wide.
  parameters = {20, 10, 10000, 3};
  dialog.show();
  for (QLineEdit* edit : {ui.seriesEdit, ui.rowsEdit, ui.delayEdit}) {
    // QLineEdit puts the cursor at the end when its text is set, so the dialog has to move it back
    // to the start after filling in the values.
    EXPECT_EQ(edit->cursorPosition(), 0) << edit->text().toStdString();
    // The cursor before the first digit sits at the left edge of the edit's text area; had the
    // text been scrolled to its end, it would lie left of the edit.
    EXPECT_GE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), 0)
        << edit->text().toStdString();
    // With the check above, the cursor has to lie within 0 to 6 pixels of the edit's left side,
    // where the first digit begins.
    EXPECT_LE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), 6)
        << edit->text().toStdString();
  }
}

// The track bar's keys, each from position 6 (page step 2).
struct TrackKeyCase {
  Qt::Key key;
  int value;
};

void PrintTo(const TrackKeyCase& c, std::ostream* os) {
  *os << QKeySequence(c.key).toString().toStdString();
}

class TrackBarKeyTest : public ParametersDialogTest,
                        public ::testing::WithParamInterface<TrackKeyCase> {};

TEST_P(TrackBarKeyTest, MovesAsOnTheDescribedPlatform) {
  // The middle of the range 2 to 10, so a page step of 2 in either direction stops short of the
  // ends and cannot be mistaken for Home or End.
  ui.difficultySlider->setValue(6);
  QTest::keyClick(ui.difficultySlider, GetParam().key);
  EXPECT_EQ(ui.difficultySlider->value(), GetParam().value);
}

// Up and Page Up lower the value here, Down and Page Down raise it. A plain QSlider does the
// opposite with these four keys, so its default handling would fail the cases.
INSTANTIATE_TEST_SUITE_P(
    Keys, TrackBarKeyTest,
    ::testing::Values(TrackKeyCase{Qt::Key_Left, 5}, TrackKeyCase{Qt::Key_Up, 5},
                      TrackKeyCase{Qt::Key_PageUp, 4}, TrackKeyCase{Qt::Key_Right, 7},
                      TrackKeyCase{Qt::Key_Down, 7}, TrackKeyCase{Qt::Key_PageDown, 8},
                      TrackKeyCase{Qt::Key_Home, 2}, TrackKeyCase{Qt::Key_End, 10}));

// A journal too large to be read into memory (a sparse 100 GB file): applying must not leave the
// settings file with the new values and the game with the old ones, whatever the journal does;
// and the journal is not written over: at most its line is added after its bytes.
TEST_F(ParametersDialogTest, AnUnreadableJournalLeavesGameAndFileAgreeing) {
  {
    // Resizing lengthens the file without writing its contents. The cast comes before the shift
    // because 100 << 30 does not fit into a 32-bit int. The inner block closes the file before the
    // dialog uses it.
    QFile journal(QString::fromStdString(history));
    ASSERT_TRUE(journal.resize(qint64(100) << 30));
  }
  Type("8", "6", "1200", 4);
  MessageBoxWatch boxes;  // a failure may be reported; it must not wait for a player
  dialog.ApplyAndStay();
  GameParameters inFile;
  // A second object on the same folder reads the values back from disk, independent of anything
  // the fixture's own object may hold in memory.
  SettingsFile reread(folder.path().toStdString());
  reread.RebuildSettingsFile();
  inFile = reread.ReadGameParameters();
  EXPECT_EQ(parameters, inFile) << "the game plays what the file holds";
  // The old bytes do not end in a line break, so one is written in front of the new line as well
  // as after it. The size must grow by exactly the line plus four bytes, which shows that the line
  // was added once and nothing was cut off.
  const std::string added = "\r\n" + ParametersLine({8, 6, 1200, 4}) + "\r\n";
  EXPECT_EQ(QFileInfo(QString::fromStdString(history)).size(),
            (qint64(100) << 30) + static_cast<qint64>(added.size()));
}

}  // namespace
