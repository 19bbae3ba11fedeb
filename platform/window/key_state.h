// The held state of keys, kept from the key events that the program's own windows receive and
// named by the physical key, so that the keyboard layout and Caps Lock make no difference.
#pragma once

#include <QObject>

#include <array>
#include <cstdint>

class QKeyEvent;

// A key by its place on a standard keyboard: letters by their place on the Latin (QWERTY)
// layout, which is the same key as ЙЦУКЕН's letter in that place.
// clang-format off
enum class PhysicalKey : std::uint8_t {
  kNone,
  kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
  kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
  kDigit0, kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9,
  kKeypad0, kKeypad1, kKeypad2, kKeypad3, kKeypad4, kKeypad5, kKeypad6, kKeypad7, kKeypad8, kKeypad9,
  kShiftLeft, kShiftRight, kEscape,
  kCount  // number of keys, not a key
};
// clang-format on

constexpr PhysicalKey LetterKey(char latinUpper) {
  return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::kA) + (latinUpper - 'A'));
}
constexpr PhysicalKey DigitKey(int digit) {
  return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::kDigit0) + digit);
}
constexpr PhysicalKey KeypadKey(int digit) {
  return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::kKeypad0) + digit);
}

// What a key event says about a physical key.
struct KeyIdentity {
  PhysicalKey key = PhysicalKey::kNone;
  // False for a keypad digit key pressed with Num Lock off: it then acts as a cursor key and
  // does not count as the digit, but its release still lets go of that key.
  bool countsAsPressed = true;
};

// Names the physical key of a key event. A native event from X11 (or Wayland) carries the X
// keycode, which stays the same in every layout; an event without one (synthetic events in
// tests, other platforms) is read from its key code, Cyrillic letters by their place on the
// keyboard.
KeyIdentity IdentifyKey(const QKeyEvent& event);
KeyIdentity IdentifyXKeycode(quint32 keycode, int qtKey);
KeyIdentity IdentifyQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The question the program asks about the keyboard; tests answer it with a fake.
class KeyStateQuery {
 public:
  virtual ~KeyStateQuery() = default;
  virtual bool isKeyHeld(PhysicalKey key) const = 0;

  bool isShiftHeld() const {
    return isKeyHeld(PhysicalKey::kShiftLeft) || isKeyHeld(PhysicalKey::kShiftRight);
  }
};

// Watches every key event of the application (an application-wide event filter) and keeps
// which keys are down. Keys are let go when the application stops being the active one, since
// a key released meanwhile is never reported to us. One instance is made at start-up.
class KeyStateTracker final : public QObject, public KeyStateQuery {
 public:
  KeyStateTracker();  // needs the QApplication to exist
  ~KeyStateTracker() override;
  KeyStateTracker(const KeyStateTracker&) = delete;
  KeyStateTracker& operator=(const KeyStateTracker&) = delete;

  bool isKeyHeld(PhysicalKey key) const override;
  void ReleaseAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Note(const QKeyEvent& event, bool pressed);

  std::array<bool, static_cast<std::size_t>(PhysicalKey::kCount)> held_{};
};
