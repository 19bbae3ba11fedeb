// A keyboard for tests: exactly the keys that the test holds down.
#pragma once

#include "platform/window/key_state.h"

#include <initializer_list>
#include <set>

class FakeKeyState final : public KeyStateQuery {
 public:
  bool isKeyHeld(PhysicalKey key) const override { return held_.count(key) != 0; }
  void Hold(std::initializer_list<PhysicalKey> keys) { held_ = keys; }
  void Add(PhysicalKey key) { held_.insert(key); }
  void ReleaseAll() { held_.clear(); }

 private:
  std::set<PhysicalKey> held_;
};
