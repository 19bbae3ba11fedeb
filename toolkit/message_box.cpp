#include "toolkit/message_box.h"

#include "toolkit/application_title.h"
#include "toolkit/win1251.h"

#include <QMessageBox>

void ShowMessageBox(const std::string& boxCaption, const std::string& boxText) {
  // No parent: the box is owned by no window of ours, so none of them is disabled meanwhile.
  QMessageBox box(QMessageBox::NoIcon,
                  boxCaption.empty() ? ApplicationTitleText() : FromWin1251(boxCaption),
                  FromWin1251(boxText), QMessageBox::Ok);
  box.exec();
}
