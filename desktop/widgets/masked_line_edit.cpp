#include "desktop/widgets/masked_line_edit.h"

#include "core/base/win1251.h"
#include "desktop/widgets/interface_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>

#include <map>

namespace {

// Qt has no per-field password character; a style answering the one hint that names it does.
class PasswordCharStyle final : public QProxyStyle {
 public:
  explicit PasswordCharStyle(QChar shown) : shown_(shown) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return shown_.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

 private:
  QChar shown_;
};

// One style per character for the whole run, owned by the application object: a field never
// outlives it, and a style must outlive the fields that use it.
QStyle* PasswordStyleFor(char passwordChar) {
  static std::map<char, QStyle*> styles;
  QStyle*& style = styles[passwordChar];
  if (style == nullptr) {
    style = new PasswordCharStyle(FromWin1251(std::string(1, passwordChar)).at(0));
    style->setParent(qApp);
  }
  return style;
}

// Bytes that a field can hold: control characters (line breaks of a pasted text and the like)
// are left out.
std::string PrintableBytes(const QString& text) {
  std::string bytes;
  for (const char c : ToWin1251(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) bytes.push_back(c);
  }
  return bytes;
}

}  // namespace

MaskedLineEdit::MaskedLineEdit(QWidget* parent) : QLineEdit(parent) {}

void MaskedLineEdit::setEditMask(const std::string& mask) {
  mask_ = EditMask(mask);
  if (isMasked()) {
    // Drops would reach QLineEdit's own insertion and break the one-byte-per-position text.
    setAcceptDrops(false);
    setMaxLength(mask_.Size());
    Show(MaskedText(mask_), 0);
  } else {
    setAcceptDrops(true);
    setMaxLength(32767);
    clear();
  }
}

void MaskedLineEdit::setPasswordChar(char passwordChar) {
  if (passwordChar == 0) {
    setEchoMode(QLineEdit::Normal);
    return;
  }
  setStyle(PasswordStyleFor(passwordChar));
  setEchoMode(QLineEdit::Password);
}

void MaskedLineEdit::setEditText(const std::string& text) {
  if (!isMasked()) {
    setText(FromWin1251(text));
    return;
  }
  MaskedText masked(mask_);
  masked.setText(text);
  Show(masked, 0);
}

std::string MaskedLineEdit::ReadBack() const {
  return isMasked() ? Current().ReadBack() : ToWin1251(text());
}

MaskedText MaskedLineEdit::Current() const {
  // The shown text is the state: whatever Qt did to the cursor or selection, the characters
  // are always the ones Show put there.
  MaskedText masked(mask_);
  masked.setText(ToWin1251(text()));
  return masked;
}

void MaskedLineEdit::Show(const MaskedText& masked, int cursor) {
  setText(FromWin1251(masked.DisplayText()));
  setCursorPosition(cursor);
}

void MaskedLineEdit::Put(const QString& typed) {
  const std::string bytes = PrintableBytes(typed);
  if (bytes.empty()) return;
  MaskedText masked = Current();
  const int from = hasSelectedText() ? selectionStart() : cursorPosition();
  const int to = hasSelectedText() ? selectionEnd() : from;
  const MaskedText::Edit edit = masked.Replace(from, to, bytes);
  if (edit.applied) Show(masked, edit.cursor);
}

void MaskedLineEdit::EraseSelection() {
  MaskedText masked = Current();
  const MaskedText::Edit edit = masked.Clear(selectionStart(), selectionEnd());
  Show(masked, edit.cursor);
}

void MaskedLineEdit::Backspace() {
  if (hasSelectedText()) {
    EraseSelection();
    return;
  }
  MaskedText masked = Current();
  const MaskedText::Edit edit = masked.Backspace(cursorPosition());
  if (edit.applied) Show(masked, edit.cursor);
}

void MaskedLineEdit::Delete() {
  if (hasSelectedText()) {
    EraseSelection();
    return;
  }
  MaskedText masked = Current();
  const MaskedText::Edit edit = masked.Delete(cursorPosition());
  if (edit.applied) Show(masked, edit.cursor);
}

void MaskedLineEdit::PasteClipboard() {
  if (isReadOnly()) return;
  Put(QApplication::clipboard()->text());
}

void MaskedLineEdit::CutSelection() {
  if (!hasSelectedText() || isReadOnly()) return;
  // A password field keeps its text to itself, as Qt's own cut does.
  if (echoMode() == QLineEdit::Normal) copy();
  EraseSelection();
}

void MaskedLineEdit::keyPressEvent(QKeyEvent* event) {
  if (isMasked() && !isReadOnly() && EditKey(event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

bool MaskedLineEdit::EditKey(QKeyEvent* event) {
  // Editing keys are ours; everything else (cursor movement, selection, copy, Enter, Esc) is
  // Qt's. Qt's undo has nothing to undo: its history only records its own edits, and every
  // change here goes through setText, which clears it.
  if (event->matches(QKeySequence::Paste)) {
    PasteClipboard();
  } else if (event->matches(QKeySequence::Cut)) {
    CutSelection();
  } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
    Show(MaskedText(mask_), 0);
  } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
    if (!hasSelectedText()) setSelection(cursorPosition(), mask_.Size() - cursorPosition());
    if (hasSelectedText()) EraseSelection();
  } else if (event->matches(QKeySequence::DeleteStartOfWord) || event->key() == Qt::Key_Backspace) {
    Backspace();
  } else if (event->matches(QKeySequence::DeleteEndOfWord) || event->key() == Qt::Key_Delete) {
    Delete();
  } else if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
    // A masked field is always in overwrite mode.
  } else {
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
      return false;
    }
    Put(typed);
  }
  return true;
}

void MaskedLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!isMasked() || isReadOnly()) return QLineEdit::inputMethodEvent(event);
  // Only committed text counts; a composition in progress has no place in a masked field.
  if (!event->commitString().isEmpty()) Put(event->commitString());
  event->accept();
}

void MaskedLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (!isMasked()) return QLineEdit::contextMenuEvent(event);
  // Qt's own menu would edit the text behind the mask's back; this one goes through it.
  QMenu menu(this);
  const bool editable = !isReadOnly();
  const bool selection = hasSelectedText();
  const bool revealing = echoMode() == QLineEdit::Normal;
  menu.addAction(UiText(u8"Вырезать"), this, &MaskedLineEdit::CutSelection)
      ->setEnabled(editable && selection);
  menu.addAction(UiText(u8"Копировать"), this, &QLineEdit::copy)
      ->setEnabled(selection && revealing);
  menu.addAction(UiText(u8"Вставить"), this, &MaskedLineEdit::PasteClipboard)
      ->setEnabled(editable && !QApplication::clipboard()->text().isEmpty());
  menu.addAction(UiText(u8"Удалить"), this, &MaskedLineEdit::EraseSelection)
      ->setEnabled(editable && selection);
  menu.addSeparator();
  menu.addAction(UiText(u8"Выделить всё"), this, &QLineEdit::selectAll);
  menu.exec(event->globalPos());
  event->accept();
}
