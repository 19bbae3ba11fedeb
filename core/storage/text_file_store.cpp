#include "core/storage/text_file_store.h"

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/storage/program_paths.h"
#include "platform/system/folder_entries.h"
#include "platform/system/process_paths.h"
#include "platform/system/shared_files.h"

#include <algorithm>
#include <cerrno>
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
// is one that cannot be read, and the step that needed it gives false.
template <typename Step>
bool WithoutThrowing(const Step& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// The one place where a line is made fit for a text file: a line break or a NUL inside a line
// would split it, or cut it, the next time the file is read, so each becomes a blank.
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

// Splits text that arrives in blocks into lines exactly as the whole text would split: CR LF,
// a lone CR and a lone LF each end a line; LF CR ends a line and then an empty one; a break at
// the very end adds no empty line. A NUL the file may hold becomes a blank. A line that lies
// inside one block is handed on where it lies; only a line that spans blocks is copied. A line
// longer than longest is handed on cut to its first longest bytes, marked as not whole, and no
// more of it is kept than that.
class LineSplitter {
 public:
  using OnLine = std::function<void(std::string_view line, bool whole)>;

  LineSplitter(const OnLine& onLine, std::size_t longest) : onLine_(onLine), longest_(longest) {}

  void Feed(char* data, std::size_t size) {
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

  void Finish() {
    if (open_) Hand(partial_, !cut_);
    partial_.clear();
    open_ = false;
    cut_ = false;
    afterCr_ = false;
  }

 private:
  // The first c in [from, end), or end.
  template <typename Char>
  static Char* Next(Char* from, const char* end, char c) {
    auto* const found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<Char*>(found) : from + (end - from);
  }

  void Hand(std::string_view line, bool whole) {
    if (line.size() > longest_) {
      onLine_(line.substr(0, longest_), false);
    } else {
      onLine_(line, whole);
    }
  }

  // The start of a line that the next block goes on with, never more than longest bytes of it.
  void Keep(const char* begin, const char* end) {
    const std::size_t size = static_cast<std::size_t>(end - begin);
    const std::size_t room = longest_ - std::min(longest_, partial_.size());
    partial_.append(begin, std::min(size, room));
    if (size > room) cut_ = true;
  }

  const OnLine& onLine_;
  const std::size_t longest_;
  std::string partial_;   // the start of a line that the next block goes on with
  bool open_ = false;     // a line has begun and no break has ended it yet
  bool cut_ = false;      // the line in partial_ went on beyond longest bytes
  bool afterCr_ = false;  // an LF right here still belongs to the CR before it
};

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
// large for memory (LineListBudget) is never begun. False, with lines unfinished, when a read
// fails or the list would exceed the budget.
template <typename File>
bool ReadLineList(File& file, LineList& lines) {
  // A line up to the length an empty text has room for lives inside its text object.
  const std::size_t inside = std::string().capacity();
  std::size_t count = 0, heap = 0;
  file.ReadFrom(0);
  if (!SplitFile(file, [&](std::string_view line) {
        ++count;
        if (line.size() > inside) heap += line.size() + 1;
      })) {
    return false;
  }
  if (count * sizeof(std::string) + heap > LineListBudget(file.Size())) return false;
  lines.clear();
  lines.reserve(count);
  file.ReadFrom(0);
  return SplitFile(file, [&lines](std::string_view line) { lines.emplace_back(line); });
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

// Names compare as the Windows-1251 text that the program works in, lowered; a name that does
// not convert without loss compares byte for byte, so that two names that merely share "?" in
// place of foreign letters never match.
struct NameKey {
  bool converted;
  std::string text;
  friend bool operator==(const NameKey&, const NameKey&) = default;
};

NameKey KeyOfName(const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const std::string bytes = ToWin1251(text);
  if (FromWin1251(bytes) != text) return {false, utf8};
  return {true, LowerCase1251(bytes)};
}

// The entry of folder that counts as the present file fileName: a file whose attributes are
// admitted and whose name equals fileName but for case. An entry of exactly that name wins
// over one that differs in case. The names are matched first, so that no other entry is looked
// at (one that hangs when looked at, a stuck network mount, holds up nothing).
std::optional<std::string> FindPresentEntry(const std::string& folder,
                                            const std::string& fileName) {
  if (fileName.empty()) return std::nullopt;
  const NameKey wanted = KeyOfName(fileName);
  std::vector<FolderEntry> entries;
  if (!ReadFolderEntries(folder, entries, [&](const std::string& name) {
        return name == fileName || KeyOfName(name) == wanted;
      })) {
    return std::nullopt;
  }
  std::optional<std::string> found;
  for (const FolderEntry& entry : entries) {
    if (!IntegerInList(entry.attributes, AdmittedFileAttributes())) continue;
    if (entry.name == fileName) return entry.name;
    if (!found) found = entry.name;
  }
  return found;
}

bool HasSeparator(const std::string& path) {
  return path.find_first_of("\\/") != std::string::npos;
}

// The path of the present file that path names, after making its folder the current one.
std::optional<std::string> PresentFilePath(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  if (!SetCurrentFolder(folder + "/")) return std::nullopt;
  const auto entry = FindPresentEntry(".", FileNameOfPath(path));
  if (!entry) return std::nullopt;
  return folder + "/" + *entry;
}

// Where a save of path lands. Names here know no case, as on the system the files come from:
// a save under another case of an existing file's name rewrites that file instead of putting
// a second one beside it.
std::string SaveTarget(const std::string& path) {
  if (PathNamesAnything(path)) return path;
  const bool bare = !HasSeparator(path);
  const std::string folder = bare ? "." : FolderOfPath(path);
  const auto entry = FindPresentEntry(folder.empty() ? "/" : folder, FileNameOfPath(path));
  if (!entry) return path;
  return bare ? *entry : folder + "/" + *entry;
}

// A folder, FIFO, device or dangling link under the name: no save may ever replace it, and no
// attempt could succeed, so there is nothing to wait for.
bool NameHeldByNonFile(const std::string& path) {
  const auto attributes = AttributesOfPath(path);
  if (attributes) return !IntegerInList(*attributes, AdmittedFileAttributes());
  return PathNamesAnything(path);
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

// How many attempts a save makes, and whether it pauses after each that fails.
struct Tries {
  int attempts;
  bool pause;
};
constexpr Tries kDescribedTries{kAttempts, true};
constexpr Tries kOneTry{1, false};

// Holds the file for a save (with the attempts and pauses) and puts under its name what make()
// decides from the held content. make() gives false for a file that cannot be read, or too long
// to be (TooLongToLoad, its own to ask): nothing is written then. kHeld when the last attempt
// failed only because another process held the file.
WriteOutcome ReplaceWithTries(const std::string& path,
                              const std::function<bool(SavingFile&, NewContent&)>& make,
                              Tries tries) {
  if (path.empty()) return WriteOutcome::kFailed;  // no folder to keep files in
  const std::string target = SaveTarget(path);
  if (NameHeldByNonFile(target)) return WriteOutcome::kFailed;
  bool held = false;
  for (int attempt = 0; attempt < tries.attempts; ++attempt) {
    if (const auto file = SavingFile::Open(target, &held)) {
      NewContent content;
      if (!make(*file, content)) return WriteOutcome::kFailed;
      const auto outcome = content.append ? file->Append(content.tail, kBlockSize)
                                          : file->Replace(content.keep, content.tail, kBlockSize);
      switch (outcome) {
        case SavingFile::Outcome::kDone:
          return WriteOutcome::kWritten;
        case SavingFile::Outcome::kFailed:
          return WriteOutcome::kFailed;
        case SavingFile::Outcome::kNameTaken:
          // another copy created the file meanwhile: start again on its content
        case SavingFile::Outcome::kHeld:
          // another process held the fresh file for a moment: as when it holds the file
          held = true;
          break;
      }
    } else if (!held) {
      // A refusal that is not another process's hold (a file this user may not write, a link
      // the save does not follow) would refuse every attempt alike: it is not waited out.
      return WriteOutcome::kFailed;
    }
    if (tries.pause) PauseAfterFailedAttempt();
  }
  return held ? WriteOutcome::kHeld : WriteOutcome::kFailed;
}

bool ReplaceWithRetries(const std::string& path,
                        const std::function<bool(SavingFile&, NewContent&)>& make) {
  return ReplaceWithTries(path, make, kDescribedTries) == WriteOutcome::kWritten;
}

// How the last attempt to hold a file for a load went.
struct LoadRefusal {
  bool tooLong = false;  // longer than can be read (kLargestTextFile)
  bool held = false;     // another process held it: that passes
};

// The file that path names, held for a load (with the given attempts and pauses); null when it
// is not present, cannot be opened, or is too long to be read. refusal, when given, tells why a present file gave null. A copy streams the
// file block by block, so it takes one of any length (anyLength).
std::unique_ptr<LoadingFile> OpenForLoad(const std::string& path, bool& present,
                                         LoadRefusal* refusal = nullptr,
                                         Tries tries = kDescribedTries, bool anyLength = false) {
  present = false;
  if (path.empty()) return nullptr;  // no folder to keep files in
  const auto found = PresentFilePath(path);
  present = found.has_value();
  if (!found) return nullptr;
  std::unique_ptr<LoadingFile> file;
  bool held = false;
  for (int attempt = 0; attempt < tries.attempts && !file; ++attempt) {
    file = LoadingFile::Open(*found, &held);
    if (!file && tries.pause) PauseAfterFailedAttempt();
  }
  if (!file && refusal != nullptr) refusal->held = held;
  if (file && !anyLength && file->Size() > kLargestTextFile) {
    if (refusal != nullptr) refusal->tooLong = true;
    return nullptr;
  }
  return file;
}

}  // namespace

const std::vector<std::int64_t>& AdmittedFileAttributes() {
  // The attribute values under which a plain file shows up on the systems the files come
  // from; anything else (a folder, a device, an encrypted or offline file) is no file of ours.
  static const std::vector<std::int64_t> admitted = {
      0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,          //
      0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
      0x0080,                                                          //
      0x0120, 0x0121, 0x0122,                                          //
      0x0800,                                                          //
      0x0820, 0x0821, 0x0822, 0x0823, 0x0824, 0x0825, 0x0826,          //
      0x2006,                                                          //
      0x2020, 0x2021, 0x2022, 0x2023, 0x2024, 0x2025, 0x2026,          //
      0x2820, 0x2821, 0x2822,
  };
  return admitted;
}

std::string SaveTargetOf(const std::string& path) {
  std::string target = path;
  WithoutThrowing([&] {
    target = SaveTarget(path);
    return true;
  });
  return target;
}

bool FileIsPresent(const std::string& path) {
  return WithoutThrowing([&] { return PresentFilePath(path).has_value(); });
}

bool LoadTextFile(LineList& lines, const std::string& path) {
  return WithoutThrowing([&] {
    bool present = false;
    const auto file = OpenForLoad(path, present);
    if (!present) lines.clear();
    LineList loaded;
    // Half a file read as if it were the whole would be written back as the whole one day.
    if (!file || !ReadLineList(*file, loaded)) return false;
    lines = std::move(loaded);
    return true;
  });
}

bool ReadTextLines(const std::string& path, const std::function<void(std::string_view)>& visit) {
  return WithoutThrowing([&] {
    bool present = false;
    const auto file = OpenForLoad(path, present);
    return file && SplitFile(*file, visit);
  });
}

StreamedRead ReadTextLineStarts(const std::string& path, std::size_t longest,
                                const std::function<void(std::string_view, bool)>& visit,
                                bool waitOutHolds) {
  StreamedRead outcome = StreamedRead::kUnreadable;
  WithoutThrowing([&] {
    // Asked before the search for the file, which makes its folder the current one.
    const bool named = PathNamesAnything(path);
    bool present = false;
    LoadRefusal refusal;
    const auto file =
        OpenForLoad(path, present, &refusal, waitOutHolds ? kDescribedTries : kOneTry);
    if (!present) {
      outcome = named ? StreamedRead::kNotAFile : StreamedRead::kMissing;
    } else if (file == nullptr) {
      outcome = refusal.tooLong ? StreamedRead::kTooLong : StreamedRead::kUnreadable;
    } else if (SplitFile(*file, visit, longest)) {
      outcome = StreamedRead::kRead;
    }
    return outcome == StreamedRead::kRead;
  });
  return outcome;
}

bool SaveTextFile(const LineList& lines, const std::string& path) {
  return WithoutThrowing([&] {
    std::string text = JoinLines(lines);
    return ReplaceWithRetries(path, [&text](SavingFile& file, NewContent& content) {
      // A file that cannot be read is never written over, even where nothing of it is needed.
      if (TooLongToLoad(file)) return false;
      content.tail = text;  // not copied: the list's text can be the largest thing in memory
      return true;
    });
  });
}

bool RewriteTextFile(const std::string& path, const std::function<void(std::string_view)>& visit,
                     const std::function<LineList()>& make) {
  return WithoutThrowing([&] {
    return ReplaceWithRetries(path, [&](SavingFile& file, NewContent& content) {
      // never replace what could not be read
      if (TooLongToLoad(file) || !SplitFile(file, visit)) return false;
      content.Set(JoinLines(make()));
      return true;
    });
  });
}

bool UpdateTextFile(const std::string& path, const std::function<void(LineList&)>& change) {
  return WithoutThrowing([&] {
    return ReplaceWithRetries(path, [&change](SavingFile& file, NewContent& content) {
      LineList lines;
      // never replace what could not be read
      if (TooLongToLoad(file) || !ReadLineList(file, lines)) return false;
      change(lines);
      content.Set(JoinLines(lines));
      return true;
    });
  });
}

namespace {

// No room (a full disk, a quota) and a failing read or write of the disk do not last: a copy that
// met them is made again later.
bool CopyMayPassLater(int error) {
  if (error == ENOSPC || error == EIO) return true;
#ifdef EDQUOT  // not on Windows
  if (error == EDQUOT) return true;
#endif
  return false;
}

}  // namespace

bool CopyTextFile(const std::string& from, const std::string& to) {
  return CopyTextFileTelling(from, to, /*waitOutHolds=*/true) == CopyOutcome::kCopied;
}

CopyOutcome CopyTextFileTelling(const std::string& from, const std::string& to, bool waitOutHolds,
                                bool lookOnly) {
  CopyOutcome outcome = CopyOutcome::kFailed;
  // Names know no case here as everywhere: ИСТОРИЯ.TXT under the name to is the file there, and
  // a copy beside it would hide it.
  const auto nameTaken = [&to] { return PathNamesAnything(to) || SaveTargetOf(to) != to; };
  WithoutThrowing([&] {
    if (to.empty()) return false;
    if (nameTaken()) {
      outcome = CopyOutcome::kNothing;
      return false;
    }
    bool present = false;
    LoadRefusal refusal;
    const auto file = OpenForLoad(from, present, &refusal, waitOutHolds ? kDescribedTries : kOneTry,
                                  /*anyLength=*/true);
    if (!present) {
      outcome = CopyOutcome::kNothing;
    } else if (!file) {
      outcome = refusal.held ? CopyOutcome::kHeld : CopyOutcome::kUnreadable;
    } else if (lookOnly) {
      outcome = CopyOutcome::kCopied;
    } else {
      // A fresh copy that another process held for a moment (a virus scanner looking at the new
      // file) is made again, as a held file is opened again.
      const Tries tries = waitOutHolds ? kDescribedTries : kOneTry;
      bool held = false;
      bool copied = false;
      for (int attempt = 0; attempt < tries.attempts; ++attempt) {
        copied = file->CopyToFreeName(to, kBlockSize, &held);
        if (copied || !held) break;
        if (tries.pause) PauseAfterFailedAttempt();
      }
      if (copied) {
        outcome = CopyOutcome::kCopied;
      } else if (held) {
        outcome = CopyOutcome::kHeld;
      } else {
        const int error = errno;
        // Another copy of the program may have put a file under the name meanwhile. No room and
        // a failing read pass: the copy is made again later, never given up for good.
        if (nameTaken()) {
          outcome = CopyOutcome::kNothing;
        } else if (CopyMayPassLater(error)) {
          outcome = CopyOutcome::kNotNow;
        } else {
          outcome = CopyOutcome::kFailed;
        }
      }
    }
    return true;
  });
  return outcome;
}

WriteOutcome AppendTextLines(const std::string& path, const LineList& lines, bool waitOutHolds) {
  WriteOutcome outcome = WriteOutcome::kFailed;
  WithoutThrowing([&] {
    const std::string added = JoinLines(lines);
    outcome = ReplaceWithTries(
        path,
        [&added](SavingFile& file, NewContent& content) {
          content.tail = added;
          if (!file.existed()) return true;
          if (TooLongToLoad(file)) {
            // Past the length that could be loaded nothing of it is read but its last bytes, so
            // that an append costs the same however long the journal has grown. A last line
            // that a kill cut gets its line end first, as a rewrite below that length gives it.
            const std::uint64_t size = file.Size();
            char last[2] = {0, 0};
            file.ReadFrom(size - 2);
            if (file.Read(last, 2) != 2) return false;  // never add to what could not be read
            if (last[1] == '\r') {
              content.Set("\n" + added);
            } else if (last[1] != '\n') {
              content.Set("\r\n" + added);
            }
            content.append = true;
            return true;
          }
          const FormScan scan = ScanWrittenForm(file);
          if (!scan.read) return false;  // never replace what could not be read
          if (scan.written) {
            // The journal's usual case: only the new lines' bytes are added, however long it
            // is, even past the length that could be loaded, since nothing of it is in memory.
            content.append = true;
            return true;
          }
          // From the first line not in the written form on, the lines are split and joined
          // again; measured first, so that the text gets its room once.
          std::size_t size = 0;
          file.ReadFrom(scan.firstChangedLine);
          if (!SplitFile(file, [&size](std::string_view l) { size += l.size() + 2; })) {
            return false;
          }
          std::string rewritten;
          rewritten.reserve(size + added.size());
          file.ReadFrom(scan.firstChangedLine);
          if (!SplitFile(file, [&rewritten](std::string_view l) {
                rewritten += l;
                rewritten += "\r\n";
              })) {
            return false;
          }
          rewritten += added;
          content.keep = scan.firstChangedLine;
          content.Set(std::move(rewritten));
          return true;
        },
        waitOutHolds ? kDescribedTries : kOneTry);
    return true;
  });
  return outcome;
}

bool AppendTextLine(const std::string& path, const std::string& line) {
  return AppendTextLines(path, {line}, /*waitOutHolds=*/true) == WriteOutcome::kWritten;
}
