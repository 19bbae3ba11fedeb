// Reads and dismisses the message boxes that come up while a test runs: the boxes are modal and
// would otherwise wait for a player.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <vector>

struct SeenMessageBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  int buttons = 0;
  bool hasParent = false;
};

// While it lives, every box that is up is read and closed with its OK button within a few
// milliseconds.
class MessageBoxWatch {
 public:
  MessageBoxWatch() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      seen.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(),
                      static_cast<int>(box->buttons().size()), box->parentWidget() != nullptr});
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
    });
    timer_.start();
  }

  std::vector<SeenMessageBox> seen;

 private:
  QTimer timer_;
};
