/*
 * Drives the modal input dialog through its public calls with simulated keys and clicks, then
 * checks the lines it returns, its layout and its focus order. The calls block until the dialog
 * closes, so RunDialog arms a timer, makes the call, and runs the test's steps from inside the
 * dialog's event loop. Those steps reach the dialog through InputForm() and InputFields(), and its
 * labels and buttons through object names, so renaming a widget breaks the lookups. Strings passed
 * in and returned are Windows-1251, while widget texts are QStrings, hence the two conversions
 * used for expected values.
 */
#include "desktop/widgets/input_dialog.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"
#include "desktop/widgets/masked_line_edit.h"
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

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Numbering starts at 0, and findChild gives null for a name that does not exist. Tests that loop
// over prompts therefore check the number of fields first.
QLabel* Prompt(QDialog& dialog, int i) {
  return dialog.findChild<QLabel*>(QStringLiteral("Prompt%1").arg(i));
}
// Takes no dialog because the fields come from a list shared by the whole program, which works
// since only one input dialog can be up at a time.
MaskedLineEdit* Field(int i) { return InputFields().at(static_cast<std::size_t>(i)); }
QPushButton* ExtraButton(QDialog& dialog, int k) {
  return dialog.findChild<QPushButton*>(QStringLiteral("Button%1").arg(k));
}
QPushButton* OkButton(QDialog& dialog) {
  return dialog.findChild<QPushButton*>(QStringLiteral("OkButton"));
}
QPushButton* CancelButton(QDialog& dialog) {
  return dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"));
}
int ExtraButtonCount(QDialog& dialog) {
  // Probes Button0, Button1 and so on up to the first missing name, so the names must be numbered
  // without gaps: Button0 and Button2 alone would count as 1.
  int count = 0;
  while (ExtraButton(dialog, count) != nullptr) ++count;
  return count;
}

// Runs open(), which puts up an input dialog, and drive() on that dialog once it shows. A
// dialog that drive() leaves open is closed, so that a failing test cannot hang; the dialog
// must be gone when open() returns.
void RunDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& drive) {
  bool driven = false;
  // QPointer turns null by itself when the dialog is destroyed, which lets the last check detect a
  // leaked dialog without touching freed memory.
  QPointer<QDialog> seen;
  QTimer timer;
  timer.setSingleShot(true);
  // Runs inside open(), once the dialog's own event loop handles the expired timer. Capturing the
  // locals by reference works because the timer dies with this function.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QDialog* dialog = InputForm();
    // Leaves driven false, so a missing dialog is reported after open() returns.
    if (dialog == nullptr) return;
    seen = dialog;
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    driven = true;
    drive(*dialog);
    // Reached even after a failed ASSERT in drive(), since that returns from the drive lambda
    // alone. The pointer is compared before it is used because drive() may already have ended the
    // dialog.
    if (InputForm() == dialog && dialog->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      dialog->reject();
    }
  });
  // Must come before open(), which does not return while the dialog is up; started afterwards, the
  // timer could not drive anything.
  timer.start(0);
  open();
  EXPECT_TRUE(driven) << "no input dialog came up";
  EXPECT_EQ(InputForm(), nullptr);
  EXPECT_TRUE(seen.isNull()) << "the dialog outlived its call";
}

// Holds copies of the box's texts, because the box is dismissed before the caller can look at
// them.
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
  // If the click brings up a box, its event loop runs inside mouseClick() and fires this timer
  // there. If the click shows nothing, mouseClick() returns, the timer is destroyed with this
  // function and shown stays false.
  QObject::connect(&timer, &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Another modal widget, such as the input dialog itself, fails the cast and does not count as
    // a box.
    if (box == nullptr) return;
    seen = {true, box->windowTitle(), box->text()};
    // Ends the box's event loop, without which the mouseClick() below would not return.
    box->button(QMessageBox::Ok)->click();
  });
  timer.start(0);
  QTest::mouseClick(button, Qt::LeftButton);
  return seen;
}

// ---- counts of fields and buttons -------------------------------------------------------------

TEST(InputDialog, AllListsEmptyGiveOneFieldAndRefuseAnEmptyOk) {
  // Starts with a line in it so that the final check proves that cancelling empties the list, not
  // merely that nothing was added.
  LineList results = {"old"};
  RunDialog([&] { InputDialog("", {}, {}, {}, {}, results); },
            [](QDialog& dialog) {
              ASSERT_EQ(InputFields().size(), 1u);
              EXPECT_FALSE(Field(0)->IsMasked());
              // The empty prompt is one text line high.
              EXPECT_EQ(Prompt(dialog, 0)->text(), QString());
              EXPECT_EQ(Prompt(dialog, 0)->height(), Prompt(dialog, 0)->fontMetrics().height());

              const BoxSeen box = ClickWatchingForABox(OkButton(dialog));
              EXPECT_TRUE(box.shown);
              EXPECT_EQ(box.text, Utf8("Пожалуйста, введите требуемые данные!"));
              EXPECT_EQ(box.title, ApplicationTitleText());
              EXPECT_TRUE(dialog.isVisible());
              // The refused OK must not count as a confirmation, although the button was clicked.
              EXPECT_EQ(InputOutcome(), InputOutcomeKind::NotConfirmed);
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });
  EXPECT_TRUE(results.empty());
}

TEST(InputDialog, AfterTheMessageTheFieldsTakeMoreInput) {
  LineList results;
  RunDialog(
      [&] {
        InputDialog("", {"a", "b"}, {}, {}, {}, results);
      },
      [](QDialog& dialog) {
        ASSERT_TRUE(ClickWatchingForABox(OkButton(dialog)).shown);
        // One filled field is enough for OK. Field 0 stays empty and still gets its own line, so
        // the results keep the positions of the prompts.
        TypeText(Field(1), "x");
        EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
      });
  EXPECT_EQ(results, (LineList{"", "x"}));
}

TEST(InputDialog, ThreePromptsAndOneMaskGiveOneMaskedField) {
  LineList results;
  RunDialog(
      [&] {
        // Masks are matched to prompts by index, and a prompt without a mask of its own gets a
        // plain field.
        InputDialog("", {"a", "b", "c"}, {}, {kPlayerNameMask}, {}, results);
      },
      [](QDialog& dialog) {
        ASSERT_EQ(InputFields().size(), 3u);
        EXPECT_TRUE(Field(0)->IsMasked());
        EXPECT_FALSE(Field(1)->IsMasked());
        EXPECT_FALSE(Field(2)->IsMasked());
        EXPECT_EQ(Field(0)->text(), QString(18, QLatin1Char('_')));
        QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
      });
}

TEST(InputDialog, SurplusPasswordCharactersAddNoField) {
  LineList results;
  RunDialog(
      [&] {
        // The characters go to the fields by index: '*' hides field 0, '\0' leaves field 1
        // readable, and '#' has no prompt and is dropped.
        InputDialog("", {"a", "b"}, {}, {}, {'*', '\0', '#'}, results);
      },
      [](QDialog& dialog) {
        ASSERT_EQ(InputFields().size(), 2u);
        TypeText(Field(0), "ab");
        TypeText(Field(1), "cd");
        EXPECT_EQ(Field(0)->displayText(), QStringLiteral("**"));
        EXPECT_EQ(Field(1)->displayText(), QStringLiteral("cd"));
        QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
      });
  // The password character changes what is displayed, not what is returned.
  EXPECT_EQ(results, (LineList{"ab", "cd"}));
}

struct ButtonCase {
  int fields;
  int handlers;
  int captions;
  // The smaller of fields and handlers: 2 fields with 3 handlers give 2 buttons, and 3 fields with
  // 1 handler give 1. The number of captions has no influence.
  int buttons;
};

class ExtraButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ExtraButtons, OnePerHandlerBesideItsField) {
  const ButtonCase& c = GetParam();
  const LineList prompts(static_cast<std::size_t>(c.fields), "p");
  LineList captions;
  for (int k = 0; k < c.captions; ++k) captions.push_back("B" + std::to_string(k));
  std::vector<QPushButton*> clicked;
  // Every handler is a copy of the same lambda, so the sender pointer is what tells the buttons
  // apart. The vector clicked must outlive the dialog because the copies hold a reference to it.
  const std::vector<ButtonHandler> handlers(
      static_cast<std::size_t>(c.handlers),
      [&clicked](QPushButton* sender) { clicked.push_back(sender); });
  LineList results = {"old"};
  RunDialog([&] { InputDialog("", prompts, {}, {}, {}, captions, handlers, results); },
            [&](QDialog& dialog) {
              ASSERT_EQ(ExtraButtonCount(dialog), c.buttons);
              for (int k = 0; k < c.buttons; ++k) {
                QPushButton* button = ExtraButton(dialog, k);
                EXPECT_EQ(button->text(),
                          k < c.captions ? QStringLiteral("B%1").arg(k) : QString());
                // The button starts 4 pixels above its field and 8 pixels to the right of the
                // field's edge.
                EXPECT_EQ(button->y(), Field(k)->y() - 4) << k;
                EXPECT_EQ(button->x(), Field(k)->x() + Field(k)->width() + 8) << k;
                // A click reaches its handler with the button as sender and does nothing else.
                QTest::mouseClick(button, Qt::LeftButton);
                // Exactly one more entry per click: a handler called twice or not at all fails
                // here, before back() is read.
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
        // The third field starts with three blanks, so the trimming is checked on initial text as
        // well as on typed text.
        InputDialog("", {"a", "b", "c"}, {"", "", "   "}, {}, {}, results);
      },
      [](QDialog& dialog) {
        TypeText(Field(1), "  abc  ");
        EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
      });
  EXPECT_EQ(results, (LineList{"", "abc", ""}));

  // A field of blanks alone counts as filled.
  RunDialog([&] { InputDialog("", {"a"}, {}, {}, {}, results); },
            [](QDialog& dialog) {
              TypeText(Field(0), "   ");
              EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
            });
  // The emptiness check looks at the text before it is trimmed, so three blanks pass it and then
  // become an empty line.
  EXPECT_EQ(results, (LineList{""}));
}

// Both strings are UTF-8 here; name is converted to Windows-1251 before it is compared with the
// result.
struct NameCase {
  const char* typed;
  const char* name;
};

class NamePrompt : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamePrompt, GivesTheTrimmedName) {
  // A value the prompt cannot return in these cases, so that an expected empty name is known to
  // come from the call.
  std::string name = "unset";
  RunDialog([&] { name = AskPlayerName(); },
            [](QDialog& dialog) {
              EXPECT_EQ(dialog.windowTitle(), Utf8("Ввод имени"));
              EXPECT_EQ(Prompt(dialog, 0)->text(), Utf8("В поле ввода введите Ваше имя:"));
              TypeText(Field(0), GetParam().typed);
              // A masked field never reads back empty, so the message never comes.
              EXPECT_FALSE(ClickWatchingForABox(OkButton(dialog)).shown);
            });
  EXPECT_EQ(name, Win1251(GetParam().name));
}

// The mask has 18 positions, puts the first in upper case and the rest in lower case. An
// underscore reads back as a blank, so "a_b" gives "A b". The long name is cut after "длиннее",
// its 18th character, and each character that Windows-1251 lacks becomes one "?".
INSTANTIATE_TEST_SUITE_P(
    InputDialog, NamePrompt,
    ::testing::Values(NameCase{"", ""}, NameCase{"иВАНОВ", "Иванов"}, NameCase{"a_b", "A b"},
                      NameCase{"   ", ""},
                      NameCase{" аня ", "аня"},  // the blank took the upper-case place
                      NameCase{"ёлка-палка длиннее всех", "Ёлка-палка длиннее"},
                      NameCase{"日本", "??"}));

// The parameter is true for closing the window and false for clicking the cancel button; both must
// have the same effect.
class BackingOut : public ::testing::TestWithParam<bool> {};

TEST_P(BackingOut, ClearsResultsAndGivesNoName) {
  const bool closeBox = GetParam();
  const auto backOut = [closeBox](QDialog& dialog) {
    // Text is entered first, so the test shows that what was typed is discarded.
    TypeText(Field(0), "иван");
    if (closeBox) {
      dialog.close();  // what the title bar's close box does
    } else {
      QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
    }
  };
  LineList results = {"old", "lines"};
  RunDialog([&] { InputDialog("", {"a"}, {}, {}, {}, results); }, backOut);
  EXPECT_TRUE(results.empty());

  std::string name = "unset";
  RunDialog([&] { name = AskPlayerName(); }, backOut);
  // Accepting a blank name gives the same empty string, so a caller cannot tell the two apart by
  // the returned name alone.
  EXPECT_EQ(name, "");
}

INSTANTIATE_TEST_SUITE_P(InputDialog, BackingOut, ::testing::Values(false, true));

TEST(InputDialog, EscDoesNotCloseButEnterClicksOk) {
  int extraClicks = 0;
  LineList results;
  RunDialog(
      [&] {
        // The one handler only counts its calls, which later proves that Enter did not reach the
        // extra button.
        InputDialog("", {"a"}, {}, {kPlayerNameMask}, {}, {"extra"},
                    {[&extraClicks](QPushButton*) { ++extraClicks; }}, results);
      },
      [](QDialog& dialog) {
        EXPECT_TRUE(OkButton(dialog)->isDefault());
        TypeText(Field(0), "оля");
        // QDialog normally rejects itself on Esc, so staying visible shows that the input dialog
        // suppresses this.
        QTest::keyClick(Field(0), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        // Enter in a field clicks "OK", not the extra button that comes first after the field.
        QTest::keyClick(Field(0), Qt::Key_Return);
      });
  EXPECT_EQ(extraClicks, 0);
  // The name comes back with the mask's upper-case first letter and without the blanks of the 15
  // unfilled positions.
  EXPECT_EQ(results, (LineList{Win1251("Оля")}));
}

TEST(InputDialog, ACallWhileADialogShowsIsRefused) {
  LineList outer;
  RunDialog([&] { InputDialog("", {"a"}, {}, {}, {}, outer); },
            [](QDialog& dialog) {
              // Should a second dialog come up after all, close it so that the test fails
              // instead of waiting for a player.
              bool nestedShown = false;
              QTimer watchdog;
              watchdog.setSingleShot(true);
              // Only an event loop can fire this, so a nested dialog that blocks its caller is
              // closed from within its own loop.
              QObject::connect(&watchdog, &QTimer::timeout, [&] {
                auto* nested = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                // The outer dialog is modal too and may be the active one, so it must be told
                // apart from a nested dialog.
                nestedShown = nested != nullptr && nested != &dialog;
                if (nestedShown) nested->reject();
              });
              watchdog.start(0);
              LineList inner = {"keep", "these"};
              InputDialog("", {"x"}, {}, {}, {}, inner);
              // A refused call leaves the list as it was, unlike a cancelled one, which empties
              // it.
              EXPECT_EQ(inner, (LineList{"keep", "these"}));
              EXPECT_EQ(AskPlayerName(), "");
              // The refusal gives an empty string and not the initial text "start".
              EXPECT_EQ(InputValue("", "x", "start", "", '\0'), "");
              EXPECT_FALSE(nestedShown);
              EXPECT_EQ(InputForm(), &dialog);
              // The dialog that was up is untouched and still works.
              TypeText(Field(0), "z");
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(outer, (LineList{"z"}));
}

TEST(InputDialog, SingleValueEntryPoints) {
  std::string value;
  // The blanks around the initial text are still there in the field and go away only when OK is
  // clicked.
  RunDialog([&] { value = InputValue(Win1251("Число"), "", Win1251("  пять  "), "", '\0'); },
            [](QDialog& dialog) {
              EXPECT_EQ(dialog.windowTitle(), Utf8("Число"));
              EXPECT_EQ(Field(0)->text(), Utf8("  пять  "));
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(value, Win1251("пять"));

  // The initial text is laid into the mask's positions.
  RunDialog([&] { value = InputValue("", "", Win1251("пЁТР"), kPlayerNameMask, '\0'); },
            [](QDialog& dialog) {
              // Four letters leave 14 of the 18 positions as placeholders, and the mask's case
              // rule applies to initial text as it does to typing.
              EXPECT_EQ(Field(0)->text(), Utf8("Пётр") + QString(14, QLatin1Char('_')));
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(value, Win1251("Пётр"));

  RunDialog([&] { value = InputValue("", "", "", '*'); },
            [](QDialog& dialog) {
              TypeText(Field(0), "секрет");
              // Six typed letters show as six asterisks, while the returned value below is the
              // plain text.
              EXPECT_EQ(Field(0)->displayText(), QStringLiteral("******"));
              QTest::mouseClick(OkButton(dialog), Qt::LeftButton);
            });
  EXPECT_EQ(value, Win1251("секрет"));
}

// ---- the window -----------------------------------------------------------------------------

TEST(InputDialog, WindowCaptionFrameAndFocus) {
  LineList results;
  RunDialog(
      [&] {
        InputDialog("", {"a", "b"}, {}, {}, {}, {"x"}, {[](QPushButton*) {}}, results);
      },
      [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ApplicationTitleText());
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(OkButton(dialog)->text(), QStringLiteral("OK"));
        EXPECT_EQ(CancelButton(dialog)->text(), Utf8("Отмена"));

        // Field 0 has the focus; Tab walks the fields, the extra button, OK, Отмена.
        EXPECT_EQ(dialog.focusWidget(), Field(0));
        // The dialog's own focusWidget() answers even for an inactive window, but
        // QApplication::focusWidget() needs an active one, so the Tab walk has to wait for
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EQ(QApplication::focusWidget(), Field(0));
        // Ends with field 0 again, which checks that the Tab order is a closed ring.
        const std::vector<QWidget*> order = {Field(1), ExtraButton(dialog, 0), OkButton(dialog),
                                             CancelButton(dialog), Field(0)};
        for (QWidget* expected : order) {
          // The key goes to whichever widget has the focus now, so each step builds on the one
          // before it.
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
        }
        QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
      });
}

// The layout rules, checked against the heights the font really gives.
struct LayoutCase {
  // Becomes part of the test's name, so it may hold only characters that GoogleTest accepts there,
  // such as letters and digits.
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
  RunDialog(
      [&] { InputDialog("", c.prompts, {}, {}, {}, {}, handlers, results); },
      [&](QDialog& dialog) {
        const int n = static_cast<int>(InputFields().size());
        ASSERT_EQ(n, static_cast<int>(c.prompts.size()));
        // All fields share one width: that of the widest prompt, but at least 200 pixels.
        int w0 = 200;
        for (int i = 0; i < n; ++i) w0 = std::max(w0, Prompt(dialog, i)->width());

        // Top edge of the current prompt, starting at the 8 pixel margin. With a prompt 16 high
        // and a field 24 high, the field sits at 8 + 16 + 8 = 32 and the next prompt at 8 + 16 +
        // 24 + 16 = 64.
        int top = 8;
        for (int i = 0; i < n; ++i) {
          const QLabel* prompt = Prompt(dialog, i);
          const MaskedLineEdit* field = Field(i);
          EXPECT_EQ(prompt->pos(), QPoint(8, top)) << "prompt " << i;
          // Holds for prompts that can be broken at blanks; a single overlong word may exceed it,
          // so such a prompt does not belong in these cases.
          EXPECT_LE(prompt->width(), 700) << "prompt " << i;
          EXPECT_EQ(field->geometry(),
                    QRect(8, top + prompt->height() + 8, w0, field->sizeHint().height()))
              << "field " << i;
          top += prompt->height() + field->height() + 16;
        }
        for (int k = 0; k < ExtraButtonCount(dialog); ++k) {
          // The left edge is the 8 pixel margin, the field width and an 8 pixel gap.
          EXPECT_EQ(ExtraButton(dialog, k)->geometry(), QRect(w0 + 16, Field(k)->y() - 4, 75, 25))
              << "button " << k;
        }
        // An extra button adds its 75 pixels and another 8 pixel gap, so w0 + 16 + 75 + 8 = w0 +
        // 99. With w0 = 200 the width is 299 with buttons and 216 without.
        const int clientWidth = c.handlers > 0 ? w0 + 99 : w0 + 16;
        EXPECT_EQ(dialog.width(), clientWidth);
        // The two buttons and the gap take 75 + 8 + 75 = 158 pixels, half of which is 79. At a
        // width of 216 OK starts at 108 - 79 = 29 and the cancel button at 108 + 4 = 112, which is
        // 8 pixels past the end of OK.
        EXPECT_EQ(OkButton(dialog)->geometry(), QRect(clientWidth / 2 - 79, top, 75, 25));
        EXPECT_EQ(CancelButton(dialog)->geometry(), QRect(clientWidth / 2 + 4, top, 75, 25));
        // After the loop, top already includes the gap below the last field, so only the button
        // height and the bottom margin are added.
        EXPECT_EQ(dialog.height(), top + 25 + 8);
        QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
      });
}

// Gives 360 characters with a blank after every word, so the text offers many places to wrap.
std::string LongPrompt() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += Win1251("слово ");
  return text;
}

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
  RunDialog([&] { InputDialog("", {LongPrompt()}, {}, {}, {}, results); },
            [](QDialog& dialog) {
              const QLabel* prompt = Prompt(dialog, 0);
              EXPECT_GE(prompt->height(), 2 * prompt->fontMetrics().height());
              EXPECT_GT(prompt->width(), 200);
              // 700 pixels for the prompt plus an 8 pixel margin on each side.
              EXPECT_LE(dialog.width(), 716);
              EXPECT_EQ(dialog.width(), prompt->width() + 16);
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });

  // A single word wider than 700 pixels is not broken and widens the dialog.
  const std::string word(400, 'W');
  RunDialog([&] { InputDialog("", {word}, {}, {}, {}, results); },
            [](QDialog& dialog) {
              const QLabel* prompt = Prompt(dialog, 0);
              EXPECT_GT(prompt->width(), 700);
              // Still one line high: the 700 pixel limit decides where lines break and does not
              // cut a word.
              EXPECT_EQ(prompt->height(), prompt->fontMetrics().height());
              EXPECT_EQ(dialog.width(), prompt->width() + 16);
              QTest::mouseClick(CancelButton(dialog), Qt::LeftButton);
            });
}

}  // namespace
