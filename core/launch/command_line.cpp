/*
 * Scans the arguments once, left to right, into a request, and turns that request into printable
 * text for the version and the help; no state is kept, so each call parses afresh.
 */
#include "core/launch/command_line.h"

#include <string_view>

#ifndef SCHETOVIK_VERSION
#error "SCHETOVIK_VERSION comes from the project's version in CMake"
#endif

CommandLineRequest ReadCommandLine(std::span<char* const> arguments) {
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    // A null pointer ends the scan early, since building a string_view from one is undefined.
    if (arguments[at] == nullptr) break;
    const std::string_view word(arguments[at]);
    if (word == "--version") return {CommandLineRequest::Kind::kVersion, std::nullopt};
    if (word == "--help") return {CommandLineRequest::Kind::kHelp, std::nullopt};
    if (word == "--results") {
      CommandLineRequest request{CommandLineRequest::Kind::kResults, std::nullopt};
      // An empty argument also leaves the file unset. With "--results --help" the return below
      // comes before --help is looked at, so the kind stays kResults.
      if (at + 1 < arguments.size() && arguments[at + 1] != nullptr &&
          arguments[at + 1][0] != '-' && arguments[at + 1][0] != '\0') {
        request.file = std::string(arguments[at + 1]);
      }
      return request;
    }
  }
  return {};
}

std::optional<std::string> CommandLineReply(std::span<char* const> arguments) {
  switch (ReadCommandLine(arguments).kind) {
    case CommandLineRequest::Kind::kVersion:
      return std::string("schetovik " SCHETOVIK_VERSION "\n");
    case CommandLineRequest::Kind::kHelp:
      return std::string(
          "Usage: schetovik [--help] [--version] [--results [FILE]]\n"
          "Счетовик, a counting game; Программа.ini and История.txt live beside the program, "
          "or in $XDG_DATA_HOME/schetovik when its folder cannot be written; --results prints "
          "each player's visits, games and victories from История.txt (or FILE) as a table.\n");
    // kPlay and kResults both end here; only ReadCommandLine tells them apart.
    default:
      return std::nullopt;
  }
}
