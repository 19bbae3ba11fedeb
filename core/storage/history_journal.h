// The history journal "История.txt": one line appended per arrival, parameter change and result.
#pragma once

#include <string>

std::string HistoryPath(const std::string& programFolder);
// Creates the journal empty when it is missing; never touches one that exists.
void EnsureJournalFile(const std::string& path);
// Appends one line; false when it could not be written (the journal keeps its lines then).
bool AppendJournalLine(const std::string& path, const std::string& line);
