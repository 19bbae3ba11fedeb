#include "platform/system/in_place_rewrite.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Writes bytes at offset in pieces that each end with a line (at most blockSize long, unless a
// single line is longer: that line goes in one piece), so that between two writes the file never
// ends in a cut line that could read as another.
// The length of the piece of bytes from done on that ends with a line: at most blockSize long,
// unless a single line is longer; that line then makes the piece, however long it is.
std::size_t WholeLinesPiece(std::string_view bytes, std::size_t done, std::size_t blockSize) {
  const std::size_t piece = std::min(blockSize, bytes.size() - done);
  if (done + piece == bytes.size()) return piece;
  const auto lastBreak = bytes.substr(done, piece).find_last_of('\n');
  if (lastBreak != std::string_view::npos) return lastBreak + 1;
  const auto nextBreak = bytes.find('\n', done + piece);
  return (nextBreak == std::string_view::npos ? bytes.size() : nextBreak + 1) - done;
}

bool WriteWholeLines(HeldFileAccess& file, std::string_view bytes, std::uint64_t offset,
                     std::size_t blockSize) {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t piece = WholeLinesPiece(bytes, done, blockSize);
    if (!file.WriteAt(bytes.substr(done, piece), offset + done, piece)) return false;
    done += piece;
  }
  return true;
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool RewriteInPlace(HeldFileAccess& file, std::uint64_t keep, std::string_view tail,
                    std::size_t blockSize) {
  const std::uint64_t oldSize = file.Size();
  const std::uint64_t newSize = keep + tail.size();
  if (keep > oldSize) return false;

  // The first byte that changes: the bytes of tail that the file already holds stay untouched.
  std::uint64_t first = keep;
  {
    std::vector<char> buffer(blockSize);
    while (first < std::min(oldSize, newSize)) {
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(blockSize, std::min(oldSize, newSize) - first));
      const long got = file.ReadAt(buffer.data(), want, first);
      if (got <= 0) return false;
      const char* const expected = tail.data() + (first - keep);
      const auto differ = std::mismatch(buffer.data(), buffer.data() + got, expected);
      first += static_cast<std::uint64_t>(differ.first - buffer.data());
      if (differ.first != buffer.data() + got) break;
    }
  }
  if (first == newSize && newSize == oldSize) return true;

  // The rewrite starts where the line that holds the first change starts (keep is always a line
  // start), so that only whole lines ever move.
  std::uint64_t start = first;
  {
    const std::string_view same = tail.substr(0, static_cast<std::size_t>(first - keep));
    const auto lastBreak = same.find_last_of('\n');
    start = lastBreak == std::string_view::npos ? keep : keep + lastBreak + 1;
  }
  const std::string_view added = tail.substr(static_cast<std::size_t>(start - keep));

  // Every old byte from there on, to put back should a write, the cut or a flush fail.
  std::string previous(static_cast<std::size_t>(oldSize - start), '\0');
  for (std::size_t done = 0; done < previous.size();) {
    const long got = file.ReadAt(previous.data() + done,
                                 std::min(blockSize, previous.size() - done), start + done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  const auto restore = [&] {
    (void)file.WriteAt(previous, start, blockSize);
    (void)file.Cut(oldSize);
    (void)file.Flush();
    return false;
  };

  // Only lines added at the end (the journal's usual case): the old bytes stay where they are,
  // and a process killed while writing leaves at most the last new line cut. Room first: a disk
  // that cannot take what is about to be added says so before any change.
  if (previous.empty()) {
    if (!file.Reserve(oldSize, added.size())) return false;
    if (!WriteWholeLines(file, added, start, blockSize) || !file.Flush()) return restore();
    return true;
  }
  // Only lines taken away at the end.
  if (added.empty()) {
    if (!file.Cut(newSize) || !file.Flush()) return restore();
    return true;
  }

  // Anything else would write new bytes over old ones not yet read, and a process killed then
  // would leave old lines lost. So the new lines first go after the old ones, as a copy; only
  // once that copy stands on the disk are they written at their place, and then the copy is cut
  // away. At every moment the file holds every old line, in its old form or in the new one (a
  // line may show twice after a kill, never not at all), and the new lines, complete, after the
  // old ones: a settings file then gives the new values, never some of each.
  const bool oldEndsLine =
      previous.back() == '\n' || (previous.back() == '\r' && added.front() != '\n');
  const std::string_view lineEnd = oldEndsLine ? std::string_view() : std::string_view("\r\n");
  if (!file.Reserve(oldSize, lineEnd.size() + added.size())) return false;
  if (!file.WriteAt(lineEnd, oldSize, blockSize) ||
      !WriteWholeLines(file, added, oldSize + lineEnd.size(), blockSize) || !file.Flush()) {
    return restore();
  }
  // At their place in pieces that end with a line, so that between two writes no new line is
  // cut. What follows a piece, though, would begin inside a line that stood there (an old line,
  // or one of the copy), and such a rest reads as a line that was never written ("ayer13 :> ..."
  // of "player13 :> ..."). So each piece carries with it, in the same write, line breaks over
  // that rest up to its line's own break: the rest becomes empty lines, which no reader takes
  // for anything. The line they cover is already in the copy, or already written at its place.
  // What the file holds from start on, as the writes leave it:
  std::string image = previous;
  image += lineEnd;
  image += added;
  for (std::size_t done = 0; done < added.size();) {
    const std::size_t piece = WholeLinesPiece(added, done, blockSize);
    const std::size_t end = done + piece;
    std::size_t fill = 0;
    const bool lineStartsThere = end >= image.size() || image[end - 1] == '\n' ||
                                 (image[end - 1] == '\r' && image[end] != '\n');
    if (!lineStartsThere) {
      std::size_t stop = end;
      while (stop < image.size() && !IsBreak(image[stop])) ++stop;
      fill = stop - end;
    }
    std::string write(added.substr(done, piece));
    write.append(fill, '\n');
    if (!file.WriteAt(write, start + done, write.size())) return restore();
    image.replace(done, write.size(), write);
    done = end;
  }
  if (!file.Flush() || !file.Cut(newSize) || !file.Flush()) return restore();
  return true;
}
