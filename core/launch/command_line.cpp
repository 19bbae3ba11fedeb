#include "core/launch/command_line.h"

#include <string_view>

#ifndef SCHETOVIK_VERSION
#error "SCHETOVIK_VERSION comes from the project's version in CMake"
#endif

std::optional<std::string> CommandLineReply(std::span<char* const> arguments) {
  for (const char* argument : arguments) {
    if (argument == nullptr) break;
    const std::string_view word(argument);
    if (word == "--version") return std::string("schetovik " SCHETOVIK_VERSION "\n");
    if (word == "--help") {
      return std::string(
          "Usage: schetovik [--help] [--version]\n"
          "Счетовик, a counting game; Программа.ini and История.txt live beside the program, "
          "or in $XDG_DATA_HOME/schetovik when its folder cannot be written.\n");
    }
  }
  return std::nullopt;
}
