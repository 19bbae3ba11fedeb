#include "core/storage/file_names.h"

#include "core/base/win1251.h"
#include "core/storage/program_paths.h"
#include "platform/system/folder_entries.h"
#include "platform/system/process_paths.h"

#include <QString>

namespace {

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

bool HasSeparator(const std::string& path) {
  return path.find_first_of("\\/") != std::string::npos;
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

std::optional<std::string> FindPresentEntry(const std::string& folder,
                                            const std::string& fileName) {
  // The names are matched first, so that no other entry is looked at (one that hangs when
  // looked at, a stuck network mount, holds up nothing).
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

// The path of the present file that path names, after making its folder the current one.
std::optional<std::string> PresentFilePath(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  // A folder the system will not make current (on Windows, one whose path is past MAX_PATH) is
  // searched where it is; one that does not exist holds no file either way.
  const bool current = SetCurrentFolder(folder + "/");
  const auto entry =
      FindPresentEntry(current ? "." : (folder.empty() ? "/" : folder), FileNameOfPath(path));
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
