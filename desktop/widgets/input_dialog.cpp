#include "desktop/widgets/input_dialog.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "desktop/widgets/interface_text.h"
#include "desktop/widgets/masked_line_edit.h"
#include "desktop/widgets/message_box.h"
#include "desktop/widgets/window_conventions.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

constexpr int kMargin = 8;
constexpr int kPromptWrapWidth = 700;
constexpr int kMinFieldWidth = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// A fixed dialog frame: caption and close box, no minimize or maximize box.
constexpr Qt::WindowFlags kFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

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

}  // namespace

InputDialog::InputDialog(const std::string& dialogCaption, const std::vector<Field>& fields,
                         const std::vector<ExtraButton>& buttons)
    : QDialog(nullptr, kFrame) {
  // From here until the destructor, every other request is refused.
  current_ = this;

  // The buttons go under the last field, so there must be one.
  const std::vector<Field> shown = fields.empty() ? std::vector<Field>(1) : fields;
  const int fieldCount = static_cast<int>(shown.size());
  // Extra button k stands beside field k.
  const int buttonCount = MinOf({fieldCount, static_cast<int>(buttons.size())});

  setWindowTitle(dialogCaption.empty() ? ApplicationTitleText() : FromWin1251(dialogCaption));

  int width = kMinFieldWidth;
  fields_.reserve(static_cast<std::size_t>(fieldCount));
  for (int i = 0; i < fieldCount; ++i)
    width = MaxOf({width, AddField(i, shown[static_cast<std::size_t>(i)])});

  // All fields share one width; each prompt keeps its own.
  const int fieldWidth = width;
  for (MaskedLineEdit* field : fields_) field->resize(fieldWidth, field->height());

  QWidget* lastInTabOrder = fields_.back();
  for (int k = 0; k < buttonCount; ++k) {
    QPushButton* button = AddExtraButton(k, buttons[static_cast<std::size_t>(k)]);
    width = MaxOf({width, button->x() + button->width() - kMargin});
    QWidget::setTabOrder(lastInTabOrder, button);
    lastInTabOrder = button;
  }

  const int clientWidth = width + 2 * kMargin;
  const QWidget* lastField = fields_.back();

  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setGeometry(clientWidth / 2 - kButtonWidth - 4,
                         lastField->y() + lastField->height() + kMargin, kButtonWidth,
                         kButtonHeight);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &InputDialog::ConfirmIfFilled);
  QWidget::setTabOrder(lastInTabOrder, okButton_);

  cancelButton_ = new QPushButton(UiText(u8"Отмена"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  cancelButton_->setGeometry(clientWidth / 2 + 4, okButton_->y(), kButtonWidth, kButtonHeight);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  QWidget::setTabOrder(okButton_, cancelButton_);

  setFixedSize(clientWidth, okButton_->y() + okButton_->height() + kMargin);
  KeepCentredOnScreen(*this);
  // Only "Отмена" and the close box back out: a stray Esc must not throw away what was typed.
  IgnoreEscape(*this);
  fields_.front()->setFocus();
}

InputDialog::~InputDialog() {
  if (current_ == this) current_ = nullptr;
}

int InputDialog::AddField(int i, const Field& field) {
  auto* prompt = new QLabel(this);
  prompt->setObjectName(QStringLiteral("prompt%1").arg(i));
  prompt->setTextFormat(Qt::PlainText);  // a "<" in a prompt is a character, not markup
  prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  prompt->setWordWrap(true);
  prompt->setText(FromWin1251Lines(field.prompt));
  const int promptTop =
      fields_.empty() ? kMargin : fields_.back()->y() + fields_.back()->height() + kMargin;
  prompt->setGeometry(QRect(QPoint(kMargin, promptTop), PromptSize(*prompt)));

  auto* edit = new MaskedLineEdit(this);
  edit->setObjectName(QStringLiteral("field%1").arg(i));
  // A screen reader names the field by its prompt.
  prompt->setBuddy(edit);
  // The initial text comes after the mask so that it is laid into the mask's positions.
  edit->setPasswordChar(field.passwordChar);
  edit->setEditMask(field.mask);
  edit->setEditText(field.initialText);
  edit->setGeometry(kMargin, prompt->y() + prompt->height() + kMargin, kMinFieldWidth,
                    edit->sizeHint().height());
  if (!fields_.empty()) QWidget::setTabOrder(fields_.back(), edit);
  fields_.push_back(edit);
  return prompt->width();
}

QPushButton* InputDialog::AddExtraButton(int k, const ExtraButton& extra) {
  auto* button = new QPushButton(FromWin1251(extra.caption), this);
  button->setObjectName(QStringLiteral("button%1").arg(k));
  const QWidget* field = fields_[static_cast<std::size_t>(k)];
  button->setGeometry(field->x() + field->width() + kMargin, field->y() - 4, kButtonWidth,
                      kButtonHeight);
  if (extra.handler) {
    connect(button, &QPushButton::clicked, button,
            [button, handler = extra.handler] { handler(button); });
  }
  return button;
}

// A masked field never reads back empty, so the message can only come up when every field is
// plain and empty.
void InputDialog::ConfirmIfFilled() {
  for (const MaskedLineEdit* field : fields_) {
    if (!field->ReadBack().empty()) outcome_ = OutcomeKind::kConfirmed;
  }
  if (outcome_ != OutcomeKind::kConfirmed) {
    ShowMessageBox("", Win1251("Пожалуйста, введите требуемые данные!"));
    return;
  }
  accept();
}

LineList InputDialog::Lines() const {
  LineList lines;
  for (const MaskedLineEdit* field : fields_) lines.push_back(TrimSpaces(field->ReadBack()));
  return lines;
}

std::optional<LineList> InputDialog::Ask(const std::string& dialogCaption,
                                         const std::vector<Field>& fields,
                                         const std::vector<ExtraButton>& buttons) {
  // One dialog at a time: a timer or handler asking meanwhile is refused without a word.
  if (current_ != nullptr) return std::nullopt;
  // The dialog owns every control; dropping it at the end destroys them all.
  const std::unique_ptr<InputDialog> dialog(new InputDialog(dialogCaption, fields, buttons));
  dialog->exec();
  return dialog->outcome() == OutcomeKind::kConfirmed ? dialog->Lines() : LineList();
}

void InputDialog::Ask(const std::string& dialogCaption, const LineList& prompts,
                      const LineList& initialTexts, const LineList& masks,
                      const std::vector<char>& passwordChars, const LineList& buttonCaptions,
                      const std::vector<ButtonHandler>& buttonHandlers, LineList& results) {
  std::optional<LineList> lines =
      Ask(dialogCaption, FieldsFromLists(prompts, initialTexts, masks, passwordChars),
          ButtonsFromLists(buttonCaptions, buttonHandlers));
  if (lines) results = std::move(*lines);
}

void InputDialog::Ask(const std::string& dialogCaption, const LineList& prompts,
                      const LineList& initialTexts, const LineList& masks,
                      const std::vector<char>& passwordChars, LineList& results) {
  Ask(dialogCaption, prompts, initialTexts, masks, passwordChars, {}, {}, results);
}

std::vector<InputDialog::Field> InputDialog::FieldsFromLists(
    const LineList& prompts, const LineList& initialTexts, const LineList& masks,
    const std::vector<char>& passwordChars) {
  const int fieldCount =
      MaxOf({0, LastIndex(prompts), LastIndex(initialTexts), LastIndex(masks)}) + 1;
  std::vector<Field> fields;
  for (int i = 0; i < fieldCount; ++i) {
    fields.push_back({EntryOr(prompts, i, std::string()), EntryOr(initialTexts, i, std::string()),
                      EntryOr(masks, i, std::string()), EntryOr(passwordChars, i, '\0')});
  }
  return fields;
}

std::vector<InputDialog::ExtraButton> InputDialog::ButtonsFromLists(
    const LineList& buttonCaptions, const std::vector<ButtonHandler>& buttonHandlers) {
  std::vector<ExtraButton> buttons;
  for (int k = 0; k < static_cast<int>(buttonHandlers.size()); ++k)
    buttons.push_back({EntryOr(buttonCaptions, k, std::string()), buttonHandlers[k]});
  return buttons;
}

std::string InputValue(const std::string& dialogCaption, const std::string& prompt,
                       const std::string& initialText, const std::string& fieldMask,
                       char fieldPasswordChar) {
  const InputDialog::Field field{prompt, initialText, fieldMask, fieldPasswordChar};
  const std::optional<LineList> lines = InputDialog::Ask(dialogCaption, {field});
  return lines && !lines->empty() ? lines->front() : std::string();
}

std::string InputValue(const std::string& dialogCaption, const std::string& prompt,
                       const std::string& fieldMask, char fieldPasswordChar) {
  return InputValue(dialogCaption, prompt, std::string(), fieldMask, fieldPasswordChar);
}

std::string AskPlayerName() {
  return InputValue(Win1251("Ввод имени"), Win1251("В поле ввода введите Ваше имя:"),
                    kPlayerNameMask, '\0');
}
