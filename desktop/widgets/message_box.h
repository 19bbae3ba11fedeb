// The program's message boxes: a plain one (one OK button, no icon, owned by no window and
// application-modal) and the box that reports an error raised in an event handler.
#pragma once

#include <string>
#include <string_view>

// Shows BoxText under BoxCaption (both Windows-1251); an empty caption gives the application
// title. Returns once the player has dismissed the box. The text is shown as it is, never read
// as markup: it may hold a name or an answer the player typed.
void ShowMessageBox(const std::string& boxCaption, const std::string& boxText);

// The text of the box for an error raised in an event handler: the message with a full stop
// added, unless it is empty or already ends with ".", "!" or "?".
std::string ErrorBoxText(std::string_view message);

// The error box: the message (Windows-1251; plain ASCII reads the same) with its full stop, the
// given caption (the application title when empty), an error icon and an OK button. Shown as
// plain text. Returns once dismissed.
void ShowErrorBox(const std::string& message, const std::string& boxCaption = {});
