#include "storage/text_file_store.h"

#include "platform/folder_entries.h"
#include "platform/process_paths.h"
#include "platform/shared_files.h"
#include "storage/program_paths.h"
#include "toolkit/random_generator.h"
#include "toolkit/win1251.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

constexpr std::size_t kBlockSize = 61440;
constexpr int kAttempts = 300;

// Another copy of the program may hold the file for a moment; a random pause keeps two copies
// that collide from colliding again in step.
void PauseAfterFailedAttempt() {
  std::this_thread::sleep_for(std::chrono::milliseconds(ProgramGenerator().draw(10)));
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

// CR LF, a lone CR and a lone LF each end a line; LF CR ends a line and then an empty one.
LineList SplitLines(std::string_view text) {
  LineList lines;
  // Exact for the files we write (CR LF) and for LF files; others grow as they must.
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  const char* position = text.data();
  const char* const end = text.data() + text.size();
  while (position < end) {
    const char* stop = position;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    std::string& line = lines.emplace_back(position, stop);
    CleanLineBytes(line.data(), line.data() + line.size());  // a NUL the file may hold
    position = stop;
    if (position < end && *position == '\r') ++position;
    if (position < end && *position == '\n') ++position;
  }
  return lines;
}

// Reads in blocks of kBlockSize into a text that gets the file's length (and room for extra
// bytes) up front: growing a text of megabytes step by step costs more than reading it.
template <typename File>
bool ReadWhole(File& file, std::string& text, std::size_t extra = 0) {
  text.reserve(file.SizeHint() + extra);
  std::vector<char> buffer(kBlockSize);
  for (;;) {
    const long count = file.Read(buffer.data(), buffer.size());
    if (count < 0) return false;
    if (count == 0) return true;
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

// True when the text is exactly what JoinLines writes: lines free of NUL, each ended by CR LF.
// Split and joined again such a text comes back byte for byte, so a line can be added at its
// end without taking it apart.
bool InWrittenForm(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  if (text.find('\0') != std::string_view::npos) return false;
  // Every LF follows a CR and there are as many CRs as LFs: so every CR is followed by an LF.
  if (std::count(text.begin(), text.end(), '\r') != std::count(text.begin(), text.end(), '\n')) {
    return false;
  }
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
       lf = text.find('\n', lf + 1)) {
    if (lf == 0 || text[lf - 1] != '\r') return false;
  }
  return true;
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
// over one that differs in case.
std::optional<std::string> FindPresentEntry(const std::string& folder,
                                            const std::string& fileName) {
  if (fileName.empty()) return std::nullopt;
  std::vector<FolderEntry> entries;
  if (!ReadFolderEntries(folder, entries)) return std::nullopt;
  const NameKey wanted = KeyOfName(fileName);
  std::optional<std::string> found;
  for (const FolderEntry& entry : entries) {
    if (!IntegerInList(entry.attributes, AdmittedFileAttributes())) continue;
    if (entry.name == fileName) return entry.name;
    if (!found && KeyOfName(entry.name) == wanted) found = entry.name;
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

// Holds the file for a save (with the attempts and pauses) and puts the text that make() builds
// from the held lines under its name.
bool ReplaceWithRetries(const std::string& path,
                        const std::function<bool(SavingFile&, std::string&)>& make) {
  const std::string target = SaveTarget(path);
  if (NameHeldByNonFile(target)) return false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (const auto file = SavingFile::Open(target)) {
      std::string text;
      if (!make(*file, text)) return false;
      switch (file->Replace(text, kBlockSize)) {
        case SavingFile::Outcome::kDone:
          return true;
        case SavingFile::Outcome::kFailed:
          return false;
        case SavingFile::Outcome::kNameTaken:
          break;  // another copy created the file meanwhile: start again on its content
      }
    }
    PauseAfterFailedAttempt();
  }
  return false;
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

bool FileIsPresent(const std::string& path) { return PresentFilePath(path).has_value(); }

bool LoadTextFile(LineList& lines, const std::string& path) {
  const auto present = PresentFilePath(path);
  if (!present) {
    lines.clear();
    return false;
  }
  std::unique_ptr<LoadingFile> file;
  for (int attempt = 0; attempt < kAttempts && !file; ++attempt) {
    file = LoadingFile::Open(*present);
    if (!file) PauseAfterFailedAttempt();
  }
  if (!file) return false;
  std::string text;
  // Half a file read as if it were the whole would be written back as the whole one day.
  if (!ReadWhole(*file, text)) return false;
  lines = SplitLines(text);
  return true;
}

bool SaveTextFile(const LineList& lines, const std::string& path) {
  const std::string text = JoinLines(lines);
  return ReplaceWithRetries(path, [&text](SavingFile&, std::string& out) {
    out = text;
    return true;
  });
}

bool UpdateTextFile(const std::string& path, const std::function<void(LineList&)>& change) {
  return ReplaceWithRetries(path, [&change](SavingFile& file, std::string& out) {
    std::string text;
    if (!ReadWhole(file, text)) return false;  // never replace what could not be read
    LineList lines = SplitLines(text);
    change(lines);
    out = JoinLines(lines);
    return true;
  });
}

bool AppendTextLine(const std::string& path, const std::string& line) {
  return ReplaceWithRetries(path, [&line](SavingFile& file, std::string& out) {
    // never replace what could not be read
    if (!ReadWhole(file, out, line.size() + 2)) return false;
    if (InWrittenForm(out)) {
      // The journal's usual case: only the new line is added, however long the journal is.
      out += JoinLines({line});
      return true;
    }
    LineList lines = SplitLines(out);
    lines.push_back(line);
    out = JoinLines(lines);
    return true;
  });
}
