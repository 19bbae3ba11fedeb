// The program's single pseudo-random generator, and a scripted one for tests.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

class RandomGenerator {
 public:
  virtual ~RandomGenerator() = default;
  // A uniform integer from 0 to n - 1; 0 when n is below 1.
  virtual int draw(int n) = 0;
};

// Mersenne twister seeded once from the clock when it is made.
class ClockSeededGenerator final : public RandomGenerator {
 public:
  ClockSeededGenerator();
  int draw(int n) override;

 private:
  std::mt19937 engine_;
};

// Hands out a fixed sequence of draws and counts them, so a test can prove the order in which
// the program draws. Throws std::logic_error when a draw is out of its range or the script
// runs out: either means the program drew differently than the test expected.
class ScriptedGenerator final : public RandomGenerator {
 public:
  explicit ScriptedGenerator(std::vector<int> script);
  int draw(int n) override;

  std::size_t consumed() const { return next_; }
  std::size_t remaining() const { return script_.size() - next_; }
  // The n of every draw made so far, in order.
  const std::vector<int>& ranges() const { return ranges_; }

 private:
  std::vector<int> script_;
  std::vector<int> ranges_;
  std::size_t next_ = 0;
};

// The program-wide generator: made and seeded on first use (the start-up calls this before any
// window exists), then shared by the cube field and the file store's retry pauses.
RandomGenerator& ProgramGenerator();

// Puts another generator in place of the program's for the lifetime of this object (tests).
class ProgramGeneratorOverride {
 public:
  explicit ProgramGeneratorOverride(RandomGenerator& replacement);
  ~ProgramGeneratorOverride();
  ProgramGeneratorOverride(const ProgramGeneratorOverride&) = delete;
  ProgramGeneratorOverride& operator=(const ProgramGeneratorOverride&) = delete;

 private:
  RandomGenerator* previous_;
};
