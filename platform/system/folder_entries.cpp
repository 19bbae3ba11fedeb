// What the entries' attribute values mean on every system.
#include "platform/system/folder_entries.h"

std::uint32_t AttributesFromWindows(std::uint32_t reported) {
  constexpr std::uint32_t kKnown = FileAttribute::kReadOnly | FileAttribute::kHidden |
                                   FileAttribute::kDirectory | FileAttribute::kArchive |
                                   FileAttribute::kDevice;
  const std::uint32_t known = reported & kKnown;
  // Nothing left: neither a folder nor a device, so a file, one that a backup has cleared the
  // archive bit of (or that never had it). Without the bit it would count as no file at all.
  return known != 0 ? known : FileAttribute::kArchive;
}
