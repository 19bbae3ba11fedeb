// The history journal "История.txt": one line appended per arrival, parameter change and result.
#pragma once

#include "core/base/line_list.h"
#include "core/storage/text_file_store.h"

#include <string>

// The journal in that folder; empty (no journal at all) when the folder is empty.
std::string HistoryPath(const std::string& programFolder);

// The one line that tells the player why a data folder's journal starts empty: the journal
// beside the program (from) could not be read by them, or not copied to where (a folder or the
// new journal's path).
std::string HistoryLeftBehindNote(const std::string& from, const std::string& where);
// Creates the journal empty when it is missing; never touches one that exists.
void EnsureJournalFile(const std::string& path);
// Appends one line; the journal keeps its lines whatever the status.
FileStatus AppendJournalLine(const std::string& path, const std::string& line);
// Appends lines in order in one step (AppendTextLines); kNotAFile where something that is no
// file of ours carries the name, which is never emptied or replaced.
FileStatus AppendJournalLines(const std::string& path, const LineList& lines, bool waitOutHolds);
