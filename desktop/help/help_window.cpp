#include "desktop/help/help_window.h"

#include "core/base/application_title.h"
#include "core/base/win1251.h"
#include "desktop/help/help_text.h"
#include "desktop/widgets/form_font.h"
#include "desktop/widgets/window_conventions.h"
#include "resources/pictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

TForm4::TForm4(const QString& checkButtonCaption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setFixedSize(500, 399);
  setFont(FormFont(11));

  Image1 = new QLabel(this);
  Image1->setGeometry(8, 8, 80, 100);
  const QPixmap picture(kHelpPicture);
  if (!picture.isNull()) {
    Image1->setPixmap(picture);
    Image1->resize(picture.size());  // the image sizes itself to its picture
  }

  // Along the whole right side.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(96, 0, 404, 399);
  Memo1->setReadOnly(true);
  // Read-only, yet the text can still be selected and the caret moved from the keyboard.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setFont(FormFont(16, true));

  Button1 = new QPushButton(QStringLiteral("Понятно!"), this);
  Button1->setGeometry(8, 368, 81, 25);
  Button1->setToolTip(QStringLiteral("То же самое, что и кнопка \"OK\""));
  // Neither the default button nor the cancel one: Enter and Esc elsewhere do not close.
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
  IgnoreEscape(*this);

  setTabOrder(Memo1, Button1);
  FormCreate(checkButtonCaption);
}

void TForm4::FormCreate(const QString& checkButtonCaption) {
  const std::string& title = ApplicationTitle();
  setWindowTitle(FromWin1251(HelpCaption(title)));
  // The text has no label of its own: a screen reader names it by the window's caption.
  Memo1->setAccessibleName(windowTitle());
  Memo1->setPlainText(FromWin1251Lines(HelpText(title, ToWin1251(checkButtonCaption))));
}

void TForm4::Button1Click() { close(); }

void TForm4::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) CentreOnScreen(*this);
  QDialog::showEvent(event);
}

void TForm4::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused push button takes Enter, as it does everywhere else on the desktop.
      if (focusWidget() == Button1) Button1->click();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}
