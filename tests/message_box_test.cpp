/*
 * Checks the title, text, icon and buttons of the box that ShowMessageBox opens. The call blocks
 * until the box is closed, so a timer queued beforehand reads and closes it from inside the box's
 * own event loop.
 */
#include "toolkit/message_box.h"

#include "toolkit/application_title.h"
#include "toolkit/win1251.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The defaults differ from what the first test expects, so a field that was not read cannot pass
// for a right one.
struct SeenBox {
  bool found = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::Critical;
  int buttons = 0;
  bool hasParent = true;
};

// Reads the box that ShowMessageBox put up, then dismisses it.
SeenBox ShowAndRead(const std::string& caption, const std::string& text) {
  SeenBox seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // found stays false here, which the tests assert before they look at the other fields.
    if (box == nullptr) return;
    seen.found = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = static_cast<int>(box->buttons().size());
    seen.hasParent = box->parentWidget() != nullptr;
    // Clicking OK ends the modal loop and lets ShowMessageBox return.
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

}  // namespace
