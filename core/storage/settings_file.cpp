#include "core/storage/settings_file.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/storage/key_value_lines.h"
#include "core/storage/text_file_store.h"
#include "platform/system/folder_entries.h"

#include <algorithm>
#include <array>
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

}  // namespace

SettingsFile::SettingsFile(const std::string& programFolder)
    // No folder, no file: an empty path, which the file store never reads or writes.
    : path_(programFolder.empty() ? std::string() : programFolder + "/Программа.ini") {}

SettingsFile::SettingsFile(const std::string& programFolder, std::string toCopy)
    : SettingsFile(programFolder) {
  toCopy_ = std::move(toCopy);
}

bool SettingsFile::CopyStillDue() {
  if (toCopy_.empty()) return false;
  // One more try, without waiting. Still held (or still no room), the file stays uncopied and
  // nothing is made here, so that a later try, at the latest the next start, copies it.
  switch (CopyTextFileTelling(toCopy_, path_, /*waitOutHolds=*/false)) {
    case CopyOutcome::kHeld:
    case CopyOutcome::kNotNow:
      return true;
    case CopyOutcome::kCopied:
    case CopyOutcome::kNothing:
    case CopyOutcome::kUnreadable:
    case CopyOutcome::kFailed:
      break;
  }
  toCopy_.clear();
  return false;
}

bool SettingsFile::RetryDueCopy() {
  if (toCopy_.empty() || CopyStillDue()) return false;
  RebuildSettingsFile();
  return true;
}

void SettingsFile::RebuildSettingsFile() {
  try {
    // Until the file is read, the defaults serve.
    lines_ = SettingsLayout({});
    // The program folder's file that start-up could not copy yet.
    if (CopyStillDue()) return;
    KeyLines stored;
    const bool loaded =
        ReadTextLines(path_, [&stored](std::string_view line) { stored.Visit(line); });
    if (loaded) lines_ = SettingsLayout(stored.Lines());
    // A file that is there but could not be read keeps what it holds; writing the defaults over
    // it would lose the player's values for good.
    if (!loaded && (FileIsPresent(path_) || PathNamesAnything(path_))) return;
    // Rebuilt from the content as it stands under the lock, so that another copy's change made
    // since the load above is carried over, not written over.
    KeyLines held;
    RewriteTextFile(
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
  // Values outside what the game can play go to the nearest limit of the dialog; values the
  // game can play stay as the player wrote them, even outside the dialog's limits.
  GameParameters parameters;
  parameters.seria = LimitedByte(StoredNumber(lines_, kSeria), kSeriaRule);
  parameters.strok = LimitedByte(StoredNumber(lines_, kStrok), kStrokRule);

  // A delay of 0 or less would stop the game timer.
  parameters.timeri = StoredNumber(lines_, kTimeri);
  if (parameters.timeri <= 0) parameters.timeri = kTimeriRule.min;

  // A divisor of 0 has no meaning; 1 (a cube in every cell) is a game the player may choose.
  parameters.trud = Low8(StoredNumber(lines_, kTrud));
  if (parameters.trud == 0) parameters.trud = kTrudRule.min;
  return parameters;
}

GameParameters SettingsFile::ApplyParameters(const std::string& seriaText,
                                             const std::string& strokText,
                                             const std::string& timeriText, int trackBarPosition,
                                             bool* saved) {
  // All three texts are parsed before anything changes, so a rejected one leaves the
  // parameters and the file as they were.
  const std::int32_t seriaValue = StrToIntDigits(seriaText);
  const std::int32_t strokValue = StrToIntDigits(strokText);
  const std::int32_t timeriValue = StrToIntDigits(timeriText);

  GameParameters parameters;
  parameters.seria = LimitedByte(seriaValue, kSeriaRule);
  parameters.strok = LimitedByte(strokValue, kStrokRule);
  parameters.timeri = std::clamp<std::int32_t>(timeriValue, kTimeriRule.min, kTimeriRule.max);
  parameters.trud =
      static_cast<std::uint8_t>(std::clamp(trackBarPosition, kTrudRule.min, kTrudRule.max));

  // The stored values are not yet in the file this save would make: it would make it with the
  // defaults for the rest, and the next start would never copy them. The copy goes first; while
  // it cannot be made, nothing is saved (the new values hold until the program ends).
  RetryDueCopy();
  const bool copyDue = !toCopy_.empty();
  WriteSetting(lines_, kSeria.key, std::to_string(parameters.seria));
  WriteSetting(lines_, kStrok.key, std::to_string(parameters.strok));
  WriteSetting(lines_, kTimeri.key, std::to_string(parameters.timeri));
  WriteSetting(lines_, kTrud.key, std::to_string(parameters.trud));
  const bool written = !copyDue && SaveTextFile(lines_, path_);
  if (saved != nullptr) *saved = written || path_.empty();
  return parameters;
}
