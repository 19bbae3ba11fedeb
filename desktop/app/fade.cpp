/*
 * Derives fade steps from total elapsed time, so tick delays don't add up.
 */
#include "desktop/app/fade.h"

#include <algorithm>

int SplashFade::DueAfter(std::int64_t elapsedMs) {
  if (elapsedMs < 0) return 1;
  return static_cast<int>(std::min<std::int64_t>(kOpaque, 1 + elapsedMs / kStepMs));
}

int SplashFade::tick(std::int64_t elapsedMs) {
  if (finished()) return 0;
  // At 23 ms with 2 steps taken, 5 are due, so 3 go.
  const int steps = std::min(alpha_, std::max(1, DueAfter(elapsedMs) - decrements()));
  alpha_ -= steps;
  return steps;
}
