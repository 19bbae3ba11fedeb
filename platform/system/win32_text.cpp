#include "platform/system/win32_text.h"

#include <windows.h>

#include <algorithm>

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
  // The converter returns 0 on failure, which ends as an empty string. Given an explicit size, it
  // counts no terminating null.
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
  return narrow;
}

std::string ProgramPathFromWide(const std::wstring& path) {
  std::string narrow = Utf8FromWide(path);
  std::replace(narrow.begin(), narrow.end(), '\\', '/');
  return narrow;
}

std::wstring FullPathOf(const std::wstring& path) {
  const DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  // The first length includes the terminating null and the second does not: "C:\a" gives 5, then
  // 4. A result of 5 or more means the path grew between the calls, so the buffer was not filled.
  if (written == 0 || written >= length) return {};
  full.resize(written);
  return full;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  // Well below MAX_PATH (260) and CreateDirectoryW's 248: a relative path grows when it is made
  // absolute, and a fresh file's side name is some 27 characters longer than the file's.
  constexpr std::size_t kShortEnough = 200;
  // A path that already has the prefix must not get a second one.
  if (wide.size() < kShortEnough || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  const std::wstring full = FullPathOf(wide);
  if (full.empty()) return wide;
  // "\\server\share" loses its two backslashes and becomes "\\?\UNC\server\share"; a drive path
  // takes the plain prefix below.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
  return L"\\\\?\\" + full;
}
