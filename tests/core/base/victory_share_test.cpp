#include "core/base/victory_share.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ShareTenths, RoundsHalfUpWithoutFractions) {
  const struct {
    std::int64_t victories, games, tenths;
    const char* point;  // with '.'
  } cases[] = {
      {23, 80, 288, "28.8"},  // 28.75: a double's 287.49999... would read 28.7
      {1, 16, 63, "6.3"},     // 6.25
      {1, 3, 333, "33.3"},
      {2, 3, 667, "66.7"},
      {1, 8, 125, "12.5"},
      {0, 5, 0, "0.0"},
      {5, 5, 1000, "100.0"},
      {0, 0, 0, "0.0"},  // no games, no share
      {1999, 2000, 1000, "100.0"},  // 99.95 rounds up to a whole hundred
      {1, 2000, 1, "0.1"},          // 0.05
      {1, 2001, 0, "0.0"},          // 0.0499...
      {1'000'000'000'001, 2'000'000'000'000, 500, "50.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShareTenths(c.victories, c.games), c.tenths) << c.victories << "/" << c.games;
    EXPECT_EQ(ShareText(c.victories, c.games, '.'), c.point) << c.victories << "/" << c.games;
  }
  EXPECT_EQ(ShareText(23, 80, ','), "28,8");
}

// Every share of up to 2,000 games is the nearest tenth, an exact half going up: t tenths when
// (2t - 1) / 2000 <= v / g < (2t + 1) / 2000.
TEST(ShareTenths, IsTheNearestTenthForEveryCountUpToTwoThousandGames) {
  int wrong = 0;
  for (std::int64_t games = 1; games <= 2000; ++games) {
    for (std::int64_t victories = 0; victories <= games; ++victories) {
      const std::int64_t t = ShareTenths(victories, games);
      const bool nearest = (2 * t - 1) * games <= 2000 * victories &&
                           2000 * victories < (2 * t + 1) * games;
      if (!nearest && ++wrong <= 5) ADD_FAILURE() << victories << "/" << games << " gave " << t;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
