// The settings file on any old content: the start-up rebuild writes the fixed seven-line layout
// with the four values carried over as text, the parameters read back are ones the game can
// play (and exactly the stored ones where the game can play those), and what the parameters
// dialog applies is what the next start reads.
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/game/game_parameters.h"
#include "core/game/journal_lines.h"
#include "core/storage/history_journal.h"
#include "core/storage/settings_file.h"
#include "fuzz_support.h"
#include "tests/support/storage_test_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

struct Key {
  const char* key;
  const char* fallback;
};
const Key kKeys[] = {{"seria=", "5"}, {"strok=", "5"}, {"timeri=", "1500"}, {"trud=", "3"}};

std::string WrittenForm(const LineList& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

LineList SplitWritten(const std::string& bytes) {
  LineList lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  FUZZ_CHECK(start == bytes.size());
  return lines;
}

// Of the lines a load of the bytes gives (breaks at CR LF, CR and LF; a NUL reads as a blank),
// the text after the key's first occurrence in the last line that holds it.
std::string StoredValue(const std::string& bytes, const Key& key) {
  std::string value = key.fallback;
  std::string line;
  const auto take = [&] {
    const auto at = line.find(key.key);
    if (at != std::string::npos) value = line.substr(at + std::string(key.key).size());
    line.clear();
  };
  for (const char c : bytes) {
    if (c == '\r' || c == '\n') {
      take();
    } else {
      line.push_back(c == '\0' ? ' ' : c);
    }
  }
  take();
  return value;
}

std::int32_t Number(const std::string& text, const char* fallback) {
  try {
    return StrToIntDigits(text);
  } catch (const ConvertError&) {
    return StrToIntDigits(fallback);
  }
}

// Old files: the layout's own lines, hand edits, repeats and noise.
std::string OldContent(FuzzedDataProvider& data) {
  static const char* const kPieces[] = {
      "seria=",
      "strok=",
      "timeri=",
      "trud=",
      "\r\n",
      "\n",
      "\r",
      "-",
      "256",
      "0",
      " ",
      "\x5B\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0\x3A\x20\xD1\xF7\xE5\xF2\xEE\xE2\xE8\xEA\x5D"};
  std::string bytes;
  while (data.remaining_bytes() > 0 && bytes.size() < 2048 && data.ConsumeBool()) {
    bytes += data.ConsumeBool() ? kPieces[data.ConsumeIntegralInRange(0, 11)]
                                : data.ConsumeRandomLengthString(12);
  }
  return bytes;
}

std::string DialogText(FuzzedDataProvider& data) {
  static const char* const kTexts[] = {"5", "-5", "0", "256", "20000", "", "12a", "-", "x-3"};
  return data.ConsumeBool() ? kTexts[data.ConsumeIntegralInRange(0, 8)]
                            : data.ConsumeRandomLengthString(24);
}

GameParameters Restart(const std::string& folder) {
  SettingsFile settings(folder);
  settings.RebuildSettingsFile();
  return settings.ReadGameParameters();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const ScratchFolder folder;  // for the whole run
  FuzzedDataProvider data(bytes, size);
  const std::string journal = HistoryPath(folder.path());
  std::filesystem::remove(journal);

  SettingsFile settings(folder.path());
  const bool fresh = data.ConsumeBool();
  const std::string old = fresh ? std::string() : OldContent(data);
  if (fresh) {
    std::filesystem::remove(settings.settingsPath());
  } else {
    WriteBytes(settings.settingsPath(), old);
  }
  settings.RebuildSettingsFile();

  // The layout, with the stored values as text.
  LineList layout = {Win1251("[Программа: Счетовик]"), "",
                     Win1251("[Настройки пользователя программы]")};
  for (const Key& key : kKeys) layout.push_back(key.key + StoredValue(old, key));
  const std::string written = ReadBytes(settings.settingsPath());
  FUZZ_CHECK(written == WrittenForm(layout));
  FUZZ_CHECK(settings.settingsLines() == layout);

  // Read back: inside what the game can play; as stored wherever the game can play that.
  const GameParameters parameters = settings.ReadGameParameters();
  FUZZ_CHECK(parameters.seria >= 1 && parameters.seria <= kSeriaRule.max);
  FUZZ_CHECK(parameters.strok >= 1 && parameters.strok <= kStrokRule.max);
  FUZZ_CHECK(parameters.timeri >= 1);
  FUZZ_CHECK(parameters.trud >= 1);
  std::int32_t stored[4];
  for (int i = 0; i < 4; ++i) stored[i] = Number(StoredValue(written, kKeys[i]), kKeys[i].fallback);
  const auto low8 = [](std::int32_t value) { return value & 0xFF; };
  if (low8(stored[0]) >= 1 && low8(stored[0]) <= 20)
    FUZZ_CHECK(parameters.seria == low8(stored[0]));
  if (low8(stored[1]) >= 1 && low8(stored[1]) <= 10)
    FUZZ_CHECK(parameters.strok == low8(stored[1]));
  if (stored[2] >= 1) FUZZ_CHECK(parameters.timeri == stored[2]);
  if (low8(stored[3]) >= 1) FUZZ_CHECK(parameters.trud == low8(stored[3]));

  // A file whose values hold no key survives the next start byte for byte.
  bool plain = true;
  for (const Key& key : kKeys) {
    for (const Key& other : kKeys) {
      plain = plain && StoredValue(old, key).find(other.key) == std::string::npos;
    }
  }
  if (plain) {
    FUZZ_CHECK(Restart(folder.path()) == parameters);
    FUZZ_CHECK(ReadBytes(settings.settingsPath()) == written);
  }

  // The dialog's apply step: all or nothing, within the dialog's limits, and read at the next
  // start.
  const std::string seria = DialogText(data), strok = DialogText(data), timeri = DialogText(data);
  const int position = data.ConsumeIntegralInRange(-3, 13);
  const std::string fileBefore = ReadBytes(settings.settingsPath());
  const auto rejects = [](const std::string& text) {
    try {
      StrToIntDigits(text);
      return false;
    } catch (const ConvertError&) {
      return true;
    }
  };
  const bool rejected = rejects(seria) || rejects(strok) || rejects(timeri);
  try {
    const GameParameters applied =
        settings.ApplyParameters(seria, strok, timeri, position).parameters;
    FUZZ_CHECK(!rejected);
    FUZZ_CHECK(applied.seria >= kSeriaRule.min && applied.seria <= kSeriaRule.max);
    FUZZ_CHECK(applied.strok >= kStrokRule.min && applied.strok <= kStrokRule.max);
    FUZZ_CHECK(applied.timeri >= kTimeriRule.min && applied.timeri <= kTimeriRule.max);
    FUZZ_CHECK(applied.trud >= kTrudRule.min && applied.trud <= kTrudRule.max);
    FUZZ_CHECK(!std::filesystem::exists(journal));  // the caller journals the change
    FUZZ_CHECK(SplitWritten(ReadBytes(settings.settingsPath())) == settings.settingsLines());
    FUZZ_CHECK(Restart(folder.path()) == applied);
  } catch (const ConvertError&) {
    FUZZ_CHECK(rejected);
    FUZZ_CHECK(ReadBytes(settings.settingsPath()) == fileBefore);
    FUZZ_CHECK(!std::filesystem::exists(journal));
  }
  return 0;
}
