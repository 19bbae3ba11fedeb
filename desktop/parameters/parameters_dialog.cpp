#include "desktop/parameters/parameters_dialog.h"

#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "desktop/widgets/form_font.h"
#include "desktop/widgets/interface_text.h"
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

QLabel* MakeLabel(QWidget* parent, const char8_t* utf8, int left, int top, int width,
                  int height) {
  auto* label = new QLabel(UiText(utf8), parent);
  label->setGeometry(left, top, width, height);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(280, top, 33, 21);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char8_t* utf8, int left) {
  auto* button = new QPushButton(UiText(utf8), parent);
  button->setGeometry(left, 152, 75, 25);
  return button;
}

}  // namespace

ParametersDialog::ParametersDialog(GameFiles& files, GameLink game, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      files_(files),
      game_(std::move(game)) {
  setWindowTitle(UiText(u8"Параметры игры (настройки игры)"));
  setFixedSize(320, 203);
  setFont(FormFont(11));  // 8 pt at 96 dpi

  seriesLabel = MakeLabel(this, u8"Количество серий (показов с кубиками):", 64, 8, 207, 13);
  seriesEdit = MakeEdit(this, 8);
  rowsLabel = MakeLabel(this, u8"Количество строк в каждой серии:", 96, 32, 177, 13);
  rowsEdit = MakeEdit(this, 32);
  delayLabel = MakeLabel(this, u8"Задержка между сериями (в миллисекундах):", 40, 56, 233, 13);
  delayEdit = MakeEdit(this, 56);
  difficultyLabel =
      MakeLabel(this, u8"Сложность игры (зависит от количества кубиков в строке):", 8, 80, 303, 13);

  difficultySlider = new TrackBar(Qt::Horizontal, this);
  difficultySlider->setGeometry(8, 96, 305, 33);
  difficultySlider->setRange(kTrudRule.min, kTrudRule.max);
  difficultySlider->setValue(kTrudRule.min);
  difficultySlider->setSingleStep(1);
  difficultySlider->setPageStep(2);
  difficultySlider->setTickInterval(1);
  difficultySlider->setTickPosition(QSlider::TicksBelow);

  harderLabel = MakeLabel(this, u8"сложнее (больше кубиков)", 8, 128, 135, 13);
  easierLabel = MakeLabel(this, u8"легче (меньше кубиков)", 192, 128, 121, 13);

  okButton = MakeButton(this, u8"OK", 32);
  okButton->setDefault(true);
  cancelButton = MakeButton(this, u8"Отмена", 120);
  applyButton = MakeButton(this, u8"Применить", 208);
  connect(okButton, &QPushButton::clicked, this, &ParametersDialog::ApplyAndClose);
  connect(cancelButton, &QPushButton::clicked, this, &ParametersDialog::Cancel);
  connect(applyButton, &QPushButton::clicked, this, &ParametersDialog::ApplyAndStay);

  limitsLabel = MakeLabel(this, u8"В устанавливаемых значениях есть свои пределы.", 8, 184, 259, 13);
  QPalette warning = limitsLabel->palette();
  warning.setColor(QPalette::WindowText, Qt::red);
  limitsLabel->setPalette(warning);

  // A screen reader names each field by the label that asks for it.
  seriesLabel->setBuddy(seriesEdit);
  rowsLabel->setBuddy(rowsEdit);
  delayLabel->setBuddy(delayEdit);
  difficultyLabel->setBuddy(difficultySlider);

  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, applyButton);
  setTabOrder(applyButton, seriesEdit);
  setTabOrder(seriesEdit, rowsEdit);
  setTabOrder(rowsEdit, delayEdit);
  setTabOrder(delayEdit, difficultySlider);

  // Esc is not bound to "Отмена": the dialog closes only by its buttons and its close box.
  IgnoreEscape(*this);
  KeepCentredOnScreen(*this);
}

void ParametersDialog::ShowCurrentValues() {
  // Stored values that could not be read yet are the player's as soon as they can be: the game
  // plays them and the dialog shows them, never the defaults that stood in for them.
  if (files_.settings().RetryStoredValues()) game_.set(files_.settings().ReadGameParameters());
  const GameParameters parameters = game_.current();
  shown_ = parameters;
  for (const auto& [edit, value] : {std::pair{seriesEdit, static_cast<int>(parameters.seria)},
                                    std::pair{rowsEdit, static_cast<int>(parameters.strok)},
                                    std::pair{delayEdit, parameters.timeri}}) {
    edit->setText(QString::number(value));
    // The edits are narrow; they show the start of the number ("10000", not "0000" cut at
    // its first digit), as the cursor would otherwise sit after its end.
    edit->setCursorPosition(0);
  }
  difficultySlider->setValue(parameters.trud);  // a value outside 2..10 shows at the nearer end
}

bool ParametersDialog::Apply() {
  SettingsFile& settings = files_.settings();
  try {
    const AppliedParameters applied = settings.ApplyParameters(
        ToWin1251(seriesEdit->text()), ToWin1251(rowsEdit->text()), ToWin1251(delayEdit->text()),
        difficultySlider->value(), shown_);
    // The game plays the new values either way, and the journal records what this visit plays;
    // only the next start would not find them, which the player must not learn from that start.
    game_.set(applied.parameters);
    shown_ = applied.parameters;
    // A line the journal cannot take now waits for it; none is lost.
    (void)files_.AppendToJournal(ParametersLine(applied.parameters));
    if (applied.saved != FileStatus::kDone) {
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

void ParametersDialog::ApplyAndStay() { Apply(); }

void ParametersDialog::ApplyAndClose() {
  if (Apply()) close();  // a rejected entry leaves the dialog open
}

void ParametersDialog::Cancel() { close(); }

void ParametersDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    ShowCurrentValues();
    okButton->setFocus();  // "OK" is first in the tab order: Enter or Space applies and closes
  }
  QDialog::showEvent(event);
}
