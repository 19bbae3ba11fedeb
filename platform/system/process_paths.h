// Where the program runs: the executable's own path and the process's current folder.
#pragma once

#include <string>

// Full path of the running executable as the system reports it (UTF-8); empty when it cannot.
std::string ExecutablePath();

// Makes folder the process's current folder; false when the system refuses.
bool SetCurrentFolder(const std::string& folder);
