// A plain message box: one OK button, no icon, no owner window.
#pragma once

#include <string>

// Shows BoxText under BoxCaption (both Windows-1251); an empty caption gives the application
// title. Returns once the player has dismissed the box.
void ShowMessageBox(const std::string& boxCaption, const std::string& boxText);
