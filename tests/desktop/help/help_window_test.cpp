/*
 * Checks the help text as a plain string first, then the window that shows it. The string tests
 * cut the text at its CR characters and compare it line by line with the expected Windows-1251
 * lines. The window tests build a fresh window each, find its controls by object name and read the
 * rules back through the text document, one block per line of text. The closing tests hide and
 * reopen one and the same window, since its text and scroll position must outlive a close.
 */
#include "desktop/help/help_window.h"
#include "desktop/help/help_text.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"
#include "tests/support/controls.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The next widget that Tab moves to, skipping labels, scroll bars and other parts.
const QWidget* NextTabStop(const QWidget* widget) {
  // The focus chain is a ring, so the walk ends at the starting widget when nothing else takes
  // Tab; the caller then gets `widget` itself back, not null.
  const QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

std::vector<std::string> SplitAtCr(const std::string& text) {
  // Starting with one empty line keeps the count exact: a text without CR gives one line, and
  // "a\r" gives "a" and "", so a stray CR at the end of the help text shows up as an extra line.
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\r') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

TEST(HelpText, SeventeenLinesWithArgumentsTakenLiterally) {
  // Format directives and quotes in every argument must come out as they went in.
  const HelpContacts contacts{Win1251("100% «права» %s"), "a%d@example.org", "b%%@example.com",
                              "http://example.org/?q=%1"};
  // A second pass through a formatter would show here: "b%%@example.com" would come out with a
  // single percent sign, and "%s" or "%d" would be taken for a directive.
  const std::string text =
      HelpText(Win1251("Счет%sовик 50%"), Win1251("Про\"верить\" %d"), contacts);
  // CR alone separates the lines; an LF would stay hidden inside a line after the split, so it is
  // ruled out first.
  EXPECT_EQ(text.find('\n'), std::string::npos);

  const std::vector<std::string> expected = {
      Win1251("Игра \"Счет%sовик 50%\""),
      "",
      Win1251("Цель игры:"),
      Win1251("Сосчитать количество кубиков."),
      "",
      Win1251("Правила игры:"),
      Win1251("На игровом поле будут появляться кубики. Их нужно сосчитать. После подсчета Вам "
              "нужно записать число появившихся кубиков в поле ввода, и нажать на кнопку "
              "\"Про\"верить\" %d\". Выигрыш будет в том случае, если Вы точно сосчитаете "
              "количество кубиков. Ошибка хотя бы на 1 будет составлять Вам проигрыш."),
      Win1251("Желаю удачи! Надеюсь в ходе игры калькулятор Вам не нужен!!! :)"),
      "",
      Win1251("Авторские права:"),
      Win1251("100% «права» %s"),
      "E-mail: a%d@example.org, b%%@example.com",
      Win1251("Сайт: http://example.org/?q=%1"),
      "",
      Win1251("Свойства этой программы:"),
      Win1251("Дата создания: 02.05.2013"),
      Win1251("Дата изменения: 02.05.2013"),
  };
  const std::vector<std::string> lines = SplitAtCr(text);
  // Fatal, because the loop below indexes `lines` by the size of `expected`.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
}

// The help window's controls, found by their names as a tester's tool finds them.
struct HelpWindowControls {
  explicit HelpWindowControls(const QObject& window)
      : pictureLabel(FindControl<QLabel>(window, "pictureLabel")),
        rulesText(FindControl<QPlainTextEdit>(window, "rulesText")),
        closeButton(FindControl<QPushButton>(window, "closeButton")) {}

  QLabel* pictureLabel;
  QPlainTextEdit* rulesText;
  QPushButton* closeButton;
};

QString RulesLine(const HelpWindow& window, int index) {
  return FindControl<QPlainTextEdit>(window, "rulesText")
      ->document()
      ->findBlockByNumber(index)
      .text();
}

TEST(HelpWindow, IsBuiltOnceFromTitleAndCheckButtonCaption) {
  HelpWindow window(QStringLiteral("Проверить ответ"));
  const HelpWindowControls ui(window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Справка по программе \"Счетовик\""));
  EXPECT_EQ(window.size(), QSize(500, 399));
  // 17 blocks mean that each CR of the help text has become a paragraph break in the edit.
  ASSERT_EQ(ui.rulesText->document()->blockCount(), 17);
  EXPECT_EQ(RulesLine(window, 0), QStringLiteral("Игра \"") + ApplicationTitleText() + "\"");
  EXPECT_TRUE(RulesLine(window, 6).contains(QStringLiteral("на кнопку \"Проверить ответ\".")));
  EXPECT_EQ(RulesLine(window, 16), QStringLiteral("Дата изменения: 02.05.2013"));
}

// The caption passes through the text builder and the edit here, so this covers the whole way to
// the screen, with the quotes and the full stop around it.
TEST(HelpWindow, APercentInTheCaptionShowsUnchanged) {
  HelpWindow window(QStringLiteral("100% %s"));
  EXPECT_TRUE(RulesLine(window, 6).contains(QStringLiteral("на кнопку \"100% %s\".")));
}

TEST(HelpWindow, ControlsAsDesigned) {
  HelpWindow window(QStringLiteral("Проверить ответ"));
  const HelpWindowControls ui(window);
  EXPECT_EQ(ui.rulesText->geometry(), QRect(96, 0, 404, 399));
  EXPECT_TRUE(ui.rulesText->isReadOnly());
  EXPECT_EQ(ui.rulesText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(ui.rulesText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(ui.rulesText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(ui.rulesText->font().bold());
  EXPECT_EQ(ui.rulesText->font().pixelSize(), 16);
  EXPECT_EQ(window.font().pixelSize(), 11);
  EXPECT_EQ(ui.pictureLabel->geometry(), QRect(8, 8, 80, 100));
  EXPECT_EQ(ui.pictureLabel->pixmap().size(), QSize(80, 100));
  EXPECT_EQ(ui.closeButton->geometry(), QRect(8, 368, 81, 25));
  EXPECT_EQ(ui.closeButton->text(), QStringLiteral("Понятно!"));
  EXPECT_EQ(ui.closeButton->toolTip(), QStringLiteral("То же самое, что и кнопка \"OK\""));
  EXPECT_FALSE(ui.closeButton->isDefault());
  // Follows the focus chain only; no Tab key is sent to the edit.
  EXPECT_EQ(NextTabStop(ui.rulesText), ui.closeButton);
}

TEST(HelpWindow, TypingIntoTheRulesChangesNothing) {
  HelpWindow window(QStringLiteral("Проверить ответ"));
  const HelpWindowControls ui(window);
  window.show();
  // The keys cannot cancel each other out: with the caret at the start, an editable text would
  // gain "abc", lose its own first letter to Delete and the "c" to Backspace, and so begin with
  // "ab".
  const QString before = ui.rulesText->toPlainText();
  QTest::keyClicks(ui.rulesText, QStringLiteral("abc"));
  QTest::keyClick(ui.rulesText, Qt::Key_Delete);
  QTest::keyClick(ui.rulesText, Qt::Key_Backspace);
  EXPECT_EQ(ui.rulesText->toPlainText(), before);
}

// Closing by the button or by the close box only hides the window: the same instance, with
// its scroll position, serves the next opening.
class HelpWindowClosing : public ::testing::TestWithParam<bool> {};

TEST_P(HelpWindowClosing, HidesAndKeepsTheScrollPosition) {
  const bool byButton = GetParam();
  HelpWindow window(QStringLiteral("Проверить ответ"));
  const HelpWindowControls ui(window);
  window.show();
  QScrollBar* bar = ui.rulesText->verticalScrollBar();
  // Half of the maximum must differ from 0, the position of a newly filled edit: a maximum of 3
  // gives position 1, which a reset to the top would lose.
  ASSERT_GT(bar->maximum(), 2) << "the text should not fit without scrolling";
  bar->setValue(bar->maximum() / 2);
  const int position = bar->value();

  if (byButton) {
    ui.closeButton->click();
  } else {
    window.close();
  }
  EXPECT_FALSE(window.isVisible());
  // The count shows that closing neither empties the text nor adds it a second time.
  EXPECT_EQ(ui.rulesText->document()->blockCount(), 17);

  window.show();
  EXPECT_EQ(bar->value(), position);
}

INSTANTIATE_TEST_SUITE_P(ButtonOrCloseBox, HelpWindowClosing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Button" : "CloseBox"; });

TEST(HelpWindow, EscapeAndEnterInTheRulesDoNotClose) {
  HelpWindow window(QStringLiteral("Проверить ответ"));
  const HelpWindowControls ui(window);
  window.show();
  // Both keys go to the edit, but a key event it leaves unaccepted passes on to its parent, so the
  // window must not close on them either.
  QTest::keyClick(ui.rulesText, Qt::Key_Escape);
  QTest::keyClick(ui.rulesText, Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
