// A line list: the in-memory form of every text file. No line holds CR, LF or NUL.
#pragma once

#include <string>
#include <vector>

using LineList = std::vector<std::string>;  // Windows-1251 lines
