#include "desktop/help/author_key_sequence.h"

#include "tests/support/fake_key_state.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr PhysicalKey kShift = PhysicalKey::kShiftLeft;

// The sequence typed tick by tick against a fake keyboard and a fake clock.
class KeySequenceTest : public ::testing::Test {
 protected:
  // One poll with exactly these keys down, `pause` after the previous one.
  bool TickWith(std::initializer_list<PhysicalKey> held, std::chrono::milliseconds pause = 100ms) {
    return TickAt(held, now + pause);
  }
  bool TickAt(std::initializer_list<PhysicalKey> held, SequenceTime moment) {
    now = moment;
    keys.Hold(held);
    return progress.Tick(keys, now);
  }
  // Step i pressed (with Shift for the arming step) for one poll, then let go for one poll.
  bool TypeStep(int i, bool keypad = false) {
    const SequenceStep& step = AuthorKeySequence[static_cast<std::size_t>(i)];
    const PhysicalKey key = keypad ? step.alternative : step.key;
    const bool complete = i == 0 ? TickWith({kShift, key}) : TickWith({key});
    return TickWith({}) || complete;
  }
  // Steps first..last in order; true if the sequence completed on the way.
  bool TypeSteps(int first, int last, bool keypad = false) {
    bool complete = false;
    for (int i = first; i <= last; ++i) complete = TypeStep(i, keypad) || complete;
    return complete;
  }

  FakeKeyState keys;
  SequenceTime now{};
  AuthorKeyProgress progress{now};
};

TEST(AuthorKeySequence, IsShapedAsArmingLettersAndDigits) {
  for (int i = 0; i < kSequenceSteps; ++i) {
    const SequenceStep& step = AuthorKeySequence[static_cast<std::size_t>(i)];
    if (i <= 6) {
      EXPECT_TRUE(step.key >= PhysicalKey::kA && step.key <= PhysicalKey::kZ) << "step " << i;
      EXPECT_EQ(step.alternative, PhysicalKey::kNone) << "step " << i;
    } else {
      ASSERT_TRUE(step.key >= PhysicalKey::kDigit0 && step.key <= PhysicalKey::kDigit9);
      const int digit = static_cast<int>(step.key) - static_cast<int>(PhysicalKey::kDigit0);
      EXPECT_EQ(step.alternative, KeypadKey(digit)) << "step " << i;
    }
  }
}

// The whole sequence, digits on the top row or on the keypad.
class WholeSequenceTest : public KeySequenceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeSequenceTest, CompletesOnTheLastStepAndStartsOver) {
  const bool keypad = GetParam();
  for (int i = 0; i < kSequenceSteps - 1; ++i) {
    ASSERT_FALSE(TypeStep(i, keypad && i >= 7)) << "step " << i;
    // At least; a press may also complete the equal step after it.
    EXPECT_GE(progress.StepsTyped(), i + 1);
  }
  EXPECT_EQ(progress.StepsTyped(), kSequenceSteps - 1);
  EXPECT_TRUE(TickWith({keypad ? AuthorKeySequence[14].alternative : AuthorKeySequence[14].key}));
  EXPECT_EQ(progress.StepsTyped(), 0);
  EXPECT_FALSE(progress.AllTrue(0, 0));
}

INSTANTIATE_TEST_SUITE_P(TopRowOrKeypad, WholeSequenceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Keypad" : "TopRow"; });

TEST_F(KeySequenceTest, ArmingNeedsShiftAndTheLetterTogether) {
  TickWith({AuthorKeySequence[0].key});
  TickWith({kShift});
  EXPECT_EQ(progress.StepsTyped(), 0);
  TickWith({PhysicalKey::kShiftRight, AuthorKeySequence[0].key});
  EXPECT_EQ(progress.StepsTyped(), 1);
}

TEST_F(KeySequenceTest, LettersWithoutArmingDoNothing) {
  TypeSteps(1, 6);
  EXPECT_EQ(progress.StepsTyped(), 0);
  EXPECT_FALSE(progress.Step(1));
}

TEST_F(KeySequenceTest, FiveSecondsWithoutProgressForgetEverything) {
  TypeSteps(0, 5);
  const SequenceTime lastProgress = progress.lastStepTime();
  TickAt({}, lastProgress + 4999ms);
  EXPECT_EQ(progress.StepsTyped(), 6);
  TickAt({}, lastProgress + 5s);
  EXPECT_EQ(progress.StepsTyped(), 0);
  EXPECT_EQ(progress.lastStepTime(), lastProgress);
  // The next step alone no longer counts: the sequence starts again with the arming chord.
  TypeStep(6);
  EXPECT_EQ(progress.StepsTyped(), 0);
  TypeSteps(0, 6);
  EXPECT_EQ(progress.StepsTyped(), 7);
}

TEST_F(KeySequenceTest, StrayKeysNeitherAdvanceNorReset) {
  TypeSteps(0, 3);
  TickWith({PhysicalKey::kZ, PhysicalKey::kDigit9, PhysicalKey::kEscape});
  TickWith({});
  EXPECT_EQ(progress.StepsTyped(), 4);
  EXPECT_FALSE(TypeSteps(4, 13));
  EXPECT_TRUE(TypeStep(14));
}

TEST_F(KeySequenceTest, ALaterStepTypedEarlySetsNothing) {
  TypeStep(0);
  // Step 3's key, and the last digit, before step 1.
  TickWith({AuthorKeySequence[3].key, AuthorKeySequence[14].key});
  TickWith({});
  EXPECT_FALSE(progress.Step(3));
  EXPECT_FALSE(progress.Step(14));
  TypeStep(1);
  TypeStep(2);
  EXPECT_EQ(progress.StepsTyped(), 3);
  EXPECT_FALSE(progress.Step(3));  // typed too early, and not held now
}

TEST_F(KeySequenceTest, ArmingAgainKeepsTheStepsAndRestartsTheLimit) {
  TypeSteps(0, 4);
  const SequenceTime chord = progress.lastStepTime() + 4s;
  TickAt({kShift, AuthorKeySequence[0].key}, chord);
  EXPECT_EQ(progress.StepsTyped(), 5);
  TickAt({}, chord + 4999ms);  // 9 s after step 4
  EXPECT_EQ(progress.StepsTyped(), 5);
  TickAt({}, chord + 5s);
  EXPECT_EQ(progress.StepsTyped(), 0);
}

TEST_F(KeySequenceTest, HoldingATypedStepKeepsTheLimitFresh) {
  TypeSteps(0, 3);
  const PhysicalKey held = AuthorKeySequence[3].key;
  for (int second = 0; second < 12; ++second) TickWith({held}, 1s);
  const SequenceTime lastHeld = now;
  EXPECT_EQ(progress.lastStepTime(), lastHeld);
  TickAt({}, lastHeld + 4999ms);  // 12 s after the step was typed
  EXPECT_EQ(progress.StepsTyped(), 4);
  TickAt({}, lastHeld + 5s);
  EXPECT_EQ(progress.StepsTyped(), 0);
}

TEST_F(KeySequenceTest, OneHeldPressCompletesTwoEqualStepsInARow) {
  int twin = -1;
  for (int i = 1; i + 1 < kSequenceSteps && twin < 0; ++i) {
    if (AuthorKeySequence[static_cast<std::size_t>(i)].key ==
        AuthorKeySequence[static_cast<std::size_t>(i + 1)].key) {
      twin = i;
    }
  }
  ASSERT_GE(twin, 1) << "the sequence has no two equal steps in a row";
  TypeSteps(0, twin - 1);
  TickWith({AuthorKeySequence[static_cast<std::size_t>(twin)].key});
  EXPECT_EQ(progress.StepsTyped(), twin + 2);
}

TEST_F(KeySequenceTest, StepsTypedInOneTickCountForTheNextInThatTick) {
  TypeSteps(0, 1);
  // Keys of steps 2 and 3 down together: ascending order lets both count at once.
  TickWith({AuthorKeySequence[2].key, AuthorKeySequence[3].key});
  EXPECT_EQ(progress.StepsTyped(), 4);
}

struct RangeCase {
  int lower, upper;
  bool expected;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.lower << ".." << c.upper; }

class AllTrueRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AllTrueRangeTest, BoundsAreKeptWithinTheSteps) {
  // Steps 0 to 4 typed, the rest not.
  FakeKeyState keys;
  SequenceTime now{};
  AuthorKeyProgress progress(now);
  keys.Hold({kShift, AuthorKeySequence[0].key});
  progress.Tick(keys, now);
  for (int i = 1; i < 5; ++i) {
    keys.Hold({AuthorKeySequence[static_cast<std::size_t>(i)].key});
    progress.Tick(keys, now);
  }
  ASSERT_EQ(progress.StepsTyped(), 5);
  const RangeCase& c = GetParam();
  EXPECT_EQ(progress.AllTrue(c.lower, c.upper), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, AllTrueRangeTest,
                         ::testing::Values(RangeCase{0, 4, true}, RangeCase{-7, 4, true},
                                           RangeCase{0, 5, false}, RangeCase{0, 99, false},
                                           RangeCase{3, 2, true}, RangeCase{9, 8, true},
                                           RangeCase{15, 99, true}));

}  // namespace
