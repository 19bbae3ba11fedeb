// The toolkit's modal input dialog, built for every request with any number of fields, and the
// name prompt built on it.
#pragma once

#include "core/base/line_list.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class MaskedLineEdit;
class QPushButton;

// Click handler of an extra button; it gets the clicked button and does its own work (the dialog
// neither checks nor closes on such a click).
using ButtonHandler = std::function<void(QPushButton* sender)>;

// A small modal window asking for one line per field: prompt i above field i, extra button k
// beside field k, and "OK" and "Отмена" under the last field. It exists only while a request
// builds and shows it, and at most one exists at any moment: a request made while one is up is
// refused at once, so that a timer or handler running meanwhile cannot stack a second one.
// All texts are Windows-1251.
//
// Its controls are named for tests: "prompt0", "field0", "button0", ... and "okButton",
// "cancelButton".
class InputDialog final : public QDialog {
  Q_OBJECT

 public:
  struct Field {
    std::string prompt;        // shown above the field; a CR breaks it into lines
    std::string initialText;   // laid into the mask's positions when there is a mask
    std::string mask;          // "" for a plain field
    char passwordChar = '\0';  // shown for every typed character; 0 shows the text itself

    bool operator==(const Field&) const = default;
  };
  struct ExtraButton {
    std::string caption;
    ButtonHandler handler;  // none: a click does nothing
  };
  enum class OutcomeKind { kNotConfirmed, kConfirmed };

  // Puts up the dialog and returns once it has been closed and destroyed. There is always at
  // least one field (a plain one with an empty prompt when fields is empty), and never more
  // extra buttons than fields: the surplus is dropped. An empty caption means the application
  // title.
  //
  // Gives std::nullopt when refused because another input dialog exists. Otherwise: on "OK", one
  // line per field, trimmed of blanks ("OK" is refused with a message while every field reads
  // back empty); on "Отмена" or the close box, no lines.
  static std::optional<LineList> Ask(const std::string& dialogCaption,
                                     const std::vector<Field>& fields,
                                     const std::vector<ExtraButton>& buttons = {});

  // The same from parallel lists (FieldsFromLists, ButtonsFromLists). On "OK" results is cleared
  // and gets one line per field; on "Отмена" or the close box it is cleared; a refused request
  // leaves it alone.
  static void Ask(const std::string& dialogCaption, const LineList& prompts,
                  const LineList& initialTexts, const LineList& masks,
                  const std::vector<char>& passwordChars, const LineList& buttonCaptions,
                  const std::vector<ButtonHandler>& buttonHandlers, LineList& results);
  // The same without extra buttons.
  static void Ask(const std::string& dialogCaption, const LineList& prompts,
                  const LineList& initialTexts, const LineList& masks,
                  const std::vector<char>& passwordChars, LineList& results);

  // Field i takes entry i of each list, or the empty value where a list is too short. There are
  // as many fields as the longest of prompts, initialTexts and masks, and at least one; the
  // password characters do not add any.
  static std::vector<Field> FieldsFromLists(const LineList& prompts, const LineList& initialTexts,
                                            const LineList& masks,
                                            const std::vector<char>& passwordChars);
  // One button per handler, with the caption of the same index or an empty one.
  static std::vector<ExtraButton> ButtonsFromLists(
      const LineList& buttonCaptions, const std::vector<ButtonHandler>& buttonHandlers);

  // The input dialog that exists now, while a request builds or shows it; nullptr otherwise.
  static InputDialog* Current() { return current_; }

  // Confirmed only once "OK" has been accepted.
  OutcomeKind outcome() const { return outcome_; }

  ~InputDialog() override;
  InputDialog(const InputDialog&) = delete;
  InputDialog& operator=(const InputDialog&) = delete;

 private:
  InputDialog(const std::string& dialogCaption, const std::vector<Field>& fields,
              const std::vector<ExtraButton>& buttons);

  // Places prompt i and field i below the fields already there, field i next in the tab order;
  // gives the prompt's width.
  int AddField(int i, const Field& field);
  // Places extra button k beside field k.
  QPushButton* AddExtraButton(int k, const ExtraButton& extra);
  // The OK check: only a non-empty read-back confirms.
  void ConfirmIfFilled();
  // One trimmed line per field.
  LineList Lines() const;

  static inline InputDialog* current_ = nullptr;

  std::vector<MaskedLineEdit*> fields_;  // children of the dialog, in field order
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  OutcomeKind outcome_ = OutcomeKind::kNotConfirmed;
};

// One field: its trimmed text on "OK", empty text on "Отмена", the close box or a refused call.
std::string InputValue(const std::string& dialogCaption, const std::string& prompt,
                       const std::string& initialText, const std::string& fieldMask,
                       char fieldPasswordChar);
std::string InputValue(const std::string& dialogCaption, const std::string& prompt,
                       const std::string& fieldMask, char fieldPasswordChar);

// The name prompt: caption "Ввод имени", prompt "В поле ввода введите Ваше имя:", up to 18
// characters, the first upper case and the rest lower case. Returns the trimmed Windows-1251
// name, empty when the player backed out or left the field empty.
std::string AskPlayerName();

// The edit mask of the name prompt.
inline constexpr char kPlayerNameMask[] = ">c<ccccccccccccccccc";
