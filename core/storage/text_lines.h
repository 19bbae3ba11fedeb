// Lines as the text files hold them: joined with CR LF after every line, and split again from
// blocks as they arrive, exactly as the whole text would split.
#pragma once

#include "core/base/line_list.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The one place where a line is made fit for a text file: a line break or a NUL inside a line
// would split it, or cut it, the next time the file is read, so each becomes a blank.
void CleanLineBytes(char* begin, char* end);

// The lines, each cleaned (CleanLineBytes) and followed by CR LF.
std::string JoinLines(const LineList& lines);

// Splits text that arrives in blocks into lines exactly as the whole text would split: CR LF,
// a lone CR and a lone LF each end a line; LF CR ends a line and then an empty one; a break at
// the very end adds no empty line. Every NUL the file may hold becomes a blank. A line that lies
// inside one block is handed on where it lies; only a line that spans blocks is copied. A line
// longer than longest is handed on cut to its first longest bytes, marked as not whole, and no
// more of it is kept than that.
class LineSplitter {
 public:
  using OnLine = std::function<void(std::string_view line, bool whole)>;

  LineSplitter(const OnLine& onLine, std::size_t longest) : onLine_(onLine), longest_(longest) {}

  // The next block; its NULs are made blanks in place.
  void Feed(char* data, std::size_t size);
  // The end of the text: a last line without a break is handed on.
  void Finish();

 private:
  void Hand(std::string_view line, bool whole);
  void Keep(const char* begin, const char* end);

  const OnLine& onLine_;
  const std::size_t longest_;
  std::string partial_;   // the start of a line that the next block goes on with
  bool open_ = false;     // a line has begun and no break has ended it yet
  bool cut_ = false;      // the line in partial_ went on beyond longest bytes
  bool afterCr_ = false;  // an LF right here still belongs to the CR before it
};
