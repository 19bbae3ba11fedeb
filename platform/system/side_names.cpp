/*
 * Splits paths at their last separator, and builds and reads back the temporary names made from
 * the two halves. FreshSideName keeps the target's own folder, and its process id and counter tell
 * apart names from different running processes and from threads of one. SideNameProcess undoes
 * that pattern on a bare name without its folder, so the two must change together.
 */
#include "platform/system/side_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
unsigned long CurrentProcess() { return ::GetCurrentProcessId(); }
#else
constexpr const char* kSeparators = "/";
unsigned long CurrentProcess() { return static_cast<unsigned long>(::getpid()); }
#endif

}  // namespace

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  // For "/a" the slash is at 0, and cutting there would leave an empty folder instead of the root.
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FreshSideName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return FolderOf(target) + "/." + BaseNameOf(target) + "." + std::to_string(CurrentProcess()) +
         "." + std::to_string(++counter) + ".tmp";
}

std::optional<unsigned long> SideNameProcess(const std::string& name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  const std::string suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  const std::string middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // With base "a.txt", ".a.txt.42.7.tmp" leaves "42.7" here; a further dot would land in the
  // second half and fail the digit test.
  const auto dot = middle.find('.');
  const auto allDigits = [](const std::string& text) {
    // Nine digits at most: 999999999 fits even a 32-bit unsigned long, so std::stoul cannot throw.
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dot == std::string::npos || !allDigits(middle.substr(0, dot)) ||
      !allDigits(middle.substr(dot + 1))) {
    return std::nullopt;
  }
  return std::stoul(middle.substr(0, dot));
}
