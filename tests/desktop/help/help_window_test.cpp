#include "desktop/help/help_window.h"
#include "desktop/help/help_text.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"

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
  const QWidget* next = widget->nextInFocusChain();
  while (next != widget && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

std::vector<std::string> SplitAtCr(const std::string& text) {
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
  const std::string text =
      HelpText(Win1251("Счет%sовик 50%"), Win1251("Про\"верить\" %d"), contacts);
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
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
}

QString MemoLine(const TForm4& form, int index) {
  return form.Memo1->document()->findBlockByNumber(index).text();
}

TEST(HelpWindow, IsBuiltOnceFromTitleAndCheckButtonCaption) {
  TForm4 form(QStringLiteral("Проверить ответ"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Справка по программе \"Счетовик\""));
  EXPECT_EQ(form.size(), QSize(500, 399));
  ASSERT_EQ(form.Memo1->document()->blockCount(), 17);
  EXPECT_EQ(MemoLine(form, 0), QStringLiteral("Игра \"") + ApplicationTitleText() + "\"");
  EXPECT_TRUE(MemoLine(form, 6).contains(QStringLiteral("на кнопку \"Проверить ответ\".")));
  EXPECT_EQ(MemoLine(form, 16), QStringLiteral("Дата изменения: 02.05.2013"));
}

TEST(HelpWindow, APercentInTheCaptionShowsUnchanged) {
  TForm4 form(QStringLiteral("100% %s"));
  EXPECT_TRUE(MemoLine(form, 6).contains(QStringLiteral("на кнопку \"100% %s\".")));
}

TEST(HelpWindow, ControlsAsDesigned) {
  TForm4 form(QStringLiteral("Проверить ответ"));
  EXPECT_EQ(form.Memo1->geometry(), QRect(96, 0, 404, 399));
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(form.Memo1->font().bold());
  EXPECT_EQ(form.Memo1->font().pixelSize(), 16);
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.Image1->geometry(), QRect(8, 8, 80, 100));
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(80, 100));
  EXPECT_EQ(form.Button1->geometry(), QRect(8, 368, 81, 25));
  EXPECT_EQ(form.Button1->text(), QStringLiteral("Понятно!"));
  EXPECT_EQ(form.Button1->toolTip(), QStringLiteral("То же самое, что и кнопка \"OK\""));
  EXPECT_FALSE(form.Button1->isDefault());
  EXPECT_EQ(NextTabStop(form.Memo1), form.Button1);
}

TEST(HelpWindow, TypingIntoTheMemoChangesNothing) {
  TForm4 form(QStringLiteral("Проверить ответ"));
  form.show();
  const QString before = form.Memo1->toPlainText();
  QTest::keyClicks(form.Memo1, QStringLiteral("abc"));
  QTest::keyClick(form.Memo1, Qt::Key_Delete);
  QTest::keyClick(form.Memo1, Qt::Key_Backspace);
  EXPECT_EQ(form.Memo1->toPlainText(), before);
}

// Closing by the button or by the close box only hides the window: the same instance, with
// its scroll position, serves the next opening.
class HelpWindowClosing : public ::testing::TestWithParam<bool> {};

TEST_P(HelpWindowClosing, HidesAndKeepsTheScrollPosition) {
  const bool byButton = GetParam();
  TForm4 form(QStringLiteral("Проверить ответ"));
  form.show();
  QScrollBar* bar = form.Memo1->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 2) << "the text should not fit without scrolling";
  bar->setValue(bar->maximum() / 2);
  const int position = bar->value();

  if (byButton) {
    form.Button1->click();
  } else {
    form.close();
  }
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.Memo1->document()->blockCount(), 17);

  form.show();
  EXPECT_EQ(bar->value(), position);
}

INSTANTIATE_TEST_SUITE_P(ButtonOrCloseBox, HelpWindowClosing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Button" : "CloseBox"; });

TEST(HelpWindow, EscapeAndEnterInTheMemoDoNotClose) {
  TForm4 form(QStringLiteral("Проверить ответ"));
  form.show();
  QTest::keyClick(form.Memo1, Qt::Key_Escape);
  QTest::keyClick(form.Memo1, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
}

}  // namespace
