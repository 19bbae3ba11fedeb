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

QLabel* MakeLabel(QWidget* parent, const char8_t* utf8, int left, int top, int width, int height) {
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

  seriesLabel_ = MakeLabel(this, u8"Количество серий (показов с кубиками):", 64, 8, 207, 13);
  seriesLabel_->setObjectName(QStringLiteral("seriesLabel"));
  seriesEdit_ = MakeEdit(this, 8);
  seriesEdit_->setObjectName(QStringLiteral("seriesEdit"));
  rowsLabel_ = MakeLabel(this, u8"Количество строк в каждой серии:", 96, 32, 177, 13);
  rowsLabel_->setObjectName(QStringLiteral("rowsLabel"));
  rowsEdit_ = MakeEdit(this, 32);
  rowsEdit_->setObjectName(QStringLiteral("rowsEdit"));
  delayLabel_ = MakeLabel(this, u8"Задержка между сериями (в миллисекундах):", 40, 56, 233, 13);
  delayLabel_->setObjectName(QStringLiteral("delayLabel"));
  delayEdit_ = MakeEdit(this, 56);
  delayEdit_->setObjectName(QStringLiteral("delayEdit"));
  difficultyLabel_ =
      MakeLabel(this, u8"Сложность игры (зависит от количества кубиков в строке):", 8, 80, 303, 13);
  difficultyLabel_->setObjectName(QStringLiteral("difficultyLabel"));

  difficultySlider_ = new TrackBar(Qt::Horizontal, this);
  difficultySlider_->setObjectName(QStringLiteral("difficultySlider"));
  difficultySlider_->setGeometry(8, 96, 305, 33);
  difficultySlider_->setRange(kTrudRule.min, kTrudRule.max);
  difficultySlider_->setValue(kTrudRule.min);
  difficultySlider_->setSingleStep(1);
  difficultySlider_->setPageStep(2);
  difficultySlider_->setTickInterval(1);
  difficultySlider_->setTickPosition(QSlider::TicksBelow);

  harderLabel_ = MakeLabel(this, u8"сложнее (больше кубиков)", 8, 128, 135, 13);
  harderLabel_->setObjectName(QStringLiteral("harderLabel"));
  easierLabel_ = MakeLabel(this, u8"легче (меньше кубиков)", 192, 128, 121, 13);
  easierLabel_->setObjectName(QStringLiteral("easierLabel"));

  okButton_ = MakeButton(this, u8"OK", 32);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setDefault(true);
  cancelButton_ = MakeButton(this, u8"Отмена", 120);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  applyButton_ = MakeButton(this, u8"Применить", 208);
  applyButton_->setObjectName(QStringLiteral("applyButton"));
  connect(okButton_, &QPushButton::clicked, this, &ParametersDialog::ApplyAndClose);
  connect(cancelButton_, &QPushButton::clicked, this, &ParametersDialog::Cancel);
  connect(applyButton_, &QPushButton::clicked, this, &ParametersDialog::ApplyAndStay);

  limitsLabel_ =
      MakeLabel(this, u8"В устанавливаемых значениях есть свои пределы.", 8, 184, 259, 13);
  limitsLabel_->setObjectName(QStringLiteral("limitsLabel"));
  QPalette warning = limitsLabel_->palette();
  warning.setColor(QPalette::WindowText, Qt::red);
  limitsLabel_->setPalette(warning);

  // A screen reader names each field by the label that asks for it.
  seriesLabel_->setBuddy(seriesEdit_);
  rowsLabel_->setBuddy(rowsEdit_);
  delayLabel_->setBuddy(delayEdit_);
  difficultyLabel_->setBuddy(difficultySlider_);

  setTabOrder(okButton_, cancelButton_);
  setTabOrder(cancelButton_, applyButton_);
  setTabOrder(applyButton_, seriesEdit_);
  setTabOrder(seriesEdit_, rowsEdit_);
  setTabOrder(rowsEdit_, delayEdit_);
  setTabOrder(delayEdit_, difficultySlider_);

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
  for (const auto& [edit, value] : {std::pair{seriesEdit_, static_cast<int>(parameters.seria)},
                                    std::pair{rowsEdit_, static_cast<int>(parameters.strok)},
                                    std::pair{delayEdit_, parameters.timeri}}) {
    edit->setText(QString::number(value));
    // The edits are narrow; they show the start of the number ("10000", not "0000" cut at
    // its first digit), as the cursor would otherwise sit after its end.
    edit->setCursorPosition(0);
  }
  difficultySlider_->setValue(parameters.trud);  // a value outside 2..10 shows at the nearer end
}

bool ParametersDialog::Apply() {
  SettingsFile& settings = files_.settings();
  try {
    const AppliedParameters applied =
        settings.ApplyParameters(ToWin1251(seriesEdit_->text()), ToWin1251(rowsEdit_->text()),
                                 ToWin1251(delayEdit_->text()), difficultySlider_->value(), shown_);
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
    okButton_->setFocus();  // "OK" is first in the tab order: Enter or Space applies and closes
  }
  QDialog::showEvent(event);
}
