/*
 * Tests a generator that draws by itself, one that replays a script, and the shared instance
 * behind ProgramGenerator(). A draw over n gives 0 to n - 1, and 0 when n is 0. An override puts a
 * scripted generator in the shared place until its scope ends.
 */
#include "core/base/random_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

TEST(ClockSeededGenerator, DrawsEveryValueOfTheRangeAndNothingElse) {
  ClockSeededGenerator generator;
  std::set<int> seen;
  // With even odds, 2000 draws practically cannot miss one of ten values.
  for (int i = 0; i < 2000; ++i) {
    const int value = generator.draw(10);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 10);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(generator.draw(1), 0);
  EXPECT_EQ(generator.draw(0), 0);
}

TEST(ScriptedGenerator, HandsOutItsScriptAndCountsTheDraws) {
  ScriptedGenerator generator({3, 0, 9});
  EXPECT_EQ(generator.draw(4), 3);
  EXPECT_EQ(generator.draw(2), 0);
  EXPECT_EQ(generator.consumed(), 2u);
  EXPECT_EQ(generator.remaining(), 1u);
  EXPECT_THROW(generator.draw(5), std::logic_error);  // 9 is out of 0..4
  // The refused draw has its range recorded too.
  EXPECT_EQ(generator.ranges(), (std::vector<int>{4, 2, 5}));
}

TEST(ScriptedGenerator, RunningOutIsAnError) {
  ScriptedGenerator generator({});
  EXPECT_THROW(generator.draw(10), std::logic_error);
}

TEST(ProgramGenerator, IsOneInstanceThatTestsCanReplace) {
  RandomGenerator& program = ProgramGenerator();
  EXPECT_EQ(&program, &ProgramGenerator());
  ScriptedGenerator scripted({7});
  {
    ProgramGeneratorOverride scope(scripted);
    EXPECT_EQ(&ProgramGenerator(), &scripted);
    EXPECT_EQ(ProgramGenerator().draw(10), 7);
  }
  EXPECT_EQ(&ProgramGenerator(), &program);
}

}  // namespace
