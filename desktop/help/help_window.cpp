#include "desktop/help/help_window.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"
#include "desktop/help/help_text.h"
#include "desktop/widgets/form_font.h"
#include "desktop/widgets/interface_text.h"
#include "desktop/widgets/window_conventions.h"
#include "resources/pictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

HelpWindow::HelpWindow(const QString& checkButtonCaption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setFixedSize(500, 399);
  KeepCentredOnScreen(*this);
  setFont(FormFont(11));

  pictureLabel_ = new QLabel(this);
  pictureLabel_->setObjectName(QStringLiteral("pictureLabel"));
  pictureLabel_->setGeometry(8, 8, 80, 100);
  const QPixmap picture(kHelpPicture);
  if (!picture.isNull()) {
    pictureLabel_->setPixmap(picture);
    pictureLabel_->resize(picture.size());  // the image sizes itself to its picture
  }

  // Along the whole right side.
  rulesText_ = new QPlainTextEdit(this);
  rulesText_->setObjectName(QStringLiteral("rulesText"));
  rulesText_->setGeometry(96, 0, 404, 399);
  rulesText_->setReadOnly(true);
  // Read-only, yet the text can still be selected and the caret moved from the keyboard.
  rulesText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  rulesText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  rulesText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  rulesText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rulesText_->setFont(FormFont(16, true));

  closeButton_ = new QPushButton(UiText(u8"Понятно!"), this);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setGeometry(8, 368, 81, 25);
  closeButton_->setToolTip(UiText(u8"То же самое, что и кнопка \"OK\""));
  // Neither the default button nor the cancel one: Enter and Esc elsewhere do not close.
  closeButton_->setAutoDefault(false);
  connect(closeButton_, &QPushButton::clicked, this, &HelpWindow::Dismiss);
  IgnoreEscape(*this);

  setTabOrder(rulesText_, closeButton_);
  FillTitleAndRules(checkButtonCaption);
}

void HelpWindow::FillTitleAndRules(const QString& checkButtonCaption) {
  const std::string& title = ApplicationTitle();
  setWindowTitle(FromWin1251(HelpCaption(title)));
  // The text has no label of its own: a screen reader names it by the window's caption.
  rulesText_->setAccessibleName(windowTitle());
  rulesText_->setPlainText(FromWin1251Lines(HelpText(title, ToWin1251(checkButtonCaption))));
}

void HelpWindow::Dismiss() { close(); }

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused push button takes Enter, as it does everywhere else on the desktop.
      if (focusWidget() == closeButton_) closeButton_->click();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}
