// Which entry of a folder is the file a name means: names know no case, as on the system the
// files come from, and only entries whose attributes are admitted count as files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

const std::vector<std::int64_t>& AdmittedFileAttributes();  // the 38 values

// The entry of folder that counts as the present file fileName: a file whose attributes are
// admitted and whose name equals fileName but for case. An entry of exactly that name wins
// over one that differs in case.
std::optional<std::string> FindPresentEntry(const std::string& folder,
                                            const std::string& fileName);
// The path of the present file that path names, after making its folder the current one.
std::optional<std::string> PresentFilePath(const std::string& path);
// Where a save of path lands: path itself when anything carries that name, otherwise the
// present file whose name differs only in case, otherwise path. Never changes the current
// folder.
std::string SaveTarget(const std::string& path);
// A folder, FIFO, device or dangling link under the name: no save may ever replace it.
bool NameHeldByNonFile(const std::string& path);
