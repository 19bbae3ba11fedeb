// The splash window's fade-out as plain arithmetic: 255 decrements of one alpha unit, the first
// in the tick in which the game window closed, then one every 5 ms.
#pragma once

#include <cstdint>

class SplashFade {
 public:
  static constexpr int kOpaque = 255;
  static constexpr int kStepMs = 5;
  // The other 254 decrements, one per 5 ms tick: 1270 ms from the closing tick to alpha 0.
  static constexpr int kNominalMs = (kOpaque - 1) * kStepMs;

  int alpha() const { return alpha_; }
  int decrements() const { return kOpaque - alpha_; }
  // Alpha 0: fully transparent, the program ends.
  bool finished() const { return alpha_ == 0; }

  // How many decrements are due elapsedMs after the first one: 1 + elapsedMs / 5, at most 255.
  static int DueAfter(std::int64_t elapsedMs);

  // One timer tick, elapsedMs after the first decrement (0 in the closing tick). Every tick
  // lowers the alpha by one; when ticks have come late (a busy machine, a slow repaint) it also
  // takes the overdue steps, still one unit each, so the fade keeps its nominal 1270 ms instead
  // of stretching with every late tick. Never goes below 0. Returns the number of steps taken.
  int tick(std::int64_t elapsedMs);

 private:
  int alpha_ = kOpaque;
};
