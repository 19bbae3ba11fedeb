#include "desktop/help/author_key_sequence.h"

#include <algorithm>

bool AuthorKeyProgress::Held(const KeyStateQuery& keys, const SequenceStep& step) {
  return keys.isKeyHeld(step.key) ||
         (step.alternative != PhysicalKey::kNone && keys.isKeyHeld(step.alternative));
}

bool AuthorKeyProgress::AllTrue(int lower, int upper) const {
  lower = std::max(lower, 0);
  upper = std::min(upper, kSequenceSteps - 1);
  for (int i = lower; i <= upper; ++i) {
    if (!steps_[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}

int AuthorKeyProgress::StepsTyped() const {
  int typed = 0;
  while (typed < kSequenceSteps && steps_[static_cast<std::size_t>(typed)]) ++typed;
  return typed;
}

bool AuthorKeyProgress::Tick(const KeyStateQuery& keys, SequenceTime now) {
  // Arming may come at any moment: it keeps what is typed and restarts the time limit.
  if (keys.isShiftHeld() && Held(keys, AuthorKeySequence[0])) {
    steps_[0] = true;
    lastStepTime_ = now;
  }

  if (now >= lastStepTime_ + SequenceTimeout) {
    Clear();
    return false;
  }

  // In ascending order, so that a step typed in this very tick lets the next one count too,
  // and a step already typed whose key is still held keeps the time limit fresh.
  for (int k = 1; k < kSequenceSteps; ++k) {
    if (Held(keys, AuthorKeySequence[static_cast<std::size_t>(k)]) && AllTrue(0, k - 1)) {
      steps_[static_cast<std::size_t>(k)] = true;
      lastStepTime_ = now;
    }
  }

  if (!AllTrue(0, kSequenceSteps - 1)) return false;
  Clear();
  return true;
}
