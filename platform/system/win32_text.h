// Windows only: the program's UTF-8 paths and texts to and from the system's UTF-16.
#pragma once

#include <string>

// Empty for an empty text; a text that is not valid UTF-8 becomes what the system's converter
// makes of it (invalid bytes as U+FFFD).
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// A path the system gave, with its backslashes turned into the slashes the program joins paths
// with (the system takes either).
std::string ProgramPathFromWide(const std::wstring& path);

// The path for the system's file calls. One that may pass MAX_PATH (260) gets the \\?\ form (made
// absolute, backslashes only), which every version of Windows takes at any length; the
// manifest's longPathAware alone helps only where the system has long paths turned on. Shorter
// ones stay as they are, relative or not.
std::wstring SystemPath(const std::string& path);
// The absolute form of a path (GetFullPathNameW), or empty when the system cannot make it.
std::wstring FullPathOf(const std::wstring& path);
