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

FileStatus WriteWholeLines(HeldFileAccess& file, std::string_view bytes, std::uint64_t offset,
                           std::size_t blockSize) {
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t piece = WholeLinesPiece(bytes, done, blockSize);
    const FileStatus written = file.WriteAt(bytes.substr(done, piece), offset + done, piece);
    if (written != FileStatus::kDone) return written;
    done += piece;
  }
  return FileStatus::kDone;
}

// Whether bytes stand whole at a line start somewhere at or after from, as the file stands now.
FileStatus StandsWhole(HeldFileAccess& file, std::uint64_t from, std::string_view bytes) {
  // One byte before from, so that a match at from is known to start a line.
  const std::uint64_t start = from > 0 ? from - 1 : 0;
  std::string region;
  const FileStatus read = file.ReadToEnd(start, region);
  if (read != FileStatus::kDone) return read;
  for (std::size_t at = region.find(bytes); at != std::string::npos;
       at = region.find(bytes, at + 1)) {
    // Where the file ended when the bytes were written, or after a line of another copy's; bytes
    // that begin by ending the last line stand anywhere.
    const bool lineStart = start + at == from || (at > 0 && region[at - 1] == '\n') ||
                           bytes.front() == '\r' || bytes.front() == '\n';
    if (lineStart && start + at >= from) return FileStatus::kDone;
  }
  return FileStatus::kWriteError;
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// After a failed append: cuts the file back to from where all it holds after from is a piece of
// ours (a write that stopped midway), so that no cut line stays. Lines of another copy there (on
// a share whose locks do not exclude) are never cut away: the piece then stays.
void CutOwnPieceAway(HeldFileAccess& file, std::uint64_t from, std::string_view bytes) {
  const std::uint64_t size = file.Size();
  if (size <= from) return;
  std::string after(static_cast<std::size_t>(std::min<std::uint64_t>(size - from, bytes.size() + 1)),
                    '\0');
  for (std::size_t done = 0; done < after.size();) {
    const long got = file.ReadAt(after.data() + done, after.size() - done, from + done);
    if (got <= 0) return;
    done += static_cast<std::size_t>(got);
  }
  if (size - from <= bytes.size() && bytes.substr(0, after.size()) == after) {
    (void)file.Cut(from);
    (void)file.Flush();
  }
}

// Appends bytes at the real end and checks they stand whole after from, as AppendInPlace.
FileStatus AppendWholeLines(HeldFileAccess& file, std::uint64_t from, std::string_view bytes) {
  if (bytes.empty()) return FileStatus::kDone;
  FileStatus status = FileStatus::kWriteError;
  for (int tries = 0; tries < 3; ++tries) {
    status = file.AppendAtEnd(bytes);
    if (status != FileStatus::kDone) return status;
    status = file.Flush();
    if (status != FileStatus::kDone) return status;
    status = StandsWhole(file, from, bytes);
    if (status == FileStatus::kDone) return status;
  }
  return status;
}

}  // namespace

FileStatus RewriteInPlace(HeldFileAccess& file, std::uint64_t keep, std::string_view tail,
                          std::size_t blockSize) {
  const std::uint64_t oldSize = file.Size();
  const std::uint64_t newSize = keep + tail.size();
  if (keep > oldSize) return FileStatus::kReadError;

  // The first byte that changes: the bytes of tail that the file already holds stay untouched.
  std::uint64_t first = keep;
  {
    std::vector<char> buffer(blockSize);
    while (first < std::min(oldSize, newSize)) {
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(blockSize, std::min(oldSize, newSize) - first));
      const long got = file.ReadAt(buffer.data(), want, first);
      if (got <= 0) return FileStatus::kReadError;
      const char* const expected = tail.data() + (first - keep);
      const auto differ = std::mismatch(buffer.data(), buffer.data() + got, expected);
      first += static_cast<std::uint64_t>(differ.first - buffer.data());
      if (differ.first != buffer.data() + got) break;
    }
  }
  if (first == newSize && newSize == oldSize) return FileStatus::kDone;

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
    if (got <= 0) return FileStatus::kReadError;
    done += static_cast<std::size_t>(got);
  }
  // Puts the old bytes back after a failed step, and gives that step's status.
  const auto restore = [&](FileStatus failed) {
    (void)file.WriteAt(previous, start, blockSize);
    (void)file.Cut(oldSize);
    (void)file.Flush();
    return failed;
  };

  // Only lines added at the end (the journal's usual case): the old bytes stay where they are,
  // and a process killed while writing leaves at most the last new line cut. Room first: a disk
  // that cannot take what is about to be added says so before any change.
  if (previous.empty()) return AppendInPlace(file, added);
  // Only lines taken away at the end.
  if (added.empty()) {
    FileStatus status = file.Cut(newSize);
    if (status == FileStatus::kDone) status = file.Flush();
    return status == FileStatus::kDone ? status : restore(status);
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
  const FileStatus reserved = file.Reserve(oldSize, lineEnd.size() + added.size());
  if (reserved != FileStatus::kDone) return reserved;
  {
    FileStatus status = file.WriteAt(lineEnd, oldSize, blockSize);
    if (status == FileStatus::kDone) {
      status = WriteWholeLines(file, added, oldSize + lineEnd.size(), blockSize);
    }
    if (status == FileStatus::kDone) status = file.Flush();
    if (status != FileStatus::kDone) return restore(status);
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
    const FileStatus written = file.WriteAt(write, start + done, write.size());
    if (written != FileStatus::kDone) return restore(written);
    image.replace(done, write.size(), write);
    done = end;
  }
  FileStatus status = file.Flush();
  if (status == FileStatus::kDone) status = file.Cut(newSize);
  if (status == FileStatus::kDone) status = file.Flush();
  return status == FileStatus::kDone ? status : restore(status);
}

FileStatus AppendInPlace(HeldFileAccess& file, std::string_view bytes) {
  const std::uint64_t oldSize = file.Size();
  const FileStatus reserved = file.Reserve(oldSize, bytes.size());
  if (reserved != FileStatus::kDone) return reserved;
  const FileStatus appended = AppendWholeLines(file, oldSize, bytes);
  if (appended != FileStatus::kDone) CutOwnPieceAway(file, oldSize, bytes);
  return appended;
}
