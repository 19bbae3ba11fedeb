// The key sequence that opens the hidden author window, and the watcher's progress through it,
// tick by tick, apart from any window or timer.
#pragma once

#include "platform/window/key_state.h"

#include <array>
#include <chrono>

using SequenceClock = std::chrono::steady_clock;
using SequenceTime = SequenceClock::time_point;

// One step: the key that must be held; a digit step also takes the keypad key for that digit.
struct SequenceStep {
  PhysicalKey key = PhysicalKey::kNone;
  PhysicalKey alternative = PhysicalKey::kNone;
};

inline constexpr int kSequenceSteps = 15;

namespace sequence_detail {
constexpr SequenceStep Letter(char latinUpper) { return {LetterKey(latinUpper)}; }
constexpr SequenceStep Digit(int digit) { return {DigitKey(digit), KeypadKey(digit)}; }
}  // namespace sequence_detail

// The sequence, by key place (the Latin letter printed on the key; the Russian layout has other
// letters there, which is fine, since only the place counts):
//   step 0       Shift + G held together (either Shift), which arms the watcher;
//   steps 1-6    K U B I K I  ("kubiki", the cubes of the game);
//   steps 7-14   1 1 2 3 5 8 1 3  (the Fibonacci numbers 1, 1, 2, 3, 5, 8, 13), top row or keypad
//                with Num Lock on.
// The two 1s in a row are typed as two presses, but one press held across a tick also does.
inline constexpr std::array<SequenceStep, kSequenceSteps> AuthorKeySequence = {
    sequence_detail::Letter('G'),  // with Shift
    sequence_detail::Letter('K'), sequence_detail::Letter('U'), sequence_detail::Letter('B'),
    sequence_detail::Letter('I'), sequence_detail::Letter('K'), sequence_detail::Letter('I'),
    sequence_detail::Digit(1),    sequence_detail::Digit(1),    sequence_detail::Digit(2),
    sequence_detail::Digit(3),    sequence_detail::Digit(5),    sequence_detail::Digit(8),
    sequence_detail::Digit(1),    sequence_detail::Digit(3),
};

// Without progress for this long, the typed steps are forgotten.
inline constexpr std::chrono::seconds SequenceTimeout{5};

// What the watcher has seen of the sequence so far.
class AuthorKeyProgress {
 public:
  explicit AuthorKeyProgress(SequenceTime now) : lastStepTime_(now) {}

  // One poll of the keyboard. Returns true when the whole sequence has been typed; the steps
  // are then already clear for the next time.
  bool Tick(const KeyStateQuery& keys, SequenceTime now);

  // True when every step from lower to upper is typed; the bounds are kept within 0..14 and
  // an empty range counts as typed.
  bool AllTrue(int lower, int upper) const;
  void Clear() { steps_.fill(false); }

  bool Step(int index) const { return steps_.at(static_cast<std::size_t>(index)); }
  // How many steps from the start are typed (0 = idle, 15 = complete).
  int StepsTyped() const;
  SequenceTime lastStepTime() const { return lastStepTime_; }

 private:
  static bool Held(const KeyStateQuery& keys, const SequenceStep& step);

  std::array<bool, kSequenceSteps> steps_{};
  SequenceTime lastStepTime_;
};
