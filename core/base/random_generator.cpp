/*
 * Serves draws from a clock-seeded engine or a script, and decides which generator the program
 * sees. ProgramGenerator returns the override while one is set, otherwise its own static engine.
 * Each override remembers the pointer it displaced and restores it on destruction, so nested ones
 * must end in reverse order, and the replacement must outlive its override.
 */
#include "core/base/random_generator.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace {

RandomGenerator* g_override = nullptr;

}  // namespace

ClockSeededGenerator::ClockSeededGenerator()
    : engine_(static_cast<std::mt19937::result_type>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

int ClockSeededGenerator::draw(int n) {
  if (n < 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

ScriptedGenerator::ScriptedGenerator(std::vector<int> script) : script_(std::move(script)) {}

int ScriptedGenerator::draw(int n) {
  // Recorded before the checks, so ranges() also shows the draw that threw, while next_ advances
  // only on success.
  ranges_.push_back(n);
  if (next_ >= script_.size()) {
    throw std::logic_error("scripted generator ran out after " + std::to_string(next_) + " draws");
  }
  const int value = script_[next_];
  if (value < 0 || value >= n) {
    throw std::logic_error("draw " + std::to_string(next_) + " of range " + std::to_string(n) +
                           " cannot be " + std::to_string(value));
  }
  ++next_;
  return value;
}

RandomGenerator& ProgramGenerator() {
  static ClockSeededGenerator generator;
  return g_override != nullptr ? *g_override : generator;
}

ProgramGeneratorOverride::ProgramGeneratorOverride(RandomGenerator& replacement)
    : previous_(g_override) {
  g_override = &replacement;
}

ProgramGeneratorOverride::~ProgramGeneratorOverride() { g_override = previous_; }
