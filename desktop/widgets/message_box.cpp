#include "desktop/widgets/message_box.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"

#include <QMessageBox>

namespace {

void ShowBox(QMessageBox::Icon icon, const std::string& boxCaption, const std::string& boxText) {
  // No parent, so Qt shows the box application-modal: every other window of ours waits until
  // it is dismissed. That is what its callers need: the name prompt shows its box from inside
  // its own modal loop, where a box that blocked nothing could not even be clicked.
  QMessageBox box(icon, boxCaption.empty() ? ApplicationTitleText() : FromWin1251(boxCaption),
                  QString(), QMessageBox::Ok);
  // A box shows what it is given as typed; Qt would otherwise guess markup in "<u>" or "<img>".
  box.setTextFormat(Qt::PlainText);
  box.setText(FromWin1251(boxText));
  box.exec();
}

}  // namespace

void ShowMessageBox(const std::string& boxCaption, const std::string& boxText) {
  ShowBox(QMessageBox::NoIcon, boxCaption, boxText);
}

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') {
    text.push_back('.');
  }
  return text;
}

void ShowErrorBox(const std::string& message, const std::string& boxCaption) {
  ShowBox(QMessageBox::Critical, boxCaption, ErrorBoxText(message));
}
