#include "desktop/widgets/input_dialog.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "desktop/widgets/interface_text.h"
#include "desktop/widgets/masked_line_edit.h"
#include "desktop/widgets/message_box.h"
#include "desktop/widgets/window_conventions.h"

#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

constexpr int kMargin = 8;
constexpr int kPromptWrapWidth = 700;
constexpr int kMinFieldWidth = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

QDialog* inputForm = nullptr;
std::vector<MaskedLineEdit*> inputFields;
InputOutcomeKind inputOutcome = InputOutcomeKind::NotConfirmed;

// The dialog's window: Esc must not back out of it (only "Отмена" and the close box do), so that
// a stray Esc does not throw away what the player typed.
class InputWindow final : public QDialog {
 public:
  InputWindow() : QDialog(nullptr, WindowFlags()) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  // A fixed dialog frame: caption and close box, no minimize or maximize box.
  static Qt::WindowFlags WindowFlags() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
  }
};

template <typename T>
T EntryOr(const std::vector<T>& list, int index, T empty) {
  return index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : empty;
}

int LastIndex(const LineList& list) { return static_cast<int>(list.size()) - 1; }

// A prompt takes the size of its text broken at word boundaries to fit 700 pixels: as wide as
// its widest line (wider only for a single longer word) and as high as all its lines. An empty
// prompt measures as one line holding a blank.
QSize PromptSize(const QLabel& prompt) {
  const QString text = prompt.text().isEmpty() ? QStringLiteral(" ") : prompt.text();
  const QRect bounds =
      prompt.fontMetrics().boundingRect(QRect(0, 0, kPromptWrapWidth, 1 << 20),
                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  return bounds.size();
}

// Only a non-empty read-back confirms; a masked field never reads back empty, so the message
// can only come up when every field is plain and empty.
void OkClick() {
  for (const MaskedLineEdit* field : inputFields) {
    if (!field->ReadBack().empty()) inputOutcome = InputOutcomeKind::Confirmed;
  }
  if (inputOutcome != InputOutcomeKind::Confirmed) {
    ShowMessageBox("", Win1251("Пожалуйста, введите требуемые данные!"));
    return;
  }
  inputForm->accept();
}

// Returns the state to idle however the call ends.
class InputFormGuard {
 public:
  explicit InputFormGuard(QDialog* form) { inputForm = form; }
  ~InputFormGuard() {
    inputForm = nullptr;
    // The fields are gone with their window; the list keeps its size but no stale pointers.
    std::fill(inputFields.begin(), inputFields.end(), nullptr);
  }
  InputFormGuard(const InputFormGuard&) = delete;
  InputFormGuard& operator=(const InputFormGuard&) = delete;
};

}  // namespace

QDialog* InputForm() { return inputForm; }

const std::vector<MaskedLineEdit*>& InputFields() { return inputFields; }

InputOutcomeKind InputOutcome() { return inputOutcome; }

void InputDialog(const std::string& dialogCaption, const LineList& prompts,
                 const LineList& initialTexts, const LineList& masks,
                 const std::vector<char>& passwordChars, const LineList& buttonCaptions,
                 const std::vector<ButtonHandler>& buttonHandlers, LineList& results) {
  // One dialog at a time: a timer or handler asking meanwhile is refused without a word.
  if (inputForm != nullptr) return;

  const int fieldCount =
      MaxOf({0, LastIndex(prompts), LastIndex(initialTexts), LastIndex(masks)}) + 1;
  const int buttonCount = MinOf({fieldCount, static_cast<int>(buttonHandlers.size())});

  // The window owns every control; the unique_ptr destroys it with them when the call ends.
  auto window = std::make_unique<InputWindow>();
  const InputFormGuard guard(window.get());
  inputFields.assign(static_cast<std::size_t>(fieldCount), nullptr);
  std::vector<QLabel*> promptLabels(static_cast<std::size_t>(fieldCount), nullptr);
  int width = kMinFieldWidth;

  window->setWindowTitle(dialogCaption.empty() ? ApplicationTitleText()
                                               : FromWin1251(dialogCaption));

  for (int i = 0; i < fieldCount; ++i) {
    auto* prompt = new QLabel(window.get());
    prompt->setObjectName(QStringLiteral("Prompt%1").arg(i));
    prompt->setTextFormat(Qt::PlainText);  // a "<" in a prompt is a character, not markup
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt->setWordWrap(true);
    prompt->setText(FromWin1251Lines(EntryOr(prompts, i, std::string())));
    const int promptTop =
        i == 0 ? kMargin : inputFields[i - 1]->y() + inputFields[i - 1]->height() + kMargin;
    prompt->setGeometry(QRect(QPoint(kMargin, promptTop), PromptSize(*prompt)));
    promptLabels[i] = prompt;
    width = MaxOf({width, prompt->width()});

    auto* field = new MaskedLineEdit(window.get());
    field->setObjectName(QStringLiteral("Field%1").arg(i));
    inputFields[i] = field;
    // A screen reader names the field by its prompt.
    prompt->setBuddy(field);
    // The initial text comes after the mask so that it is laid into the mask's positions.
    field->setPasswordChar(EntryOr(passwordChars, i, '\0'));
    field->setEditMask(EntryOr(masks, i, std::string()));
    field->setEditText(EntryOr(initialTexts, i, std::string()));
    field->setGeometry(kMargin, prompt->y() + prompt->height() + kMargin, kMinFieldWidth,
                       field->sizeHint().height());
    if (i > 0) QWidget::setTabOrder(inputFields[i - 1], field);
  }

  const int fieldWidth = width;
  for (MaskedLineEdit* field : inputFields) field->resize(fieldWidth, field->height());

  QWidget* lastInTabOrder = inputFields.back();
  for (int k = 0; k < buttonCount; ++k) {
    auto* button =
        new QPushButton(FromWin1251(EntryOr(buttonCaptions, k, std::string())), window.get());
    button->setObjectName(QStringLiteral("Button%1").arg(k));
    const QWidget* field = inputFields[k];
    button->setGeometry(field->x() + field->width() + kMargin, field->y() - 4, kButtonWidth,
                        kButtonHeight);
    const ButtonHandler& handler = buttonHandlers[static_cast<std::size_t>(k)];
    if (handler)
      QObject::connect(button, &QPushButton::clicked, button,
                       [button, handler] { handler(button); });
    width = MaxOf({width, button->x() + button->width() - kMargin});
    QWidget::setTabOrder(lastInTabOrder, button);
    lastInTabOrder = button;
  }

  const int clientWidth = width + 2 * kMargin;
  const QWidget* lastField = inputFields.back();

  auto* okButton = new QPushButton(QStringLiteral("OK"), window.get());
  okButton->setObjectName(QStringLiteral("OkButton"));
  okButton->setGeometry(clientWidth / 2 - kButtonWidth - 4,
                        lastField->y() + lastField->height() + kMargin, kButtonWidth,
                        kButtonHeight);
  okButton->setDefault(true);
  QObject::connect(okButton, &QPushButton::clicked, okButton, [] { OkClick(); });
  QWidget::setTabOrder(lastInTabOrder, okButton);

  auto* cancelButton = new QPushButton(UiText(u8"Отмена"), window.get());
  cancelButton->setObjectName(QStringLiteral("CancelButton"));
  cancelButton->setGeometry(clientWidth / 2 + 4, okButton->y(), kButtonWidth, kButtonHeight);
  QObject::connect(cancelButton, &QPushButton::clicked, window.get(), &QDialog::reject);
  QWidget::setTabOrder(okButton, cancelButton);

  const QSize clientSize(clientWidth, okButton->y() + okButton->height() + kMargin);
  window->setFixedSize(clientSize);
  KeepCentredOnScreen(*window);
  inputFields.front()->setFocus();

  inputOutcome = InputOutcomeKind::NotConfirmed;
  window->exec();

  results.clear();
  if (inputOutcome == InputOutcomeKind::Confirmed) {
    for (const MaskedLineEdit* field : inputFields)
      results.push_back(TrimSpaces(field->ReadBack()));
  }
}

void InputDialog(const std::string& dialogCaption, const LineList& prompts,
                 const LineList& initialTexts, const LineList& masks,
                 const std::vector<char>& passwordChars, LineList& results) {
  InputDialog(dialogCaption, prompts, initialTexts, masks, passwordChars, {}, {}, results);
}

std::string InputValue(const std::string& dialogCaption, const std::string& prompt,
                       const std::string& initialText, const std::string& fieldMask,
                       char fieldPasswordChar) {
  LineList results;
  InputDialog(dialogCaption, {prompt}, {initialText}, {fieldMask}, {fieldPasswordChar}, results);
  return results.empty() ? std::string() : results.front();
}

std::string InputValue(const std::string& dialogCaption, const std::string& prompt,
                       const std::string& fieldMask, char fieldPasswordChar) {
  return InputValue(dialogCaption, prompt, std::string(), fieldMask, fieldPasswordChar);
}

std::string AskPlayerName() {
  return InputValue(Win1251("Ввод имени"), Win1251("В поле ввода введите Ваше имя:"),
                    kPlayerNameMask, '\0');
}
