// The two questions a Linux program answers on its command line without opening a window.
#pragma once

#include <optional>
#include <span>
#include <string>

// The text to print for the first "--version" or "--help" among the arguments (argv without
// the program's name); nothing when there is neither, and every other argument is ignored.
std::optional<std::string> CommandLineReply(std::span<char* const> arguments);
