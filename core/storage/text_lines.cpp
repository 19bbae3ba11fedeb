#include "core/storage/text_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// The first c in [from, end), or end.
template <typename Char>
Char* Next(Char* from, const char* end, char c) {
  auto* const found = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return found != nullptr ? static_cast<Char*>(found) : from + (end - from);
}


}  // namespace

void CleanLineBytes(char* begin, char* end) {
  for (char* c = begin; c != end; ++c) {
    if (*c == '\r' || *c == '\n' || *c == '\0') *c = ' ';
  }
}

std::string JoinLines(const LineList& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    const std::size_t start = text.size();
    text += line;
    CleanLineBytes(text.data() + start, text.data() + text.size());
    text += "\r\n";
  }
  return text;
}


void LineSplitter::Feed(char* data, std::size_t size) {
  const char* const end = data + size;
  for (char* nul = Next(data, end, '\0'); nul != end; nul = Next(nul + 1, end, '\0')) *nul = ' ';
  const char* position = data;
  // The next CR and the next LF at or after position, each searched for again only once
  // position has passed it: a block whose lines all end in one kind of break is still read
  // through once for the other, not once a line.
  const char* cr = Next(data, end, '\r');
  const char* lf = Next(data, end, '\n');
  while (position < end) {
    if (afterCr_) {
      afterCr_ = false;
      if (*position == '\n') {
        ++position;
        continue;
      }
    }
    if (cr < position) cr = Next(position, end, '\r');
    if (lf < position) lf = Next(position, end, '\n');
    const char* const stop = std::min(cr, lf);
    if (stop == end) {
      Keep(position, stop);
      open_ = true;
      break;
    }
    if (partial_.empty() && !cut_) {
      Hand(std::string_view(position, static_cast<std::size_t>(stop - position)), true);
    } else {
      Keep(position, stop);
      Hand(partial_, !cut_);
      partial_.clear();
      cut_ = false;
    }
    open_ = false;
    afterCr_ = *stop == '\r';
    position = stop + 1;
  }
}


void LineSplitter::Finish() {
  if (open_) Hand(partial_, !cut_);
  partial_.clear();
  open_ = false;
  cut_ = false;
  afterCr_ = false;
}


void LineSplitter::Hand(std::string_view line, bool whole) {
  if (line.size() > longest_) {
    onLine_(line.substr(0, longest_), false);
  } else {
    onLine_(line, whole);
  }
}


// The start of a line that the next block goes on with, never more than longest bytes of it.
void LineSplitter::Keep(const char* begin, const char* end) {
  const std::size_t size = static_cast<std::size_t>(end - begin);
  const std::size_t room = longest_ - std::min(longest_, partial_.size());
  partial_.append(begin, std::min(size, room));
  if (size > room) cut_ = true;
}

