// Whole-file storage on any file bytes, through the real file routines in a scratch folder: a
// load splits at CR LF, lone CR and lone LF and keeps every other byte (a NUL as a blank), and
// saving, appending and updating write exactly the lines asked for, each followed by CR LF, so
// that the next load gives them back.
#include "core/storage/text_file_store.h"
#include "fuzz_support.h"
#include "tests/support/storage_test_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A line as a file can keep it: CR, LF and NUL become blanks.
std::string Cleaned(std::string line) {
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return line;
}

std::string WrittenForm(const LineList& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += Cleaned(line) + "\r\n";
  return bytes;
}

// Line breaks and NULs come up often, whole lines of the game's Cyrillic now and then.
std::string FileBytes(FuzzedDataProvider& data) {
  static const std::string kPieces[] = {"\r\n",
                                        "\r",
                                        "\n",
                                        "\n\r",
                                        std::string(1, '\0'),
                                        "\xC8\xE3\xF0\xEE\xEA :> 01.02.2024 10:20:30"};
  std::string bytes;
  while (data.remaining_bytes() > 0 && bytes.size() < 4096) {
    if (data.ConsumeBool()) {
      bytes += kPieces[data.ConsumeIntegralInRange<std::size_t>(0, 5)];
    } else {
      bytes += data.ConsumeRandomLengthString(32);
    }
    if (data.ConsumeProbability<float>() < 0.1f) break;
  }
  return bytes;
}

LineList Load(const std::string& path) {
  LineList lines = {"left over from before"};
  FUZZ_CHECK(LoadTextFile(lines, path) == FileStatus::kDone);
  return lines;
}

std::string Name(FuzzedDataProvider& data) {
  // The same file under three spellings: names on the system the files come from know no case.
  static const char* const kNames[] = {"История.txt", "история.txt", "ИСТОРИЯ.TXT"};
  return kNames[data.ConsumeIntegralInRange(0, 2)];
}

int FilesIn(const std::string& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                        std::filesystem::directory_iterator()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const ScratchFolder folder;  // for the whole run
  FuzzedDataProvider data(bytes, size);
  const std::string path = folder / "История.txt";
  std::filesystem::remove(path);

  // A missing file: no lines, and kMissing.
  LineList missing = {"x"};
  FUZZ_CHECK(LoadTextFile(missing, path) == FileStatus::kMissing && missing.empty());

  // Load: the lines the bytes hold, and the file untouched.
  const std::string original = FileBytes(data);
  WriteBytes(path, original);
  const LineList expected = ExpectedLines(original);
  FUZZ_CHECK(Load(path) == expected);
  FUZZ_CHECK(Load(folder / Name(data)) == expected);
  FUZZ_CHECK(ReadBytes(path) == original);

  // Append: the lines as they were plus the new one, written in the file's own form.
  const std::string added = data.ConsumeRandomLengthString(24);
  FUZZ_CHECK(AppendTextLine(folder / Name(data), added) == FileStatus::kDone);
  LineList appended = expected;
  appended.push_back(Cleaned(added));
  FUZZ_CHECK(ReadBytes(path) == WrittenForm(appended));
  FUZZ_CHECK(Load(path) == appended);

  // Update: whatever the change leaves, and nothing else.
  LineList changed = appended;
  const int what = data.ConsumeIntegralInRange(0, 3);
  const auto index = data.ConsumeIntegral<std::size_t>();
  const std::string inserted = data.ConsumeRandomLengthString(16);
  const auto change = [&](LineList& lines) {
    switch (what) {
      case 0:
        std::reverse(lines.begin(), lines.end());
        break;
      case 1:
        if (!lines.empty()) lines.erase(lines.begin() + static_cast<long>(index % lines.size()));
        break;
      case 2:
        lines.insert(lines.begin() + static_cast<long>(index % (lines.size() + 1)), inserted);
        break;
      case 3:
        lines.clear();
        break;
    }
  };
  change(changed);
  FUZZ_CHECK(UpdateTextFile(folder / Name(data), change) == FileStatus::kDone);
  FUZZ_CHECK(ReadBytes(path) == WrittenForm(changed));
  for (auto& line : changed) line = Cleaned(line);
  FUZZ_CHECK(Load(path) == changed);

  // Save: exactly the lines given, and one file whatever the spelling of its name.
  LineList saved;
  while (data.remaining_bytes() > 0 && saved.size() < 16) {
    saved.push_back(data.ConsumeRandomLengthString(16));
  }
  FUZZ_CHECK(SaveTextFile(saved, folder / Name(data)) == FileStatus::kDone);
  FUZZ_CHECK(ReadBytes(path) == WrittenForm(saved));
  for (auto& line : saved) line = Cleaned(line);
  FUZZ_CHECK(Load(path) == saved);
  FUZZ_CHECK(FilesIn(folder.path()) == 1);
  return 0;
}
