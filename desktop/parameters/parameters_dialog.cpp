#include "desktop/parameters/parameters_dialog.h"

#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "desktop/widgets/form_font.h"
#include "desktop/widgets/message_box.h"
#include "desktop/widgets/window_conventions.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <exception>
#include <utility>

namespace {

// The track bar of the described platform takes its keys the other way round from Qt's slider
// for three of them: Left, Up and Page Up lower the value, Right, Down and Page Down raise it,
// Home and End go to the ends.
class TrackBar final : public QSlider {
 public:
  TrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
      case Qt::Key_Right:
      case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
      case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
      case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
      case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
      case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
      default:
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
  }
};

QLabel* MakeLabel(QWidget* parent, const char* utf8, int left, int top, int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(utf8), parent);
  label->setGeometry(left, top, width, height);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(280, top, 33, 21);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* utf8, int left) {
  auto* button = new QPushButton(QString::fromUtf8(utf8), parent);
  button->setGeometry(left, 152, 75, 25);
  return button;
}

}  // namespace

TForm3::TForm3(GameFiles& files, GameLink game, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      files_(files),
      game_(std::move(game)) {
  setWindowTitle(QStringLiteral("Параметры игры (настройки игры)"));
  setFixedSize(320, 203);
  setFont(FormFont(11));  // 8 pt at 96 dpi

  Label1 = MakeLabel(this, "Количество серий (показов с кубиками):", 64, 8, 207, 13);
  Edit1 = MakeEdit(this, 8);
  Label2 = MakeLabel(this, "Количество строк в каждой серии:", 96, 32, 177, 13);
  Edit2 = MakeEdit(this, 32);
  Label3 = MakeLabel(this, "Задержка между сериями (в миллисекундах):", 40, 56, 233, 13);
  Edit3 = MakeEdit(this, 56);
  Label4 =
      MakeLabel(this, "Сложность игры (зависит от количества кубиков в строке):", 8, 80, 303, 13);

  TrackBar1 = new TrackBar(Qt::Horizontal, this);
  TrackBar1->setGeometry(8, 96, 305, 33);
  TrackBar1->setRange(kTrudRule.min, kTrudRule.max);
  TrackBar1->setValue(kTrudRule.min);
  TrackBar1->setSingleStep(1);
  TrackBar1->setPageStep(2);
  TrackBar1->setTickInterval(1);
  TrackBar1->setTickPosition(QSlider::TicksBelow);

  Label5 = MakeLabel(this, "сложнее (больше кубиков)", 8, 128, 135, 13);
  Label6 = MakeLabel(this, "легче (меньше кубиков)", 192, 128, 121, 13);

  Button1 = MakeButton(this, "OK", 32);
  Button1->setDefault(true);
  Button2 = MakeButton(this, "Отмена", 120);
  Button3 = MakeButton(this, "Применить", 208);
  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);

  Label8 = MakeLabel(this, "В устанавливаемых значениях есть свои пределы.", 8, 184, 259, 13);
  QPalette warning = Label8->palette();
  warning.setColor(QPalette::WindowText, Qt::red);
  Label8->setPalette(warning);

  // A screen reader names each field by the label that asks for it.
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  Label3->setBuddy(Edit3);
  Label4->setBuddy(TrackBar1);

  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Button3);
  setTabOrder(Button3, Edit1);
  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, TrackBar1);

  // Esc is not bound to "Отмена": the dialog closes only by its buttons and its close box.
  IgnoreEscape(*this);
}

void TForm3::FormShow() {
  // Stored values that start-up could not copy yet are the player's as soon as they can be:
  // the game plays them and the dialog shows them, never the defaults that stood in for them.
  if (files_.settings().RetryDueCopy()) game_.set(files_.settings().ReadGameParameters());
  const GameParameters parameters = game_.current();
  for (const auto& [edit, value] : {std::pair{Edit1, static_cast<int>(parameters.seria)},
                                    std::pair{Edit2, static_cast<int>(parameters.strok)},
                                    std::pair{Edit3, parameters.timeri}}) {
    edit->setText(QString::number(value));
    // The edits are narrow; they show the start of the number ("10000", not "0000" cut at
    // its first digit), as the cursor would otherwise sit after its end.
    edit->setCursorPosition(0);
  }
  TrackBar1->setValue(parameters.trud);  // a value outside 2..10 shows at the nearer end
}

bool TForm3::Apply() {
  SettingsFile& settings = files_.settings();
  try {
    bool saved = true;
    const GameParameters applied =
        settings.ApplyParameters(ToWin1251(Edit1->text()), ToWin1251(Edit2->text()),
                                 ToWin1251(Edit3->text()), TrackBar1->value(), &saved);
    // The game plays the new values either way, and the journal records what this visit plays;
    // only the next start would not find them, which the player must not learn from that start.
    game_.set(applied);
    files_.AppendToJournal(ParametersLine(applied));
    if (!saved) {
      ShowMessageBox("", Win1251("Параметры не удалось сохранить: файл настроек занят другой "
                                 "программой или недоступен для записи. Они действуют до выхода "
                                 "из программы."));
    }
    return true;
  } catch (const ConvertError& error) {
    // Reported here, in the handler of the button, before it could unwind through Qt. The
    // texts were all read before anything changed: parameters, file and journal are as before.
    ShowErrorBox(error.what());
  } catch (const std::exception& error) {
    // Something failed after the texts were read: storing the lines, saving the file or
    // writing the journal. The settings lines hold what was (or was about to be) saved; the
    // game takes the same values, so that the file never holds new values while the game
    // plays the old ones.
    try {
      game_.set(settings.ReadGameParameters());
    } catch (const std::exception&) {
      // The lines could not be read back either; the parameters stay as they were.
    }
    ShowErrorBox(error.what());
  }
  return false;
}

void TForm3::Button3Click() { Apply(); }

void TForm3::Button1Click() {
  if (Apply()) Button2Click();  // a rejected entry leaves the dialog open
}

void TForm3::Button2Click() { close(); }

void TForm3::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    FormShow();
    Button1->setFocus();  // "OK" is first in the tab order: Enter or Space applies and closes
    CentreOnScreen(*this);
  }
  QDialog::showEvent(event);
}
