// The toolkit's modal input dialog, built on every call with any number of fields, and the name
// prompt built on it.
#pragma once

#include "core/base/line_list.h"

#include <functional>
#include <string>
#include <vector>

class MaskedLineEdit;
class QDialog;
class QPushButton;

// Click handler of an extra button; it gets the clicked button and does its own work (the dialog
// neither checks nor closes on such a click).
using ButtonHandler = std::function<void(QPushButton* sender)>;

// Asks for one line per field and puts the outcome in results. Field i has prompts[i] above it,
// starts with initialTexts[i], uses the edit mask masks[i] ("" for none) and shows
// passwordChars[i] for every typed character (0 for none); a list too short gives the empty
// value. There are as many fields as the longest of prompts, initialTexts and masks, and at
// least one. Extra button k (caption buttonCaptions[k], handler buttonHandlers[k]) stands
// beside field k, one per handler but never more than the fields. An empty caption means the
// application title. All texts are Windows-1251.
//
// On "OK", results is cleared and gets one line per field, trimmed of blanks; "OK" is refused
// with a message while every field reads back empty. On "Отмена" or the close box, results is
// cleared. While another input dialog is up the call returns at once and leaves results alone.
void InputDialog(const std::string& dialogCaption, const LineList& prompts,
                 const LineList& initialTexts, const LineList& masks,
                 const std::vector<char>& passwordChars, const LineList& buttonCaptions,
                 const std::vector<ButtonHandler>& buttonHandlers, LineList& results);

// The same without extra buttons.
void InputDialog(const std::string& dialogCaption, const LineList& prompts,
                 const LineList& initialTexts, const LineList& masks,
                 const std::vector<char>& passwordChars, LineList& results);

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

// What the toolkit holds about the dialog, one for the whole program.
enum class InputOutcomeKind { NotConfirmed, Confirmed };
// The dialog window while a call is building or showing it; nullptr otherwise.
QDialog* InputForm();
// The fields of the current dialog, in order; meaningful only while InputForm() is set.
const std::vector<MaskedLineEdit*>& InputFields();
// Confirmed only once "OK" has been accepted in the current (or last) call.
InputOutcomeKind InputOutcome();
