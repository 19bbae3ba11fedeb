/*
 * Treats settings as plain text lines, a value being whatever follows the key in its line. Reading
 * and writing both find the line through FindKeyLine, so a write replaces the same line that a
 * read would have used. The functions hold no state and work on the caller's list.
 */
#include "core/storage/key_value_lines.h"

namespace {

bool HoldsKey(const std::string& line, const std::string& key) {
  // The key may stand anywhere in the line, so "xtrud=5" also holds "trud="; an empty key would
  // match every line and is refused.
  return !key.empty() && line.find(key) != std::string::npos;
}

bool InRange(const LineList& lines, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < lines.size();
}

}  // namespace

std::string LineOrEmpty(const LineList& lines, int index) {
  return InRange(lines, index) ? lines[static_cast<std::size_t>(index)] : std::string();
}

int FindKeyLine(const LineList& lines, const std::string& key) {
  // The last line wins: a key written later in a hand-edited file overrides earlier ones.
  int found = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (HoldsKey(lines[i], key)) found = static_cast<int>(i);
  }
  return found;
}

std::string ValueAfterKey(const LineList& lines, int index, const std::string& key) {
  if (!InRange(lines, index) || key.empty()) return {};
  const std::string& line = lines[static_cast<std::size_t>(index)];
  const auto position = line.find(key);
  if (position == std::string::npos) return {};
  return line.substr(position + key.size());
}

std::string ReadSetting(const LineList& lines, const std::string& key,
                        const std::string& fallback) {
  const int index = FindKeyLine(lines, key);
  // A key with nothing after it gives an empty text, not the fallback.
  return index == -1 ? fallback : ValueAfterKey(lines, index, key);
}

std::string SettingLine(const LineList& lines, const std::string& key,
                        const std::string& fallback) {
  return key + ReadSetting(lines, key, fallback);
}

void WriteSetting(LineList& lines, const std::string& key, const std::string& value) {
  int index = FindKeyLine(lines, key);
  if (index == -1) index = static_cast<int>(lines.size());
  SetListLine(lines, index, key, value);
}

void SetListLine(LineList& lines, int index, const std::string& key, const std::string& value) {
  if (index < 0) return;  // no such line can exist; callers never ask for one
  const auto position = static_cast<std::size_t>(index);
  if (position >= lines.size()) lines.resize(position + 1);
  lines[position] = key + value;
}
