#include "core/base/victory_share.h"

std::int64_t ShareTenths(std::int64_t victories, std::int64_t games) {
  if (games <= 0) return 0;
  // round(1000 v / g) = floor((2000 v + g) / 2g), for non-negative counts.
  return (2000 * victories + games) / (2 * games);
}

std::string ShareText(std::int64_t victories, std::int64_t games, char decimalPoint) {
  const std::int64_t tenths = ShareTenths(victories, games);
  return std::to_string(tenths / 10) + decimalPoint + std::to_string(tenths % 10);
}
