#include "desktop/app/fade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(SplashFade, StartsOpaqueAndUnfinished) {
  const SplashFade fade;
  EXPECT_EQ(fade.alpha(), 255);
  EXPECT_EQ(fade.decrements(), 0);
  EXPECT_FALSE(fade.finished());
}

// Ticks exactly on time: one unit per tick, 255 ticks, the last at the nominal 1270 ms.
TEST(SplashFade, OnTimeTicksTakeOneStepEachAndEndAt1270Ms) {
  SplashFade fade;
  int ticks = 0;
  std::int64_t elapsed = 0;
  for (; !fade.finished() && ticks < 1000; ++ticks, elapsed += SplashFade::kStepMs) {
    const int before = fade.alpha();
    ASSERT_EQ(fade.tick(elapsed), 1) << "tick " << ticks;
    ASSERT_EQ(fade.alpha(), before - 1);
  }
  EXPECT_EQ(ticks, 255);
  EXPECT_EQ(elapsed - SplashFade::kStepMs, 1270);
  EXPECT_EQ(SplashFade::kNominalMs, 1270);
  EXPECT_EQ(fade.decrements(), 255);
}

// Ticks that arrive a little early (the clock read just before the step is due) still take
// their one step: the fade never stalls.
TEST(SplashFade, EveryTickTakesAtLeastOneStep) {
  SplashFade fade;
  int ticks = 0;
  for (std::int64_t elapsed = 0; !fade.finished(); elapsed += 4, ++ticks) {
    ASSERT_GE(fade.tick(elapsed), 1);
  }
  EXPECT_EQ(ticks, 255);
}

struct LateTicksCase {
  const char* name;
  std::vector<std::int64_t> elapsed;  // clock of each tick, ms after the first decrement
  std::vector<int> alpha;             // alpha value after each tick
};

class SplashFadeLateTicks : public ::testing::TestWithParam<LateTicksCase> {};

TEST_P(SplashFadeLateTicks, CatchUpOneUnitPerOverdueStep) {
  const LateTicksCase& c = GetParam();
  ASSERT_EQ(c.elapsed.size(), c.alpha.size());
  SplashFade fade;
  int total = 0;
  for (size_t i = 0; i < c.elapsed.size(); ++i) {
    const int before = fade.alpha();
    const int steps = fade.tick(c.elapsed[i]);
    EXPECT_EQ(fade.alpha(), c.alpha[i]) << "tick " << i << " at " << c.elapsed[i] << " ms";
    EXPECT_EQ(before - fade.alpha(), steps);
    total += steps;
  }
  EXPECT_EQ(total, 255 - fade.alpha());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplashFadeLateTicks,
    ::testing::Values(
        // 50 ms late: the tick takes the ten steps due by then.
        LateTicksCase{"LateTickCatchesUp", {0, 50, 55}, {254, 244, 243}},
        // After catching up, an on-time tick takes one step, not zero.
        LateTicksCase{"AheadTickStillTakesOne", {0, 50, 51, 52}, {254, 244, 243, 242}},
        // A long stall ends the fade at once, at 0 and not below.
        LateTicksCase{"StallEndsAtZero", {0, 10, 100000, 100005}, {254, 252, 0, 0}},
        // The closing tick's own decrement, then exactly the last one due at 1270 ms.
        LateTicksCase{"LastStepDueAt1270", {0, 1265, 1270}, {254, 1, 0}}),
    [](const ::testing::TestParamInfo<LateTicksCase>& info) { return info.param.name; });

TEST(SplashFade, StepsDueByElapsedTime) {
  struct Row {
    std::int64_t elapsed;
    int due;
  };
  for (const Row row : {Row{-3, 1}, Row{0, 1}, Row{4, 1}, Row{5, 2}, Row{1269, 254}, Row{1270, 255},
                        Row{99999, 255}}) {
    EXPECT_EQ(SplashFade::DueAfter(row.elapsed), row.due) << row.elapsed << " ms";
  }
}

}  // namespace
