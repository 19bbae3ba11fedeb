// The key + value operations on any list and key: a found line holds the key and no later line
// does, a value read is the text after the key's first occurrence, and a write changes one line
// (or adds one) so that the key then reads back as the value written.
#include "core/storage/key_value_lines.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The program's own keys and near misses, so that lines and keys meet often enough to matter.
const char* const kWords[] = {"seria=", "strok=", "timeri=", "trud=", "TRUD=", "trud",    "=",
                              " ",      "[",      "]",       "5",     "-1",    "\xD1\xF7"};

std::string Piece(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) return kWords[data.ConsumeIntegralInRange<std::size_t>(0, 12)];
  return data.ConsumeRandomLengthString(8);
}

std::string Text(FuzzedDataProvider& data) {
  std::string text;
  const int pieces = data.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < pieces; ++i) text += Piece(data);
  return text;
}

bool Holds(const std::string& line, const std::string& key) {
  return !key.empty() && line.find(key) != std::string::npos;
}

void CheckLookups(const LineList& lines, const std::string& key, const std::string& fallback) {
  const int found = FindKeyLine(lines, key);
  FUZZ_CHECK(found >= -1 && found < static_cast<int>(lines.size()));
  for (int i = found + 1; i < static_cast<int>(lines.size()); ++i) {
    FUZZ_CHECK(!Holds(lines[static_cast<std::size_t>(i)], key));
  }
  const std::string value = ReadSetting(lines, key, fallback);
  if (found == -1) {
    FUZZ_CHECK(value == fallback);
  } else {
    const std::string& line = lines[static_cast<std::size_t>(found)];
    FUZZ_CHECK(Holds(line, key));
    FUZZ_CHECK(line.substr(0, line.find(key)) + key + value == line);
    FUZZ_CHECK(ValueAfterKey(lines, found, key) == value);
  }
  FUZZ_CHECK(SettingLine(lines, key, fallback) == key + value);
}

void CheckLineOrEmpty(const LineList& lines, int index) {
  const bool inside = index >= 0 && index < static_cast<int>(lines.size());
  FUZZ_CHECK(LineOrEmpty(lines, index) ==
             (inside ? lines[static_cast<std::size_t>(index)] : std::string()));
}

// Only line `changed` may differ; lines past the old end are empty except `changed`.
void CheckOnlyLineChanged(const LineList& before, const LineList& after, std::size_t changed) {
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == changed) continue;
    FUZZ_CHECK(after[i] == (i < before.size() ? before[i] : std::string()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  LineList lines(data.ConsumeIntegralInRange<std::size_t>(0, 8));
  for (auto& line : lines) line = Text(data);

  while (data.remaining_bytes() > 0) {
    const std::string key = data.ConsumeBool() ? Piece(data) : Text(data);
    const std::string value = Text(data);
    CheckLookups(lines, key, Text(data));
    CheckLineOrEmpty(lines, data.ConsumeIntegralInRange(-2, 10));

    const LineList before = lines;
    if (data.ConsumeBool()) {
      const int found = FindKeyLine(lines, key);
      WriteSetting(lines, key, value);
      const std::size_t index = found == -1 ? before.size() : static_cast<std::size_t>(found);
      FUZZ_CHECK(lines.size() == (found == -1 ? before.size() + 1 : before.size()));
      FUZZ_CHECK(lines[index] == key + value);
      CheckOnlyLineChanged(before, lines, index);
      // Written, the key reads back as the value (a key that no line can hold excepted).
      if (!key.empty()) FUZZ_CHECK(ReadSetting(lines, key, "\x01") == value);
    } else {
      const int index = data.ConsumeIntegralInRange(-1, 12);
      SetListLine(lines, index, key, value);
      if (index < 0) {
        FUZZ_CHECK(lines == before);
      } else {
        const auto position = static_cast<std::size_t>(index);
        FUZZ_CHECK(lines.size() == std::max(before.size(), position + 1));
        FUZZ_CHECK(lines[position] == key + value);
        CheckOnlyLineChanged(before, lines, position);
      }
    }
  }
  return 0;
}
