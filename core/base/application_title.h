// The application title "Счетовик": caption of the game window and of message boxes,
// title of the welcome screen and of the settings file.
#pragma once

#include <QString>

#include <string>

// Windows-1251 bytes of the title.
const std::string& ApplicationTitle();

// The title as Qt text, for window captions.
QString ApplicationTitleText();
