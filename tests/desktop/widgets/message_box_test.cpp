#include "desktop/widgets/message_box.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct SeenBox {
  bool found = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::Critical;
  Qt::TextFormat format = Qt::AutoText;
  int buttons = 0;
  bool hasParent = true;
};

// Reads the box that ShowMessageBox put up, then dismisses it.
SeenBox ShowAndRead(const std::string& caption, const std::string& text) {
  SeenBox seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.found = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    seen.buttons = static_cast<int>(box->buttons().size());
    seen.hasParent = box->parentWidget() != nullptr;
    box->button(QMessageBox::Ok)->click();
  });
  ShowMessageBox(caption, text);
  return seen;
}

TEST(ShowMessageBox, EmptyCaptionGivesTheApplicationTitle) {
  const SeenBox seen = ShowAndRead("", Win1251("Пожалуйста, введите требуемые данные!"));
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, ApplicationTitleText());
  EXPECT_EQ(seen.text, QString::fromUtf8("Пожалуйста, введите требуемые данные!"));
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_FALSE(seen.hasParent);
}

TEST(ShowMessageBox, KeepsAGivenCaption) {
  const SeenBox seen = ShowAndRead(Win1251("Ввод имени"), "x");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, QString::fromUtf8("Ввод имени"));
}

// A text that looks like markup is shown as it is: a box may hold a name or an answer.
TEST(ShowMessageBox, ShowsMarkupAsPlainText) {
  const SeenBox seen = ShowAndRead("", "<u>abc</u><br>zz <img src=\"/etc/hostname\">");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.text, QStringLiteral("<u>abc</u><br>zz <img src=\"/etc/hostname\">"));
}

// The error box that handlers show for a conversion error: the message with its full stop, the
// title, the error icon, one OK button, plain text.
TEST(ShowErrorBox, ShowsTheMessageWithAFullStopUnderTheTitle) {
  SeenBox seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = {true,          box->windowTitle(), box->text(), box->icon(),
            box->textFormat(), static_cast<int>(box->buttons().size()),
            box->parentWidget() != nullptr};
    box->button(QMessageBox::Ok)->click();
  });
  ShowErrorBox("'-' is not a valid integer value");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, ApplicationTitleText());
  EXPECT_EQ(seen.text, QStringLiteral("'-' is not a valid integer value."));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.buttons, 1);
}

}  // namespace
