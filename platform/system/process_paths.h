// Where the program runs: the executable's own path and the process's current folder.
#pragma once

#include <string>
#include <vector>

// Full path of the running executable as the system reports it (UTF-8); empty when it cannot.
std::string ExecutablePath();

// Makes folder the process's current folder; false when the system refuses.
bool SetCurrentFolder(const std::string& folder);

// The program's arguments in UTF-8, its own name left out. Windows hands main() its arguments
// in the ANSI code page, which cannot carry every name (a Cyrillic file name on an English
// system); its UTF-16 command line can, and is read instead there.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Lets a program without a console of its own (a Windows program of the GUI kind) print its
// answers to the console of the command prompt that started it, unless its output already goes
// somewhere (a pipe, a file). Does nothing on other systems, where the output always has a home.
void AttachParentConsole();
