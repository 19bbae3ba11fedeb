/*
 * Checks the edit field by itself, without a dialog: keys, paste and the context menu reach it as
 * Qt events, and the outcome is read both as Unicode text and through ReadBack as Windows-1251.
 * The fixture sets the player name mask, whose eighteen positions show underscores while empty and
 * read back as blanks. The plain-field tests show the contrast, where text stays as typed and
 * loses only what Windows-1251 lacks, and that on reading back.
 */
#include "desktop/widgets/masked_line_edit.h"

#include "core/base/win1251.h"
#include "desktop/widgets/input_dialog.h"
#include "tests/support/typing_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Placeholders(int count) { return QString(count, QLatin1Char('_')); }

class NameField : public ::testing::Test {
 protected:
  NameField() { field_.setEditMask(kPlayerNameMask); }
  MaskedLineEdit field_;
};

TEST_F(NameField, ShowsPlaceholdersAndReadsBackEighteenBlanks) {
  EXPECT_TRUE(field_.isMasked());
  EXPECT_EQ(field_.text(), Placeholders(18));
  EXPECT_EQ(field_.ReadBack(), std::string(18, ' '));
}

struct TypedName {
  const char* typed;
  const char* shown;     // UTF-8, without the trailing placeholders
  const char* readBack;  // UTF-8, without the trailing blanks
};

class TypingAName : public NameField, public ::testing::WithParamInterface<TypedName> {};

TEST_P(TypingAName, ConvertsCaseAndKeepsEighteenCharacters) {
  TypeText(&field_, GetParam().typed);
  const QString shown = Utf8(GetParam().shown);
  EXPECT_EQ(field_.text(), shown + Placeholders(18 - static_cast<int>(shown.size())));
  // Converted before its size is taken: "Иванов" is 12 bytes in UTF-8 but 6 in Windows-1251, and
  // the padding must be 18 - 6 = 12 blanks.
  const std::string readBack = Win1251(GetParam().readBack);
  EXPECT_EQ(field_.ReadBack(), readBack + std::string(18 - readBack.size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(
    MaskedLineEdit, TypingAName,
    ::testing::Values(TypedName{"иВАНОВ", "Иванов", "Иванов"}, TypedName{"a_b", "A_b", "A b"},
                      TypedName{"ёЛКА", "Ёлка", "Ёлка"},
                      // A nineteenth character is not taken.
                      TypedName{"абвгдеёжзийклмнопрс", "Абвгдеёжзийклмнопр", "Абвгдеёжзийклмнопр"},
                      // What the page lacks is kept as "?" in its place.
                      TypedName{"Ωмега日", "?мега?", "?мега?"}));

TEST_F(NameField, EditingKeysWorkThroughTheMask) {
  TypeText(&field_, "иванов");
  QTest::keyClick(&field_, Qt::Key_Backspace);
  EXPECT_EQ(field_.text(), Utf8("Ивано") + Placeholders(13));
  EXPECT_EQ(field_.cursorPosition(), 5);

  QTest::keyClick(&field_, Qt::Key_Home);
  QTest::keyClick(&field_, Qt::Key_Delete);
  // The remaining letters close up and the case rule is applied afresh, so the "в" that moves to
  // the front becomes "В".
  EXPECT_EQ(field_.text(), Utf8("Вано") + Placeholders(14));
  EXPECT_EQ(field_.cursorPosition(), 0);

  QTest::keyClick(&field_, Qt::Key_Right);
  TypeText(&field_, "И");  // overwrites, in lower case
  EXPECT_EQ(field_.text(), Utf8("Вино") + Placeholders(14));

  // The cursor stands at 2 after the overwritten letter, so this selects from there to the end and
  // the deletion leaves "Ви".
  QTest::keyClick(&field_, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(&field_, Qt::Key_Delete);
  EXPECT_EQ(field_.text(), Utf8("Ви") + Placeholders(16));

  // Undo has no history to bring back a text behind the mask's back.
  QTest::keyClick(&field_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field_.text(), Utf8("Ви") + Placeholders(16));
}

TEST_F(NameField, PasteLaysPrintableCharactersIntoPositions) {
  QApplication::clipboard()->setText(Utf8("пётр\r\nпервый великий"));
  QTest::keyClick(&field_, Qt::Key_V, Qt::ControlModifier);
  // The line break takes no position: 4 letters and the 14 characters after it fill the mask's 18
  // exactly.
  EXPECT_EQ(field_.text(), Utf8("Пётрпервый великий"));

  field_.selectAll();
  QApplication::clipboard()->setText(Utf8("ОЛЯ"));
  QTest::keyClick(&field_, Qt::Key_V, Qt::ControlModifier);
  // A paste over a selection replaces it, so nothing of the longer text is left behind the three
  // letters.
  EXPECT_EQ(field_.text(), Utf8("Оля") + Placeholders(15));
}

TEST_F(NameField, ContextMenuPasteGoesThroughTheMask) {
  QApplication::clipboard()->setText(Utf8("оЛЕГ"));
  bool pasted = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&pasted] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      if (action->text() == Utf8("Вставить")) {
        action->trigger();
        pasted = true;
      }
    }
    menu->close();
  });
  // Started before the event is sent, because the open menu blocks sendEvent(); the slot picks the
  // entry by its caption and closes the menu to let the call return.
  timer.start(0);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field_.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&field_, &event);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(field_.text(), Utf8("Олег") + Placeholders(14));
}

TEST_F(NameField, InitialTextIsLaidIntoThePositions) {
  // setEditText takes Windows-1251, while text() gives Unicode.
  field_.setEditText(Win1251("пЕТР"));
  EXPECT_EQ(field_.text(), Utf8("Петр") + Placeholders(14));
  EXPECT_EQ(field_.ReadBack(), Win1251("Петр") + std::string(14, ' '));
}

TEST(PlainField, IsAnOrdinaryLineEdit) {
  MaskedLineEdit field;
  field.setEditMask("");
  EXPECT_FALSE(field.isMasked());
  EXPECT_EQ(field.ReadBack(), "");
  TypeText(&field, "  иВАН日  ");
  EXPECT_EQ(field.text(), Utf8("  иВАН日  "));
  // The field itself keeps the foreign character; it turns into "?" only in the converted copy.
  EXPECT_EQ(field.ReadBack(), Win1251("  иВАН?  "));
}

TEST(PlainField, PasswordCharacterHidesTheText) {
  MaskedLineEdit field;
  field.setPasswordChar('#');
  TypeText(&field, "тайна");
  // Five letters show as five password characters, and reading back is not affected.
  EXPECT_EQ(field.displayText(), QStringLiteral("#####"));
  EXPECT_EQ(field.ReadBack(), Win1251("тайна"));
}

}  // namespace
