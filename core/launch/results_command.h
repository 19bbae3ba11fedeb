// "schetovik --results [FILE]": the journal's summary as a table on standard output, for a
// terminal or a script, without a display.
#pragma once

#include "core/storage/data_folder.h"
#include "core/storage/journal_summary.h"

#include <cstdio>
#include <string>

// A header line, then one row a player in the order of their first line in the journal;
// tab-separated UTF-8, every line ended by LF: name, visits, games, victories, the share of
// victories in percent with one decimal after a point, and the date of the last visit as
// ДД.ММ.ГГГГ (empty for results that no arrival line precedes).
std::string ResultsTable(const JournalSummary& summary);

// Prints the table of the journal at path to out and gives 0. A journal that cannot be read
// gives one line on err and 1. A missing journal is an empty table where the game keeps it; a
// file the player named that is missing is a mistake, and gives 1 as well. Lines that were not
// recognised are counted in a line on err; the table stays as it is.
int PrintResults(const std::string& path, bool namedByPlayer, std::FILE* out, std::FILE* err);

// PrintResults of the journal the game would read (JournalToRead). Where the game's files would
// have no home there is no journal: the table is empty, a line on err says why, and it gives 0.
int PrintGameResults(const FilesFolderFacts& facts, std::FILE* out, std::FILE* err);
