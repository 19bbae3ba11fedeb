// What the entries' attribute values mean on every system.
#include "platform/system/folder_entries.h"

namespace {
constexpr std::uint32_t kReparsePoint = 0x400;
// IsReparseTagNameSurrogate of Windows: the tag of a link to another name (a symbolic link, a
// junction), not of data kept elsewhere (a cloud placeholder, a deduplicated file).
constexpr std::uint32_t kNameSurrogateBit = 0x20000000;
}  // namespace

std::optional<std::uint32_t> AttributesFromWindows(std::uint32_t reported, std::uint32_t reparseTag,
                                                   std::optional<std::uint32_t> target) {
  if ((reported & kReparsePoint) != 0 && (reparseTag & kNameSurrogateBit) != 0) return target;
  return reported;
}
