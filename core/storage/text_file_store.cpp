#include "core/storage/text_file_store.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/storage/file_names.h"
#include "core/storage/program_paths.h"
#include "core/storage/text_lines.h"
#include "platform/system/folder_entries.h"
#include "platform/system/process_paths.h"
#include "platform/system/shared_files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::size_t kBlockSize = 61440;
constexpr int kAttempts = 300;

// Another copy of the program may hold the file for a moment; a random pause keeps two copies
// that collide from colliding again in step.
void PauseAfterFailedAttempt() {
  std::this_thread::sleep_for(std::chrono::milliseconds(ProgramGenerator().draw(10)));
}

// A file too long to be read into memory shows up as memory that cannot be had; such a file
// is one that cannot be read (kTooLong), and nothing is written over it.
template <typename Step>
FileStatus WithoutThrowing(const Step& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return FileStatus::kTooLong;
  } catch (const std::length_error&) {
    return FileStatus::kTooLong;
  }
}

// What a failed read of a held file counts as.
FileStatus ReadStatus(bool read) { return read ? FileStatus::kDone : FileStatus::kReadError; }


// Hands every line of what file holds, from where it stands, to visit (each cut to longest
// bytes); false when a read fails (the lines visited so far are then no file's lines).
template <typename File>
bool SplitFile(File& file, const LineSplitter::OnLine& visit, std::size_t longest) {
  std::vector<char> buffer(kBlockSize);
  LineSplitter splitter(visit, longest);
  for (;;) {
    const long count = file.Read(buffer.data(), buffer.size());
    if (count < 0) return false;
    if (count == 0) break;
    splitter.Feed(buffer.data(), static_cast<std::size_t>(count));
  }
  splitter.Finish();
  return true;
}

// SplitFile with every line whole.
template <typename File>
bool SplitFile(File& file, const std::function<void(std::string_view)>& visit) {
  return SplitFile(
      file, [&visit](std::string_view line, bool) { visit(line); },
      std::numeric_limits<std::size_t>::max());
}

// The lines of what file holds, from its first byte. Measured first, so that the list gets
// its room once and never holds two copies of itself while it grows, and so that a list too
// large for memory (LineListBudget) is never begun (kTooLong). With lines unfinished when a
// read fails or the list would exceed the budget.
template <typename File>
FileStatus ReadLineList(File& file, LineList& lines) {
  // A line up to the length an empty text has room for lives inside its text object.
  const std::size_t inside = std::string().capacity();
  std::size_t count = 0, heap = 0;
  file.ReadFrom(0);
  if (!SplitFile(file, [&](std::string_view line) {
        ++count;
        if (line.size() > inside) heap += line.size() + 1;
      })) {
    return FileStatus::kReadError;
  }
  if (count * sizeof(std::string) + heap > LineListBudget(file.Size())) return FileStatus::kTooLong;
  lines.clear();
  lines.reserve(count);
  file.ReadFrom(0);
  return ReadStatus(
      SplitFile(file, [&lines](std::string_view line) { lines.emplace_back(line); }));
}

// Where the held file stops being in the written form (lines free of NUL, each ended by CR LF):
// the start of the first line that is not. Such a prefix comes back byte for byte when split and
// joined again, so only what follows it has to be rewritten.
struct FormScan {
  bool read = false;     // false: a read failed
  bool written = false;  // the whole file is in the written form
  std::uint64_t firstChangedLine = 0;
};

FormScan ScanWrittenForm(SavingFile& file) {
  std::vector<char> buffer(kBlockSize);
  std::uint64_t position = 0, lineStart = 0;
  bool afterCr = false;
  for (;;) {
    const long count = file.Read(buffer.data(), buffer.size());
    if (count < 0) return {};
    if (count == 0) break;
    for (long i = 0; i < count; ++i) {
      const char c = buffer[static_cast<std::size_t>(i)];
      if (afterCr) {
        if (c != '\n') return {true, false, lineStart};
        afterCr = false;
        lineStart = position + static_cast<std::uint64_t>(i) + 1;
      } else if (c == '\r') {
        afterCr = true;
      } else if (c == '\n' || c == '\0') {
        return {true, false, lineStart};
      }
    }
    position += static_cast<std::uint64_t>(count);
  }
  if (afterCr || lineStart != position) return {true, false, lineStart};
  return {true, true, position};
}


// What a held file becomes: its first keep bytes followed by tail, or, with append, tail added
// at its end in place. tail is text, or bytes the caller keeps alive.
struct NewContent {
  std::uint64_t keep = 0;
  std::string text;
  std::string_view tail;
  bool append = false;

  void Set(std::string bytes) {
    text = std::move(bytes);
    tail = text;
  }
};

// A held file too long to be read into memory (kLargestTextFile): nothing that needs it loaded
// may replace it.
bool TooLongToLoad(const SavingFile& file) { return file.Size() > kLargestTextFile; }

// How many attempts a step makes, and whether it pauses after each that fails.
struct Tries {
  int attempts;
  bool pause;
};
constexpr Tries kDescribedTries{kAttempts, true};
constexpr Tries kOneTry{1, false};

Tries TriesFor(bool waitOutHolds) { return waitOutHolds ? kDescribedTries : kOneTry; }

using MakeContent = std::function<FileStatus(SavingFile&, NewContent&)>;

// Holds the file for a save (with the attempts and pauses) and puts under its name what make()
// decides from the held content. make() gives anything but kDone for a file that cannot be read,
// or too long to be (TooLongToLoad, its own to ask): nothing is written then. Only a hold is
// tried again (another process holds the file, or put a file under the free name meanwhile);
// every other refusal would refuse every attempt alike.
FileStatus ReplaceWithTries(const std::string& path, const MakeContent& make, Tries tries) {
  if (path.empty()) return FileStatus::kRefused;  // no folder to keep files in
  const std::string target = SaveTarget(path);
  if (NameHeldByNonFile(target)) return FileStatus::kNotAFile;
  FileStatus status = FileStatus::kHeld;
  for (int attempt = 0; attempt < tries.attempts; ++attempt) {
    const auto opened = SavingFile::Open(target);
    status = opened.status;
    if (opened.file) {
      NewContent content;
      status = make(*opened.file, content);
      if (status != FileStatus::kDone) return status;
      status = content.append ? opened.file->Append(content.tail, kBlockSize)
                              : opened.file->Replace(content.keep, content.tail, kBlockSize);
      // Another copy created the file meanwhile: start again on its content.
      if (status == FileStatus::kNameTaken) status = FileStatus::kHeld;
    }
    if (status != FileStatus::kHeld) return status;
    if (tries.pause) PauseAfterFailedAttempt();
  }
  return status;
}

// The file that path names, held for a load (with the given attempts and pauses), or why not:
// kMissing when nothing carries the name, kNotAFile when something that is no file of ours does,
// kTooLong past the length that can be read (unless anyLength: a copy streams the file block by
// block, so it takes one of any length).
OpenedFile<LoadingFile> OpenForLoad(const std::string& path, Tries tries = kDescribedTries,
                                    bool anyLength = false,
                                    LoadingFile::Links links = LoadingFile::Links::kAll) {
  if (path.empty()) return {nullptr, FileStatus::kMissing};  // no folder to keep files in
  // Asked before the search for the file, which makes its folder the current one.
  const bool named = PathNamesAnything(path);
  const auto found = PresentFilePath(path);
  if (!found) return {nullptr, named ? FileStatus::kNotAFile : FileStatus::kMissing};
  OpenedFile<LoadingFile> opened{nullptr, FileStatus::kHeld};
  for (int attempt = 0; attempt < tries.attempts; ++attempt) {
    opened = LoadingFile::Open(*found, links);
    if (opened.status != FileStatus::kHeld) break;
    if (tries.pause) PauseAfterFailedAttempt();
  }
  if (opened.file && !anyLength && opened.file->Size() > kLargestTextFile) {
    return {nullptr, FileStatus::kTooLong};
  }
  return opened;
}

}  // namespace

std::string SaveTargetOf(const std::string& path) {
  std::string target = path;
  WithoutThrowing([&] {
    target = SaveTarget(path);
    return FileStatus::kDone;
  });
  return target;
}

bool FileIsPresent(const std::string& path) {
  return WithoutThrowing([&] {
           return PresentFilePath(path) ? FileStatus::kDone : FileStatus::kMissing;
         }) == FileStatus::kDone;
}

FileStatus LoadTextFile(LineList& lines, const std::string& path) {
  return WithoutThrowing([&] {
    const auto opened = OpenForLoad(path);
    if (opened.status == FileStatus::kMissing) lines.clear();
    if (!opened.file) return opened.status;
    LineList loaded;
    // Half a file read as if it were the whole would be written back as the whole one day.
    const FileStatus read = ReadLineList(*opened.file, loaded);
    if (read == FileStatus::kDone) lines = std::move(loaded);
    return read;
  });
}

FileStatus ReadTextLines(const std::string& path,
                         const std::function<void(std::string_view)>& visit) {
  return WithoutThrowing([&] {
    const auto opened = OpenForLoad(path);
    if (!opened.file) return opened.status;
    return ReadStatus(SplitFile(*opened.file, visit));
  });
}

FileStatus ReadTextLineStarts(const std::string& path, std::size_t longest,
                              const std::function<void(std::string_view, bool)>& visit,
                              bool waitOutHolds) {
  return WithoutThrowing([&] {
    const auto opened = OpenForLoad(path, TriesFor(waitOutHolds));
    if (!opened.file) return opened.status;
    return ReadStatus(SplitFile(*opened.file, visit, longest));
  });
}

FileStatus SaveTextFile(const LineList& lines, const std::string& path) {
  return WithoutThrowing([&] {
    std::string text = JoinLines(lines);
    return ReplaceWithTries(
        path,
        [&text](SavingFile& file, NewContent& content) {
          // A file that cannot be read is never written over, even where nothing of it is needed.
          if (TooLongToLoad(file)) return FileStatus::kTooLong;
          content.tail = text;  // not copied: the list's text can be the largest thing in memory
          return FileStatus::kDone;
        },
        kDescribedTries);
  });
}

FileStatus RewriteTextFile(const std::string& path,
                           const std::function<void(std::string_view)>& visit,
                           const std::function<LineList()>& make) {
  return WithoutThrowing([&] {
    return ReplaceWithTries(
        path,
        [&](SavingFile& file, NewContent& content) {
          // never replace what could not be read
          if (TooLongToLoad(file)) return FileStatus::kTooLong;
          if (!SplitFile(file, visit)) return FileStatus::kReadError;
          content.Set(JoinLines(make()));
          return FileStatus::kDone;
        },
        kDescribedTries);
  });
}

FileStatus UpdateTextFile(const std::string& path, const std::function<void(LineList&)>& change) {
  return WithoutThrowing([&] {
    return ReplaceWithTries(
        path,
        [&change](SavingFile& file, NewContent& content) {
          LineList lines;
          // never replace what could not be read
          if (TooLongToLoad(file)) return FileStatus::kTooLong;
          const FileStatus read = ReadLineList(file, lines);
          if (read != FileStatus::kDone) return read;
          change(lines);
          content.Set(JoinLines(lines));
          return FileStatus::kDone;
        },
        kDescribedTries);
  });
}

FileStatus CopyTextFile(const std::string& from, const std::string& to, bool waitOutHolds,
                        bool lookOnly) {
  // Names know no case here as everywhere: ИСТОРИЯ.TXT under the name to is the file there, and
  // a copy beside it would hide it.
  const auto nameTaken = [&to] { return PathNamesAnything(to) || SaveTargetOf(to) != to; };
  return WithoutThrowing([&] {
    if (to.empty()) return FileStatus::kRefused;
    if (nameTaken()) return FileStatus::kNameTaken;
    const Tries tries = TriesFor(waitOutHolds);
    // The copy starts from the file a save of the name would write (the home choice judged the
    // name so), never through a link it refused.
    const auto opened =
        OpenForLoad(from, tries, /*anyLength=*/true, LoadingFile::Links::kAsSave);
    if (!opened.file || lookOnly) return opened.status;
    // A fresh copy that another process held for a moment (a virus scanner looking at the new
    // file) is made again, as a held file is opened again.
    FileStatus status = FileStatus::kHeld;
    for (int attempt = 0; attempt < tries.attempts; ++attempt) {
      status = opened.file->CopyToFreeName(to, kBlockSize);
      if (status != FileStatus::kHeld) break;
      if (tries.pause) PauseAfterFailedAttempt();
    }
    return status;
  });
}

FileStatus AppendTextLines(const std::string& path, const LineList& lines, bool waitOutHolds) {
  return WithoutThrowing([&] {
    const std::string added = JoinLines(lines);
    return ReplaceWithTries(
        path,
        [&added](SavingFile& file, NewContent& content) {
          content.tail = added;
          if (!file.existed()) return FileStatus::kDone;
          if (TooLongToLoad(file)) {
            // Past the length that could be loaded nothing of it is read but its last bytes, so
            // that an append costs the same however long the journal has grown. A last line
            // that a kill cut gets its line end first, as a rewrite below that length gives it.
            const std::uint64_t size = file.Size();
            char last[2] = {0, 0};
            file.ReadFrom(size - 2);
            // never add to what could not be read
            if (file.Read(last, 2) != 2) return FileStatus::kReadError;
            if (last[1] == '\r') {
              content.Set("\n" + added);
            } else if (last[1] != '\n') {
              content.Set("\r\n" + added);
            }
            content.append = true;
            return FileStatus::kDone;
          }
          const FormScan scan = ScanWrittenForm(file);
          if (!scan.read) return FileStatus::kReadError;  // never replace what could not be read
          if (scan.written) {
            // The journal's usual case: only the new lines' bytes are added, however long it
            // is, even past the length that could be loaded, since nothing of it is in memory.
            content.append = true;
            return FileStatus::kDone;
          }
          // From the first line not in the written form on, the lines are split and joined
          // again; measured first, so that the text gets its room once.
          std::size_t size = 0;
          file.ReadFrom(scan.firstChangedLine);
          if (!SplitFile(file, [&size](std::string_view l) { size += l.size() + 2; })) {
            return FileStatus::kReadError;
          }
          std::string rewritten;
          rewritten.reserve(size + added.size());
          file.ReadFrom(scan.firstChangedLine);
          if (!SplitFile(file, [&rewritten](std::string_view l) {
                rewritten += l;
                rewritten += "\r\n";
              })) {
            return FileStatus::kReadError;
          }
          rewritten += added;
          content.keep = scan.firstChangedLine;
          content.Set(std::move(rewritten));
          return FileStatus::kDone;
        },
        TriesFor(waitOutHolds));
  });
}

FileStatus AppendTextLine(const std::string& path, const std::string& line) {
  return AppendTextLines(path, {line}, /*waitOutHolds=*/true);
}
