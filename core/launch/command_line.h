// The questions a Linux program answers on its command line without opening a window.
#pragma once

#include <optional>
#include <span>
#include <string>

// What the command line asks for: the first "--version", "--help" or "--results [FILE]" among
// the arguments (argv without the program's name) decides; every other argument is ignored.
struct CommandLineRequest {
  enum class Kind { kPlay, kVersion, kHelp, kResults };
  Kind kind = Kind::kPlay;
  // --results FILE: the argument after --results unless it begins with "-" (name such a file
  // as ./-name); none: the journal where the game keeps it.
  std::optional<std::string> file;
};
CommandLineRequest ReadCommandLine(std::span<char* const> arguments);

// The text to print when the command line asks for the version or the help; nothing otherwise.
std::optional<std::string> CommandLineReply(std::span<char* const> arguments);
