#include "core/storage/settings_file.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/key_value_lines.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// A key of the file and the parameter whose default stands in for a missing or unreadable value.
struct Setting {
  const char* key;
  const ParameterRule& rule;

  std::string Fallback() const { return std::to_string(rule.fallback); }
};

constexpr Setting kSeria{"seria=", kSeriaRule};
constexpr Setting kStrok{"strok=", kStrokRule};
constexpr Setting kTimeri{"timeri=", kTimeriRule};
constexpr Setting kTrud{"trud=", kTrudRule};

// The fixed layout written at every start; the four values are carried over as text.
LineList SettingsLayout(const LineList& old) {
  return {
      Win1251("[Программа: ") + ApplicationTitle() + "]",
      "",
      Win1251("[Настройки пользователя программы]"),
      SettingLine(old, kSeria.key, kSeria.Fallback()),
      SettingLine(old, kStrok.key, kStrok.Fallback()),
      SettingLine(old, kTimeri.key, kTimeri.Fallback()),
      SettingLine(old, kTrud.key, kTrud.Fallback()),
  };
}

// What the layout takes from an old file: for each key the last line that holds it, since a
// key's value comes from there. Collected line by line, so that a runaway file of millions of
// lines costs no more than its four lines, and kept in file order, so that the layout reads the
// same values from these lines as from the whole file.
class KeyLines {
 public:
  void Visit(std::string_view line) {
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      if (line.find(kKeys[k]->key) == std::string_view::npos) continue;
      if (!last_[k]) last_[k].emplace();
      last_[k]->first = index_;
      last_[k]->second.assign(line);
    }
    ++index_;
  }

  LineList Lines() const {
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const auto& entry : last_) {
      if (entry && std::none_of(found.begin(), found.end(),
                                [&](const auto& f) { return f.first == entry->first; })) {
        found.push_back(*entry);
      }
    }
    std::sort(found.begin(), found.end());
    LineList lines;
    for (auto& entry : found) lines.push_back(std::move(entry.second));
    return lines;
  }

 private:
  static constexpr std::array<const Setting*, 4> kKeys = {&kSeria, &kStrok, &kTimeri, &kTrud};
  std::array<std::optional<std::pair<std::size_t, std::string>>, 4> last_;
  std::size_t index_ = 0;
};

// A stored value that cannot be read as a number falls back to the default, as if the key
// were missing: a hand-edited file must not stop the game from starting.
std::int32_t StoredNumber(const LineList& lines, const Setting& setting) {
  try {
    return StrToIntDigits(ReadSetting(lines, setting.key, setting.Fallback()));
  } catch (const ConvertError&) {
    return setting.rule.fallback;
  }
}

std::uint8_t Low8(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The parameters that lines give, as the game plays them: values outside what the game can play
// go to the nearest limit of the dialog; values the game can play stay as the player wrote
// them, even outside the dialog's limits.
GameParameters ParametersOf(const LineList& lines) {
  GameParameters parameters;
  parameters.seria = LimitedByte(StoredNumber(lines, kSeria), kSeriaRule);
  parameters.strok = LimitedByte(StoredNumber(lines, kStrok), kStrokRule);

  // A delay of 0 or less would stop the game timer.
  parameters.timeri = StoredNumber(lines, kTimeri);
  if (parameters.timeri <= 0) parameters.timeri = kTimeriRule.min;

  // A divisor of 0 has no meaning; 1 (a cube in every cell) is a game the player may choose.
  parameters.trud = Low8(StoredNumber(lines, kTrud));
  if (parameters.trud == 0) parameters.trud = kTrudRule.min;
  return parameters;
}

constexpr std::array<const Setting*, 4> kSettings = {&kSeria, &kStrok, &kTimeri, &kTrud};

// The four parameters by their place in kSettings.
std::int32_t Get(const GameParameters& parameters, std::size_t index) {
  switch (index) {
    case 0:
      return parameters.seria;
    case 1:
      return parameters.strok;
    case 2:
      return parameters.timeri;
    default:
      return parameters.trud;
  }
}

void Set(GameParameters& parameters, std::size_t index, std::int32_t value) {
  switch (index) {
    case 0:
      parameters.seria = static_cast<std::uint8_t>(value);
      break;
    case 1:
      parameters.strok = static_cast<std::uint8_t>(value);
      break;
    case 2:
      parameters.timeri = value;
      break;
    default:
      parameters.trud = static_cast<std::uint8_t>(value);
      break;
  }
}

}  // namespace

SettingsFile::SettingsFile(const std::string& programFolder)
    // No folder, no file: an empty path, which the file store never reads or writes.
    : path_(programFolder.empty() ? std::string() : programFolder + "/Программа.ini"),
      lines_(SettingsLayout({})) {}

SettingsFile::SettingsFile(const std::string& programFolder, std::string toCopy)
    : SettingsFile(programFolder) {
  toCopy_ = std::move(toCopy);
}

FileStatus SettingsFile::TryDueCopy(bool waitOutHolds) {
  if (toCopy_.empty()) return FileStatus::kDone;
  // Still held (or still no room), the file stays uncopied and nothing is made here, so that a
  // later try, at the latest the next start, copies it.
  const FileStatus copied = CopyTextFile(toCopy_, path_, waitOutHolds);
  if (Passes(copied)) return copied;
  // Copied, nothing to copy, a file already there, or one this player may not read (the
  // defaults serve then, as for any file that cannot be read): no longer due.
  toCopy_.clear();
  return FileStatus::kDone;
}

void SettingsFile::RebuildSettingsFile() { Rebuild(/*waitOutHolds=*/true); }

bool SettingsFile::RetryStoredValues() {
  if (storedKnown_) return false;
  Rebuild(/*waitOutHolds=*/false);
  return storedKnown_;
}

void SettingsFile::Rebuild(bool waitOutHolds) {
  try {
    // The program folder's file that start-up could not copy yet.
    if (TryDueCopy(waitOutHolds) != FileStatus::kDone) return;
    KeyLines stored;
    const FileStatus read = ReadTextLineStarts(
        path_, std::numeric_limits<std::size_t>::max(),
        [&stored](std::string_view line, bool) { stored.Visit(line); }, waitOutHolds);
    // A file that is there but could not be read keeps what it holds, and the defaults stand in
    // for its values until it can be read; writing them over it would lose the player's values
    // for good.
    if (read != FileStatus::kDone && read != FileStatus::kMissing) return;
    lines_ = SettingsLayout(stored.Lines());
    storedKnown_ = true;
    // Rebuilt from the content as it stands under the lock, so that another copy's change made
    // since the load above is carried over, not written over.
    KeyLines held;
    (void)RewriteTextFile(
        path_, [&held](std::string_view line) { held.Visit(line); },
        [this, &held] {
          lines_ = SettingsLayout(held.Lines());
          return lines_;
        });
  } catch (const std::bad_alloc&) {
    // Not even the seven lines found room: the game goes on with what lines_ holds.
  } catch (const std::length_error&) {
  }
}

GameParameters SettingsFile::ReadGameParameters() const {
  if (unsaved_.empty()) return ParametersOf(lines_);
  LineList inForce = lines_;
  for (const Setting* setting : kSettings) {
    const int index = FindKeyLine(unsaved_, setting->key);
    if (index >= 0) WriteSetting(inForce, setting->key, ValueAfterKey(unsaved_, index, setting->key));
  }
  return ParametersOf(inForce);
}

AppliedParameters SettingsFile::ApplyParameters(const std::string& seriaText,
                                                const std::string& strokText,
                                                const std::string& timeriText,
                                                int trackBarPosition,
                                                const std::optional<GameParameters>& shown) {
  // All three texts are parsed before anything changes, so a rejected one leaves the
  // parameters and the file as they were.
  const std::int32_t seriaValue = StrToIntDigits(seriaText);
  const std::int32_t strokValue = StrToIntDigits(strokText);
  const std::int32_t timeriValue = StrToIntDigits(timeriText);

  GameParameters applied;
  applied.seria = LimitedByte(seriaValue, kSeriaRule);
  applied.strok = LimitedByte(strokValue, kStrokRule);
  applied.timeri = std::clamp<std::int32_t>(timeriValue, kTimeriRule.min, kTimeriRule.max);
  applied.trud =
      static_cast<std::uint8_t>(std::clamp(trackBarPosition, kTrudRule.min, kTrudRule.max));
  const GameParameters before = shown ? *shown : ReadGameParameters();

  // What the player set: a value changed from what the dialog showed, or one applied before
  // whose save failed.
  std::array<bool, 4> playerSet{};
  for (std::size_t k = 0; k < kSettings.size(); ++k) {
    playerSet[k] = Get(applied, k) != Get(before, k) || FindKeyLine(unsaved_, kSettings[k]->key) >= 0;
  }

  // Where the files have no home nothing is to be written, and nothing failed.
  if (path_.empty()) {
    for (std::size_t k = 0; k < kSettings.size(); ++k) {
      WriteSetting(lines_, kSettings[k]->key, std::to_string(Get(applied, k)));
    }
    return {applied, FileStatus::kDone};
  }

  GameParameters playing = applied;
  LineList written;
  // The stored values are not yet in the folder while their copy is due: a save would make the
  // file with the defaults for the rest, and the next start would never copy them.
  FileStatus saved = TryDueCopy(/*waitOutHolds=*/false);
  if (saved == FileStatus::kDone) {
    saved = UpdateTextFile(path_, [&](LineList& file) {
      const GameParameters stored = ParametersOf(file);
      LineList layout = SettingsLayout(file);
      playing = applied;
      for (std::size_t k = 0; k < kSettings.size(); ++k) {
        // A value the player left, and that the file no longer holds as shown, stays as the
        // file holds it; the game plays that one.
        if (!playerSet[k] && Get(stored, k) != Get(before, k)) {
          Set(playing, k, Get(stored, k));
          continue;
        }
        WriteSetting(layout, kSettings[k]->key, std::to_string(Get(applied, k)));
      }
      file = layout;
      written = std::move(layout);
    });
  }
  if (saved == FileStatus::kDone) {
    // The file now holds what the game plays.
    unsaved_.clear();
    storedKnown_ = true;
    lines_ = std::move(written);
    return {playing, saved};
  }
  // Not saved: the values the player set hold until the program ends, over whatever the file
  // is later found to hold.
  for (std::size_t k = 0; k < kSettings.size(); ++k) {
    if (playerSet[k]) WriteSetting(unsaved_, kSettings[k]->key, std::to_string(Get(applied, k)));
  }
  return {ReadGameParameters(), saved};
}
