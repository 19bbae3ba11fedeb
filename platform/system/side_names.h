// The names a save gives the fresh files it makes beside a target, and the parts of a path they
// are made of, the same on every system.
#pragma once

#include <optional>
#include <string>

// The folder of path (".", when it names none; "/" for a name in the root), and its last name.
// Only the system's own separators count: a slash, and on Windows also a backslash.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// A hidden name beside the target that no other save of ours picks at the same time:
// ".<name>.<process id>.<counter>.tmp".
std::string FreshSideName(const std::string& target);

// Whether name is a side name that FreshSideName gave for base, and if so the process's id.
std::optional<unsigned long> SideNameProcess(const std::string& name, const std::string& base);
