// Whole-file text storage: existence test, load and save with retries, in Windows-1251 with
// CR LF after every line.
#pragma once

#include "core/base/line_list.h"
#include "core/storage/file_names.h"
#include "platform/system/file_status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Every step tells how it ended with a FileStatus (platform/system/file_status.h); a caller
// decides on that value alone. Paths are native (UTF-8); file contents are Windows-1251 lines.
// An empty path names no file: nothing is read from it (kMissing) or written to it (kRefused).
// Opening is tried at most 300 times, with a pause of 0 to 9 ms drawn from ProgramGenerator() after every failed attempt;
// a save stops at the first refusal that is not another process's hold (a file it may not
// write, a link it does not follow), which no later attempt would get past.
// Names compare without regard to case, as on the system the files come from.
//
// None of these routines throws for want of memory: a file that cannot be read into memory is
// a file that cannot be read (kTooLong, and nothing is written over it).

// Files longer than this count as files that cannot be read. A game adds some 40 bytes to the
// journal, so a journal reaches it after about 6.7 million games, more than a player plays in
// a lifetime at a game a minute for three hours a day; a settings file is some 100 bytes.
// Reading a file this long could cost more memory than the machine has. Appends still go past
// it, and a journal may grow past it that way: past it, an append looks only at the file's last
// bytes (a cut last line gets its line end) and adds its lines after them; a copy streams it.
constexpr std::uint64_t kLargestTextFile = std::uint64_t{256} << 20;

// True when the path's folder holds a plain file of that name (any case); makes that folder
// the current one.
bool FileIsPresent(const std::string& path);
// A line list costs a text object per line besides its bytes, some 32 bytes: a runaway file of
// millions of one-letter lines would take many times its length as a list. A list that would
// take more than four times the file's length, beyond a first 16 MiB that every real file stays
// under, counts as one that cannot be read into memory.
constexpr std::uint64_t LineListBudget(std::uint64_t fileSize) {
  return 4 * fileSize + (std::uint64_t{16} << 20);
}

// The path that a save of path writes, and so the file whose rights count for it: path itself
// when anything carries that name, otherwise the present file whose name differs only in case
// (ИСТОРИЯ.TXT for История.txt), otherwise path. Never changes the current folder.
std::string SaveTargetOf(const std::string& path);
// kDone: the list holds the file's lines. kMissing empties the list; any other status (a file
// that cannot be opened or read to its end, or whose list would exceed LineListBudget) leaves
// the list as it was.
FileStatus LoadTextFile(LineList& lines, const std::string& path);
// LoadTextFile that hands every line to visit, in order, without holding the file or its lines
// whole; a line is valid only during its call.
FileStatus ReadTextLines(const std::string& path,
                         const std::function<void(std::string_view)>& visit);
// ReadTextLines for a reader that needs only the start of each line: every line is handed on
// cut to its first longest bytes, whole false when it went on beyond them, so that memory stays
// bounded by one block and longest whatever the file holds. Never writes. kMissing: nothing
// carries the name; kNotAFile: something that is no file of ours does; kTooLong: longer than
// kLargestTextFile. After a failed read the lines visited are no file's lines.
// waitOutHolds: the attempts and pauses of every load; otherwise one attempt without a pause,
// for a reader on the window's thread that must neither freeze it nor draw from the generator.
FileStatus ReadTextLineStarts(const std::string& path, std::size_t longest,
                              const std::function<void(std::string_view start, bool whole)>& visit,
                              bool waitOutHolds = true);
// All or nothing wherever the folder lets a new file be made beside the old one and take its
// name: on kDone the file holds the list's lines; otherwise it is as it was. Elsewhere the file
// is rewritten in place under the lock, in an order that keeps every old line in it at every
// moment (shared_files.h); a failure puts the old bytes back. A line's CR, LF and
// NUL are written as blanks. A read-only file, or anything but a plain file under the name, is
// never replaced. The file keeps its owner, group, mode, extended attributes and links.
FileStatus SaveTextFile(const LineList& lines, const std::string& path);
// Loads, changes and saves the file as one step that no other process can interleave; a missing
// file starts as an empty list. change may run more than once (when another copy of the program
// created the file meanwhile), each time on freshly loaded lines. A file that cannot be read
// is left as it was, and why is told.
FileStatus UpdateTextFile(const std::string& path, const std::function<void(LineList&)>& change);
// UpdateTextFile in two steps that never hold the old lines as a list: visit sees every line
// of the held file in order, then the file is replaced by the lines that make gives. A missing
// file has no lines. visit and make may run again (another copy created the file meanwhile):
// make must not change what visit collects.
FileStatus RewriteTextFile(const std::string& path,
                           const std::function<void(std::string_view)>& visit,
                           const std::function<LineList()>& make);
// Copies the file that from names (as LoadTextFile finds it, but of any length, streamed) byte
// for byte to the name to, unless something carries that name already, in any case of it (a file
// ИСТОРИЯ.TXT is there for История.txt: kNameTaken). The copy stands whole or not at all; the
// file copied from is only read. kMissing: nothing to copy; kHeld: another process held the file
// (or the fresh copy) through every attempt; kRefused: this user may not read it; kNoRoom and
// the disk's errors as they came. waitOutHolds: the attempts and pauses of every load; otherwise
// one attempt without a pause. lookOnly: the file is opened as the copy would open it, and
// nothing is copied (kDone: it would be).
FileStatus CopyTextFile(const std::string& from, const std::string& to, bool waitOutHolds = true,
                        bool lookOnly = false);
// AppendTextLine for several lines, added in order in one locked step. waitOutHolds: the
// attempts and pauses of every save; otherwise one attempt without a pause, for a caller that
// will try again later and must not wait now. kHeld: another process held the journal through
// every attempt; nothing was written.
FileStatus AppendTextLines(const std::string& path, const LineList& lines, bool waitOutHolds);
// UpdateTextFile that adds one line at the end. A file already in the form written here gets
// the line's bytes added at its real end, without being read into memory, and checked to stand
// there whole; any other is rewritten with CR LF after every line from its first line in
// another form on. Past kLargestTextFile only the last bytes are looked at: the line is added
// after them, a cut last line first getting its end.
FileStatus AppendTextLine(const std::string& path, const std::string& line);
