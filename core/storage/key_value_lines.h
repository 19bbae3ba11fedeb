// Settings as "key" + "value" lines of a line list; the key holds its own separator ("trud=").
#pragma once

#include "core/base/line_list.h"

#include <string>

std::string LineOrEmpty(const LineList& lines, int index);
int FindKeyLine(const LineList& lines, const std::string& key);
std::string ValueAfterKey(const LineList& lines, int index, const std::string& key);
std::string ReadSetting(const LineList& lines, const std::string& key, const std::string& fallback);
std::string SettingLine(const LineList& lines, const std::string& key, const std::string& fallback);
void WriteSetting(LineList& lines, const std::string& key, const std::string& value);
void SetListLine(LineList& lines, int index, const std::string& key, const std::string& value);
