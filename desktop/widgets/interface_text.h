// The interface's own texts, as every window writes them: UTF-8 literals in the sources (u8"...")
// made QStrings by UiText (ui_text.h, for the code without widgets too), and labels that show
// text from outside (a player's name, a path) as it is, never as markup. Texts the core keeps or
// compares are Windows-1251 (Win1251("...")), turned into QStrings only where a widget shows them.
#pragma once

#include "desktop/widgets/ui_text.h"

#include <QLabel>
#include <QString>

class QWidget;

// A label whose text is shown as typed, never read as markup ("<u>abc</u>" stays as it is).
inline QLabel* PlainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}
