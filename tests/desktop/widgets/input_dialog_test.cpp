/*
 * Puts up real modal input dialogs through their entry points and checks fields, buttons, layout
 * and results. A call blocks until its dialog ends, so RunDialog takes two closures: one makes the
 * call, the other is run by a timer inside the dialog's event loop and works the controls, which
 * are found by object name. A message box brought up by a click blocks in turn and is answered by
 * a second timer. Widgets hold Unicode while results are Windows-1251, so expected texts are
 * converted to suit the side they are compared with.
 */
#include "desktop/widgets/input_dialog.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"
#include "desktop/widgets/masked_line_edit.h"
#include "tests/support/controls.h"
#include "tests/support/typing_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>

// A field as a failing check shows it (texts in Windows-1251, the password character by code).
void PrintTo(const InputDialog::Field& field, std::ostream* out) {
  *out << "{\"" << field.prompt << "\", \"" << field.initialText << "\", \"" << field.mask << "\", "
       << static_cast<int>(static_cast<unsigned char>(field.passwordChar)) << "}";
}

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The controls of the dialog by their object names: "prompt0", "field0", "button0", ...
std::string Numbered(const char* name, int i) { return name + std::to_string(i); }
// A control that is not found is reported by an exception, which RunDialog turns into a test
// failure, so callers use the pointer without a null check. The same holds for the four lookups
// below.
QLabel* Prompt(const InputDialog& dialog, int i) {
  return FindControl<QLabel>(dialog, Numbered("prompt", i).c_str());
}
MaskedLineEdit* Field(const InputDialog& dialog, int i) {
  return FindControl<MaskedLineEdit>(dialog, Numbered("field", i).c_str());
}
QPushButton* ExtraButton(const InputDialog& dialog, int k) {
  return FindControl<QPushButton>(dialog, Numbered("button", k).c_str());
}
QPushButton* OkButton(const InputDialog& dialog) {
  return FindControl<QPushButton>(dialog, "okButton");
}
QPushButton* CancelButton(const InputDialog& dialog) {
  return FindControl<QPushButton>(dialog, "cancelButton");
}
// Counts by type, not by object name, so a surplus field is noticed whatever it is called.
int FieldCount(const InputDialog& dialog) {
  return static_cast<int>(dialog.findChildren<MaskedLineEdit*>().size());
}
// Extra buttons are numbered from 0 without a gap; the first number missing is the count.
int ExtraButtonCount(const InputDialog& dialog) {
  int count = 0;
  // Uses findChild and not FindControl because a missing name is the normal end of the loop: with
  // "button0" and "button1" present, the lookup of "button2" gives null and the count is 2.
  while (dialog.findChild<QPushButton*>(QString::fromStdString(Numbered("button", count))) !=
         nullptr)
    ++count;
  return count;
}

// Runs open(), which puts up an input dialog, and drive() on that dialog once it shows. A
// dialog that drive() leaves open is closed, so that a failing test cannot hang; the dialog
// must be gone when open() returns.
void RunDialog(const std::function<void()>& open, const std::function<void(InputDialog&)>& drive) {
  // Kept apart from the pointer below, which is null both when no dialog came up and when one came
  // up and was destroyed.
  bool driven = false;
  // A QPointer turns null when its object is destroyed, so it can still be asked after open() has
  // returned.
  QPointer<InputDialog> seen;
  // Declared after the variables its slot captures by reference, so it is destroyed before them
  // and cannot fire into dead locals.
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    InputDialog* dialog = InputDialog::Current();
    if (dialog == nullptr) return;
    seen = dialog;
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    // Set before drive() runs, so that a failure inside drive() is not also reported as a dialog
    // that never came up.
    driven = true;
    // A control missing by name must fail the test here, not unwind through Qt's event loop.
    try {
      drive(*dialog);
    } catch (const std::logic_error& missing) {
      ADD_FAILURE() << missing.what();
    }
    // A failed ASSERT in drive() returns from drive() alone and leaves the dialog up, which would
    // block open() for good; this is where it gets closed. A dialog already ended by a click may
    // still be the current one until its call unwinds, hence the visibility test as well.
    if (InputDialog::Current() == dialog && dialog->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      dialog->reject();
    }
  });
  // Must start before open(), which does not return while the dialog shows; the timeout is then
  // delivered by the dialog's own event loop.
  timer.start(0);
  open();
  EXPECT_TRUE(driven) << "no input dialog came up";
  EXPECT_EQ(InputDialog::Current(), nullptr);
  EXPECT_TRUE(seen.isNull()) << "the dialog outlived its call";
}

// In its default state it says that no box appeared.
struct BoxSeen {
  bool shown = false;
  QString title;
  QString text;
};

// Clicks a button; a message box that the click brings up is read and dismissed.
BoxSeen ClickWatchingForABox(QPushButton* button) {
  BoxSeen seen;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Without a box the active modal widget is the input dialog itself, the cast gives null and
    // the result stays at "not shown".
    if (box == nullptr) return;
    // Title and text are copied before the click below, which ends the box.
    seen = {true, box->windowTitle(), box->text()};
    box->button(QMessageBox::Ok)->click();
  });
  // Has to be running before the click, because a click that brings up a box does not return until
  // the box is dismissed. If there is no box and the timer has not fired by the end, it is
  // destroyed along with this function.
  timer.start(0);
  QTest::mouseClick(button, Qt::LeftButton);
  return seen;
}

// ---- counts of fields and buttons -------------------------------------------------------------

// The parallel lists as fields, without a window: entry i of each list, the empty value past a
// list's end, and as many fields as the longest of prompts, initial texts and masks.
struct ListsCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  LineList prompts;
  LineList initialTexts;
  LineList masks;
  std::vector<char> passwordChars;
  std::vector<InputDialog::Field> fields;
};

// Makes a failing check name the case instead of dumping its lists.
void PrintTo(const ListsCase& c, std::ostream* out) { *out << c.name; }

class FieldsFromLists : public ::testing::TestWithParam<ListsCase> {};

// Comparing whole vectors checks the number of fields and the content of each in one go.
TEST_P(FieldsFromLists, TakeEntryIOrTheEmptyValue) {
  const ListsCase& c = GetParam();
  EXPECT_EQ(InputDialog::FieldsFromLists(c.prompts, c.initialTexts, c.masks, c.passwordChars),
            c.fields);
}

// With one prompt and two initial texts the longest list has two entries, so a second field
// appears with an empty prompt. Password characters have no say in the count: two prompts and
// three characters give two fields, and '#' is dropped. When the lists are all empty the longest
// is 0, yet one plain field is still made.
INSTANTIATE_TEST_SUITE_P(
    InputDialog, FieldsFromLists,
    ::testing::Values(
        ListsCase{"AllEmptyGiveOnePlainField", {}, {}, {}, {}, {{}}},
        ListsCase{"ThreePromptsOneMask",
                  {"a", "b", "c"},
                  {},
                  {kPlayerNameMask},
                  {},
                  {{"a", "", kPlayerNameMask, '\0'}, {"b", "", "", '\0'}, {"c", "", "", '\0'}}},
        ListsCase{"SurplusPasswordCharactersAddNone",
                  {"a", "b"},
                  {},
                  {},
                  {'*', '\0', '#'},
                  {{"a", "", "", '*'}, {"b", "", "", '\0'}}},
        ListsCase{"InitialTextsCount",
                  {"a"},
                  {"x", "y"},
                  {},
                  {},
                  {{"a", "x", "", '\0'}, {"", "y", "", '\0'}}},
        ListsCase{
            "MasksCount", {}, {}, {"", "99"}, {'#'}, {{"", "", "", '#'}, {"", "", "99", '\0'}}}),
    [](const ::testing::TestParamInfo<ListsCase>& info) { return info.param.name; });

// One button per handler, whatever the captions; the dialog drops those beyond the fields.
TEST(InputDialog, ButtonsFromListsFollowTheHandlers) {
  int clicks = 0;
  const ButtonHandler count = [&clicks](QPushButton*) { ++clicks; };
  // One caption against three handlers gives three buttons, the last two without a caption. The
  // null handler keeps its place, so the one after it still has index 2 and does not slip to
  // another field.
  const std::vector<InputDialog::ExtraButton> buttons =
      InputDialog::ButtonsFromLists({"B0"}, {count, nullptr, count});
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].caption, "B0");
  EXPECT_EQ(buttons[1].caption, "");
  EXPECT_EQ(buttons[2].caption, "");
  EXPECT_FALSE(buttons[1].handler);
  // The empty handler at index 1 is left out, hence two clicks from three buttons.
  buttons[0].handler(nullptr);
  buttons[2].handler(nullptr);
  EXPECT_EQ(clicks, 2);

  EXPECT_TRUE(InputDialog::ButtonsFromLists({"B0", "B1"}, {}).empty());
}

TEST(InputDialog, AllListsEmptyGiveOneFieldAndRefuseAnEmptyOk) {
  // A stale line, so that an empty list at the end proves that cancelling clears the results.
  LineList results = {"old"};
  RunDialog([&] { InputDialog::Ask("", {}, {}, {}, {}, results); },
            [](InputDialog& dialog) {
              // The lookups below need field 0. On failure this leaves the lambda only, and
              // RunDialog then closes the dialog.
              ASSERT_EQ(FieldCount(dialog), 1);
              EXPECT_FALSE(Field(dialog, 0)->isMasked());
              // The empty prompt is one text line high.
              EXPECT_EQ(Prompt(dialog, 0)->text(), QString());
              EXPECT_EQ(Prompt(dialog, 0)->height(), Prompt(dialog, 0)->fontMetrics().height());

              const BoxSeen box = ClickWatchingForABox(OkButton(dialog));
              EXPECT_TRUE(box.shown);
              EXPECT_EQ(box.text, Utf8("Пожалуйста, введите требуемые данные!"));
              EXPECT_EQ(box.title, ApplicationTitleText());
              EXPECT_TRUE(dialog.isVisible());
              // A refused OK is no ending: the outcome is still the unconfirmed one, and the
              // dialog has to be left through Cancel.
              EXPECT_EQ(dialog.outcome(), InputDialog::OutcomeKind::kNotConfirmed);
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });
  EXPECT_TRUE(results.empty());
}

TEST(InputDialog, AfterTheMessageTheFieldsTakeMoreInput) {
  LineList results;
  RunDialog(
      [&] {
        InputDialog::Ask("", {"a", "b"}, {}, {}, {}, results);
      },
      [](InputDialog& dialog) {
        ASSERT_TRUE(ClickWatchingForABox(OkButton(dialog)).shown);
        // One filled field out of two is enough for OK to be accepted; the message is for the case
        // where nothing at all was entered.
        TypeText(Field(dialog, 1), "x");
        EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
      });
  // There is one line per field in field order, so an empty field keeps its place and "x" stays at
  // index 1.
  EXPECT_EQ(results, (LineList{"", "x"}));
}

TEST(InputDialog, ThreePromptsAndOneMaskGiveOneMaskedField) {
  LineList results;
  RunDialog(
      [&] {
        InputDialog::Ask("", {"a", "b", "c"}, {}, {kPlayerNameMask}, {}, results);
      },
      [](InputDialog& dialog) {
        ASSERT_EQ(FieldCount(dialog), 3);
        // The mask list ends after entry 0, so fields 1 and 2 fall back to the empty mask, which
        // means a plain field.
        EXPECT_TRUE(Field(dialog, 0)->isMasked());
        EXPECT_FALSE(Field(dialog, 1)->isMasked());
        EXPECT_FALSE(Field(dialog, 2)->isMasked());
        EXPECT_EQ(Field(dialog, 0)->text(), QString(18, QLatin1Char('_')));
        QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
      });
}

TEST(InputDialog, SurplusPasswordCharactersAddNoField) {
  LineList results;
  RunDialog(
      [&] {
        InputDialog::Ask("", {"a", "b"}, {}, {}, {'*', '\0', '#'}, results);
      },
      [](InputDialog& dialog) {
        ASSERT_EQ(FieldCount(dialog), 2);
        TypeText(Field(dialog, 0), "ab");
        TypeText(Field(dialog, 1), "cd");
        // displayText() is what the field paints, while the result below keeps the real
        // characters. The '\0' at index 1 means no hiding, and the third character finds no field.
        EXPECT_EQ(Field(dialog, 0)->displayText(), QStringLiteral("**"));
        EXPECT_EQ(Field(dialog, 1)->displayText(), QStringLiteral("cd"));
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
      });
  EXPECT_EQ(results, (LineList{"ab", "cd"}));
}

// The expected number of buttons is the smaller of fields and handlers: 2 fields with 3 handlers
// give 2, 3 fields with 1 handler give 1. Captions never enter into it.
struct ButtonCase {
  int fields;
  int handlers;
  int captions;
  int buttons;
};

class ExtraButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ExtraButtons, OnePerHandlerBesideItsField) {
  const ButtonCase& c = GetParam();
  const LineList prompts(static_cast<std::size_t>(c.fields), "p");
  LineList captions;
  for (int k = 0; k < c.captions; ++k) captions.push_back("B" + std::to_string(k));
  std::vector<QPushButton*> clicked;
  // The vector is filled with copies of one handler that all write to the same list, so the
  // recorded sender is what tells the buttons apart.
  const std::vector<ButtonHandler> handlers(
      static_cast<std::size_t>(c.handlers),
      [&clicked](QPushButton* sender) { clicked.push_back(sender); });
  LineList results = {"old"};
  RunDialog([&] { InputDialog::Ask("", prompts, {}, {}, {}, captions, handlers, results); },
            [&](InputDialog& dialog) {
              // The loop looks buttons up by number and relies on this count.
              ASSERT_EQ(ExtraButtonCount(dialog), c.buttons);
              for (int k = 0; k < c.buttons; ++k) {
                QPushButton* button = ExtraButton(dialog, k);
                EXPECT_EQ(button->text(),
                          k < c.captions ? QStringLiteral("B%1").arg(k) : QString());
                // The button's top lies 4 pixels above its field's, and its left edge 8 pixels
                // right of the field's right edge. A field at x 8 that is 200 wide puts the button
                // at x 216.
                EXPECT_EQ(button->y(), Field(dialog, k)->y() - 4) << k;
                EXPECT_EQ(button->x(), Field(dialog, k)->x() + Field(dialog, k)->width() + 8) << k;
                // A click reaches its handler with the button as sender and does nothing else.
                QTest::mouseClick(button, Qt::LeftButton);
                // Stops here on a missing click, because back() on an empty vector is undefined.
                // After the click on button k there must be k + 1 entries, so a handler called
                // twice is noticed too.
                ASSERT_EQ(clicked.size(), static_cast<std::size_t>(k + 1));
                EXPECT_EQ(clicked.back(), button);
                EXPECT_TRUE(dialog.isVisible());
              }
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });
  EXPECT_TRUE(results.empty());
}

INSTANTIATE_TEST_SUITE_P(InputDialog, ExtraButtons,
                         ::testing::Values(ButtonCase{2, 3, 0, 2},  // never more than the fields
                                           ButtonCase{3, 1, 3, 1},  // captions do not count
                                           ButtonCase{3, 2, 1, 2},  // a missing caption is empty
                                           ButtonCase{1, 0, 2, 0}));

// ---- how a call ends ------------------------------------------------------------------------

TEST(InputDialog, OkTrimsEveryLineAndAcceptsBlanks) {
  LineList results;
  RunDialog(
      [&] {
        InputDialog::Ask("", {"a", "b", "c"}, {"", "", "   "}, {}, {}, results);
      },
      [](InputDialog& dialog) {
        TypeText(Field(dialog, 1), "  abc  ");
        EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
      });
  // Blanks are trimmed from typed and initial text alike, and a line that trims to nothing is
  // still delivered as an empty line.
  EXPECT_EQ(results, (LineList{"", "abc", ""}));

  // A field of blanks alone counts as filled.
  RunDialog([&] { InputDialog::Ask("", {"a"}, {}, {}, {}, results); },
            [](InputDialog& dialog) {
              TypeText(Field(dialog, 0), "   ");
              EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
            });
  // The check for input looks at the untrimmed text, the result at the trimmed one. This gives a
  // list with one empty line, unlike Cancel, which gives an empty list.
  EXPECT_EQ(results, (LineList{""}));
}

// Both texts are UTF-8; the expected name is converted to Windows-1251 before the comparison.
struct NameCase {
  const char* typed;
  const char* name;
};

class NamePrompt : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamePrompt, GivesTheTrimmedName) {
  // A value that no case expects, so a call that never assigned the name cannot pass as an empty
  // name.
  std::string name = "unset";
  RunDialog([&] { name = AskPlayerName(); },
            [](InputDialog& dialog) {
              EXPECT_EQ(dialog.windowTitle(), Utf8("Ввод имени"));
              EXPECT_EQ(Prompt(dialog, 0)->text(), Utf8("В поле ввода введите Ваше имя:"));
              TypeText(Field(dialog, 0), GetParam().typed);
              // A masked field never reads back empty, so the message never comes.
              EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
            });
  EXPECT_EQ(name, Win1251(GetParam().name));
}

// The long name is cut at the mask's eighteen positions: "Ёлка-палка длиннее" is 4 + 1 + 5 + 1 + 7
// characters. A typed underscore equals the placeholder and reads back as a blank, so "a_b" gives
// "A b". Characters that Windows-1251 lacks come out as "?".
INSTANTIATE_TEST_SUITE_P(
    InputDialog, NamePrompt,
    ::testing::Values(NameCase{"", ""}, NameCase{"иВАНОВ", "Иванов"}, NameCase{"a_b", "A b"},
                      NameCase{"   ", ""},
                      NameCase{" аня ", "аня"},  // the blank took the upper-case place
                      NameCase{"ёлка-палка длиннее всех", "Ёлка-палка длиннее"},
                      NameCase{"日本", "??"}));

// The parameter picks the way out: false clicks Cancel, true closes the window.
class BackingOut : public ::testing::TestWithParam<bool> {};

TEST_P(BackingOut, ClearsResultsAndGivesNoName) {
  const bool closeBox = GetParam();
  const auto backOut = [closeBox](InputDialog& dialog) {
    TypeText(Field(dialog, 0), "иван");
    if (closeBox) {
      dialog.close();  // what the title bar's close box does
    } else {
      QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
    }
  };
  LineList results = {"old", "lines"};
  RunDialog([&] { InputDialog::Ask("", {"a"}, {}, {}, {}, results); }, backOut);
  EXPECT_TRUE(results.empty());

  std::string name = "unset";
  RunDialog([&] { name = AskPlayerName(); }, backOut);
  // The value alone does not tell an abandoned prompt from a name confirmed blank, which is empty
  // as well.
  EXPECT_EQ(name, "");
}

INSTANTIATE_TEST_SUITE_P(InputDialog, BackingOut, ::testing::Values(false, true));

TEST(InputDialog, EscDoesNotCloseButEnterClicksOk) {
  int extraClicks = 0;
  LineList results;
  RunDialog(
      [&] {
        InputDialog::Ask("", {"a"}, {}, {kPlayerNameMask}, {}, {"extra"},
                         {[&extraClicks](QPushButton*) { ++extraClicks; }}, results);
      },
      [](InputDialog& dialog) {
        EXPECT_TRUE(OkButton(dialog)->isDefault());
        TypeText(Field(dialog, 0), "оля");
        // A QDialog normally rejects itself on Escape, and a line edit passes the key on to it, so
        // this checks that the dialog holds the key back.
        QTest::keyClick(Field(dialog, 0), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        // Enter in a field clicks "OK", not the extra button that comes first after the field.
        QTest::keyClick(Field(dialog, 0), Qt::Key_Return);
      });
  EXPECT_EQ(extraClicks, 0);
  EXPECT_EQ(results, (LineList{Win1251("Оля")}));
}

TEST(InputDialog, ACallWhileADialogShowsIsRefused) {
  LineList outer;
  RunDialog([&] { InputDialog::Ask("", {"a"}, {}, {}, {}, outer); },
            [](InputDialog& dialog) {
              // Should a second dialog come up after all, close it (each of them, one per
              // request) so that the test fails instead of waiting for a player.
              bool nestedShown = false;
              QTimer watchdog;
              // Repeats instead of firing once, since three calls below could each put up a dialog
              // and block in turn.
              watchdog.setInterval(10);
              QObject::connect(&watchdog, &QTimer::timeout, [&] {
                auto* nested = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                // The outer dialog is itself the active modal widget while nothing is nested, so
                // it must be told apart or the watchdog would close it.
                if (nested == nullptr || nested == &dialog) return;
                nestedShown = true;
                nested->reject();
              });
              watchdog.start();
              LineList inner = {"keep", "these"};
              InputDialog::Ask("", {"x"}, {}, {}, {}, inner);
              // A refused call leaves the caller's list alone, whereas a cancelled one clears it.
              EXPECT_EQ(inner, (LineList{"keep", "these"}));
              EXPECT_EQ(AskPlayerName(), "");
              // The initial text is not handed back on refusal; the value is empty.
              EXPECT_EQ(InputValue("", "x", "start", "", '\0'), "");
              watchdog.stop();
              EXPECT_FALSE(nestedShown);
              EXPECT_EQ(InputDialog::Current(), &dialog);
              // The dialog that was up is untouched and still works.
              TypeText(Field(dialog, 0), "z");
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(outer, (LineList{"z"}));
}

TEST(InputDialog, SingleValueEntryPoints) {
  std::string value;
  RunDialog([&] { value = InputValue(Win1251("Число"), "", Win1251("  пять  "), "", '\0'); },
            [](InputDialog& dialog) {
              EXPECT_EQ(dialog.windowTitle(), Utf8("Число"));
              // The field shows the initial text with its blanks; trimming happens only in the
              // value returned after OK.
              EXPECT_EQ(Field(dialog, 0)->text(), Utf8("  пять  "));
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(value, Win1251("пять"));

  // The initial text is laid into the mask's positions.
  RunDialog([&] { value = InputValue("", "", Win1251("пЁТР"), kPlayerNameMask, '\0'); },
            [](InputDialog& dialog) {
              // The mask's case rule applies to initial text too: "пЁТР" becomes "Пётр", and its 4
              // letters leave 14 of the 18 positions as placeholders.
              EXPECT_EQ(Field(dialog, 0)->text(), Utf8("Пётр") + QString(14, QLatin1Char('_')));
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(value, Win1251("Пётр"));

  // The form with four arguments takes no mask. The six letters show as six asterisks, while the
  // returned value is the real text.
  RunDialog([&] { value = InputValue("", "", "", '*'); },
            [](InputDialog& dialog) {
              TypeText(Field(dialog, 0), "секрет");
              EXPECT_EQ(Field(dialog, 0)->displayText(), QStringLiteral("******"));
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(value, Win1251("секрет"));
}

// ---- the window -----------------------------------------------------------------------------

TEST(InputDialog, WindowCaptionFrameAndFocus) {
  LineList results;
  RunDialog(
      [&] {
        InputDialog::Ask("", {"a", "b"}, {}, {}, {}, {"x"}, {[](QPushButton*) {}}, results);
      },
      [](InputDialog& dialog) {
        // An empty title in the call falls back to the application's title.
        EXPECT_EQ(dialog.windowTitle(), ApplicationTitleText());
        // Equal minimum and maximum sizes keep the window from being resized.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(OkButton(dialog)->text(), QStringLiteral("OK"));
        EXPECT_EQ(CancelButton(dialog)->text(), Utf8("Отмена"));

        // Field 0 has the focus; Tab walks the fields, the extra button, OK, Отмена.
        EXPECT_EQ(dialog.focusWidget(), Field(dialog, 0));
        // The dialog's own focusWidget() answers without activation, but
        // QApplication::focusWidget() and the Tab walk below need the window to be active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EQ(QApplication::focusWidget(), Field(dialog, 0));
        const std::vector<QWidget*> order = {Field(dialog, 1), ExtraButton(dialog, 0),
                                             OkButton(dialog), CancelButton(dialog),
                                             Field(dialog, 0)};
        for (QWidget* expected : order) {
          // The key goes to whichever widget has the focus now, so each press starts from where
          // the last one led; the final one wraps round to field 0.
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
        }
        QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
      });
}

// The layout rules, checked against the heights the font really gives.
struct LayoutCase {
  const char* name;
  LineList prompts;
  int handlers;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FollowsTheFormulas) {
  const LayoutCase& c = GetParam();
  const std::vector<ButtonHandler> handlers(static_cast<std::size_t>(c.handlers),
                                            [](QPushButton*) {});
  LineList results;
  RunDialog([&] { InputDialog::Ask("", c.prompts, {}, {}, {}, {}, handlers, results); },
            [&](InputDialog& dialog) {
              const int n = FieldCount(dialog);
              ASSERT_EQ(n, static_cast<int>(c.prompts.size()));
              // The fields share one width, that of the widest prompt but at least 200.
              int w0 = 200;
              for (int i = 0; i < n; ++i) w0 = std::max(w0, Prompt(dialog, i)->width());

              int top = 8;
              for (int i = 0; i < n; ++i) {
                const QLabel* prompt = Prompt(dialog, i);
                const MaskedLineEdit* field = Field(dialog, i);
                EXPECT_EQ(prompt->pos(), QPoint(8, top)) << "prompt " << i;
                EXPECT_LE(prompt->width(), 700) << "prompt " << i;
                EXPECT_EQ(field->geometry(),
                          QRect(8, top + prompt->height() + 8, w0, field->sizeHint().height()))
                    << "field " << i;
                // The 16 is the gap of 8 between prompt and field plus 8 below the field. With a
                // prompt 16 high and a field 22 high, field 0 starts at 8 + 16 + 8 = 32 and the
                // next prompt at 8 + 16 + 22 + 16 = 62.
                top += prompt->height() + field->height() + 16;
              }
              for (int k = 0; k < ExtraButtonCount(dialog); ++k) {
                EXPECT_EQ(ExtraButton(dialog, k)->geometry(),
                          QRect(w0 + 16, Field(dialog, k)->y() - 4, 75, 25))
                    << "button " << k;
              }
              // Without extra buttons the width is the fields plus a margin of 8 on either side.
              // With them a gap of 8 and a 75 wide column are added, so w0 = 200 gives 216 or 299.
              // The column is there even if some fields have no button.
              const int clientWidth = c.handlers > 0 ? w0 + 99 : w0 + 16;
              EXPECT_EQ(dialog.width(), clientWidth);
              // OK and Cancel are centred as a pair with 8 pixels between them: for a width of 216
              // OK spans 29 to 104 and Cancel starts at 112. An odd width is halved downwards, 299
              // to 149.
              EXPECT_EQ(OkButton(dialog)->geometry(), QRect(clientWidth / 2 - 79, top, 75, 25));
              EXPECT_EQ(CancelButton(dialog)->geometry(), QRect(clientWidth / 2 + 4, top, 75, 25));
              EXPECT_EQ(dialog.height(), top + 25 + 8);
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });
}

// Gives 360 characters with a blank after every fifth, so there are plenty of places to wrap.
std::string LongPrompt() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += Win1251("слово ");
  return text;
}

// The last case joins a carriage return as line break, an empty prompt and a wrapped one, so the
// running height is tested with three different prompt heights, and two handlers leave the third
// field without a button.
INSTANTIATE_TEST_SUITE_P(
    InputDialog, Layout,
    ::testing::Values(
        LayoutCase{"NamePrompt", {Win1251("В поле ввода введите Ваше имя:")}, 0},
        LayoutCase{"OneExtraButton", {"short"}, 1},
        LayoutCase{"LongPromptWraps", {"a", LongPrompt(), "b"}, 0},
        LayoutCase{"LineBreaksAndButtons", {Win1251("первая\rвторая"), "", LongPrompt()}, 2}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(InputDialog, LongPromptWrapsWithinSevenHundredPixels) {
  LineList results;
  RunDialog([&] { InputDialog::Ask("", {LongPrompt()}, {}, {}, {}, results); },
            [](InputDialog& dialog) {
              const QLabel* prompt = Prompt(dialog, 0);
              EXPECT_GE(prompt->height(), 2 * prompt->fontMetrics().height());
              // Being wider than the minimum of 200, the prompt itself sets the dialog's width,
              // which the check for prompt width plus 16 depends on. The bound of 716 is the limit
              // of 700 plus both margins.
              EXPECT_GT(prompt->width(), 200);
              EXPECT_LE(dialog.width(), 716);
              EXPECT_EQ(dialog.width(), prompt->width() + 16);
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });

  // A single word wider than 700 pixels is not broken and widens the dialog.
  const std::string word(400, 'W');
  RunDialog([&] { InputDialog::Ask("", {word}, {}, {}, {}, results); },
            [](InputDialog& dialog) {
              const QLabel* prompt = Prompt(dialog, 0);
              EXPECT_GT(prompt->width(), 700);
              // One line high: there is no blank to wrap at, so the limit of 700 gives way and the
              // dialog grows with the word.
              EXPECT_EQ(prompt->height(), prompt->fontMetrics().height());
              EXPECT_EQ(dialog.width(), prompt->width() + 16);
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });
}

}  // namespace
