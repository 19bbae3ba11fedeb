/*
 * Finds where the program runs from and takes paths apart byte by byte. SplitPath does the
 * cutting, and the folder and file name functions build on its result, so they agree on what
 * counts as a separator or an extension. InstalledFolder asks the file system for a marker file,
 * unless it is given a folder.
 */
#include "core/storage/program_paths.h"

#include "platform/system/folder_entries.h"
#include "platform/system/process_paths.h"

std::string ExePath() { return ExecutablePath(); }

std::string ProgramFolder() { return FolderOfPath(ExePath()); }

PathParts SplitPath(const std::string& path) {
  // Positions count from 1, so 0 means "no separator" and length + 1 "no dot".
  static const std::vector<std::string> kSeparators = {"\\", "/"};
  const std::size_t length = path.size();
  std::size_t separator = 0;
  for (std::size_t position = 1; position <= length; ++position) {
    if (TextInList(std::string(1, path[position - 1]), kSeparators)) separator = position;
  }
  std::size_t dot = length + 1;
  // Going backwards and stopping at the separator finds the last dot of the file name and ignores
  // dots in folders: "a.b/c" has no extension.
  for (std::size_t position = length; position > separator; --position) {
    if (path[position - 1] == '.') {
      dot = position;
      break;
    }
  }
  PathParts parts;
  if (separator > 0) parts.folder = path.substr(0, separator - 1);
  // For "C:/a/b.txt" separator is 5 and dot is 7, giving folder "C:/a", name "b" and extension
  // "txt".
  parts.name = path.substr(separator, dot - separator - 1);
  if (dot <= length) parts.extension = path.substr(dot);
  return parts;
}

std::string FolderOfPath(const std::string& path) { return SplitPath(path).folder; }

std::string FileNameOfPath(const std::string& path) {
  const PathParts parts = SplitPath(path);
  std::string result = parts.name + "." + parts.extension;
  // A name without extension comes back without the dot, and trailing dots go with it.
  if (parts.extension.empty()) {
    while (!result.empty() && result.back() == '.') result.pop_back();
  }
  return result;
}

std::string LowerCase1251(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) {
    // Plain char may be signed, so without the cast bytes from 0xC0 up could compare as negative
    // and stay unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x41 && byte <= 0x5A) || (byte >= 0xC0 && byte <= 0xDF)) {
      c = static_cast<char>(byte + 0x20);
    }
  }
  return lowered;
}

bool IntegerInList(std::int64_t value, const std::vector<std::int64_t>& list) {
  for (const std::int64_t element : list) {
    if (element == value) return true;
  }
  return false;
}

bool TextInList(const std::string& text, const std::vector<std::string>& list) {
  for (const std::string& element : list) {
    if (element == text) return true;
  }
  return false;
}

std::string InstalledFolder(const std::string& programFolder, const std::string& builtFolder) {
  if (!builtFolder.empty()) return builtFolder;
  // A file, whatever its attributes; a folder under the name is no marker.
  const auto marker = AttributesOfPath(programFolder + "/" + kAllUsersMarker);
  // When no attributes come back for the marker, the result is empty, just as when a directory
  // bears its name.
  return marker && (*marker & FileAttribute::kDirectory) == 0 ? programFolder : std::string();
}
