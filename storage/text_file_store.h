// Whole-file text storage: existence test, load and save with retries, in Windows-1251 with
// CR LF after every line.
#pragma once

#include "storage/line_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Paths are native (UTF-8); file contents are Windows-1251 lines. Opening is tried at most 300
// times, with a pause of 0 to 9 ms drawn from ProgramGenerator() after every failed attempt.
// Names compare without regard to case, as on the system the files come from.

const std::vector<std::int64_t>& AdmittedFileAttributes();  // the 38 values
// True when the path's folder holds a plain file of that name (any case); makes that folder
// the current one.
bool FileIsPresent(const std::string& path);
// On true the list holds the file's lines. A missing file empties the list; a file that cannot
// be opened or read to its end leaves the list as it was. Both give false.
bool LoadTextFile(LineList& lines, const std::string& path);
// All or nothing: on true the file holds the list's lines; on false it is as it was. A line's
// CR, LF and NUL are written as blanks. A read-only file, or anything but a plain file under
// the name, is never replaced.
bool SaveTextFile(const LineList& lines, const std::string& path);
// Loads, changes and saves the file as one step that no other process can interleave; a missing
// file starts as an empty list. change may run more than once (when another copy of the program
// created the file meanwhile), each time on freshly loaded lines. A file that cannot be read
// is left as it was and gives false.
bool UpdateTextFile(const std::string& path, const std::function<void(LineList&)>& change);
// UpdateTextFile that adds one line at the end; a file already in the form written here is
// extended without being taken apart into lines.
bool AppendTextLine(const std::string& path, const std::string& line);
