// A one-line edit field with an optional edit mask and password character, read and written in
// Windows-1251.
#pragma once

#include "core/base/edit_mask.h"

#include <QLineEdit>

#include <string>

class QContextMenuEvent;
class QInputMethodEvent;
class QKeyEvent;

// Without a mask it is an ordinary line edit. With one, the field always shows one character per
// mask position ("_" where nothing was typed) and every change goes through MaskedText, so typed
// characters land on positions in overwrite mode with the mask's case rules; cursor movement and
// selection stay Qt's own.
class MaskedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit MaskedLineEdit(QWidget* parent = nullptr);

  // Windows-1251 mask; an empty one (or one without positions) makes the field plain. The field
  // is emptied.
  void setEditMask(const std::string& mask);
  const EditMask& editMask() const { return mask_; }
  bool isMasked() const { return !mask_.isPlain(); }

  // The character shown for every typed one; 0 shows the text itself.
  void setPasswordChar(char passwordChar);

  // Puts Windows-1251 text into the field; a masked field lays it into its positions.
  void setEditText(const std::string& text);
  // What the field holds: the typed text of a plain field, the full-length read-back of a masked
  // one. A character that Windows-1251 lacks comes back as "?".
  std::string ReadBack() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Handles a key that edits a masked field; false for the keys left to Qt.
  bool EditKey(QKeyEvent* event);
  MaskedText Current() const;
  void Show(const MaskedText& text, int cursor);
  // Typing or pasting over the selection (or at the cursor).
  void Put(const QString& typed);
  void EraseSelection();
  void Backspace();
  void Delete();
  void PasteClipboard();
  void CutSelection();

  EditMask mask_;
};
