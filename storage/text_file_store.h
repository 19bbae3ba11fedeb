// Whole-file text storage: existence test, load and save with retries, in Windows-1251 with
// CR LF after every line.
#pragma once

#include "storage/line_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

const std::vector<std::int64_t>& AdmittedFileAttributes();  // the 38 values
bool FileIsPresent(const std::string& path);
bool LoadTextFile(LineList& lines, const std::string& path);
bool SaveTextFile(const LineList& lines, const std::string& path);
// Loads, changes and saves the file as one step that no other process can interleave.
bool UpdateTextFile(const std::string& path, const std::function<void(LineList&)>& change);
