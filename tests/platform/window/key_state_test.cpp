/*
 * Checks how a key is named by its place on the keyboard rather than by the character it types,
 * and how held keys are tracked. Two table-driven suites test the naming, one from an X keycode
 * plus Qt key, the other from Qt key plus modifiers. The tracker tests then send synthetic Qt
 * events to a widget and query the tracker after each step. Their expectations rest on the same
 * naming: a press and its release may carry different Qt keys and still have to meet at one
 * PhysicalKey.
 */
#include "platform/window/key_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// --- naming the physical key ---

struct XKeycodeCase {
  quint32 keycode;
  int qtKey;  // what the layout made of it
  PhysicalKey key;
  // Expected countsAsPressed. It is independent of the name: a keypad digit acting as End keeps
  // its name but is false, while a key with no name (kNone) is true.
  bool counts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. The keycode goes out before std::hex and so prints in decimal: "keycode 24, key
// 0x419".
void PrintTo(const XKeycodeCase& c, std::ostream* os) {
  *os << "keycode " << c.keycode << ", key 0x" << std::hex << c.qtKey;
}

class IdentifyXKeycodeTest : public ::testing::TestWithParam<XKeycodeCase> {};

TEST_P(IdentifyXKeycodeTest, NamesThePlaceWhateverTheLayout) {
  const XKeycodeCase& c = GetParam();
  const KeyIdentity identity = IdentifyXKeycode(c.keycode, c.qtKey);
  EXPECT_EQ(identity.key, c.key);
  EXPECT_EQ(identity.countsAsPressed, c.counts);
}

// Rows that share a keycode show what the Qt key may change. Keycode 24 is kQ for both Q and Й;
// keycode 87 is kKeypad1 for both 1 and End, but only the 1 counts as pressed.
INSTANTIATE_TEST_SUITE_P(
    Keycodes, IdentifyXKeycodeTest,
    ::testing::Values(XKeycodeCase{24, Qt::Key_Q, PhysicalKey::kQ, true},
                      XKeycodeCase{24, 0x0419 /* Й */, PhysicalKey::kQ, true},
                      XKeycodeCase{42, 0x041F /* П */, PhysicalKey::kG, true},
                      XKeycodeCase{58, Qt::Key_M, PhysicalKey::kM, true},
                      XKeycodeCase{38, Qt::Key_A, PhysicalKey::kA, true},
                      XKeycodeCase{52, 0x042F /* Я */, PhysicalKey::kZ, true},
                      XKeycodeCase{10, Qt::Key_1, PhysicalKey::kDigit1, true},
                      XKeycodeCase{10, Qt::Key_Exclam, PhysicalKey::kDigit1, true},  // Shift+1
                      XKeycodeCase{19, Qt::Key_0, PhysicalKey::kDigit0, true},
                      XKeycodeCase{87, Qt::Key_1, PhysicalKey::kKeypad1, true},
                      XKeycodeCase{87, Qt::Key_End, PhysicalKey::kKeypad1, false},  // Num Lock off
                      XKeycodeCase{90, Qt::Key_0, PhysicalKey::kKeypad0, true},
                      XKeycodeCase{79, Qt::Key_Home, PhysicalKey::kKeypad7, false},
                      XKeycodeCase{50, Qt::Key_Shift, PhysicalKey::kShiftLeft, true},
                      XKeycodeCase{62, Qt::Key_Shift, PhysicalKey::kShiftRight, true},
                      XKeycodeCase{9, Qt::Key_Escape, PhysicalKey::kEscape, true},
                      XKeycodeCase{65, Qt::Key_Space, PhysicalKey::kNone, true},
                      XKeycodeCase{34, 0x0425 /* Х */, PhysicalKey::kNone, true}));

struct QtKeyCase {
  int qtKey;
  // With no keycode here, KeypadModifier is what separates the two places of one Qt key: Key_5
  // alone is kDigit5, with the modifier it is kKeypad5.
  Qt::KeyboardModifiers modifiers;
  PhysicalKey key;
  bool counts;
};

void PrintTo(const QtKeyCase& c, std::ostream* os) {
  *os << "key 0x" << std::hex << c.qtKey << ", modifiers 0x" << c.modifiers.toInt();
}

class IdentifyQtKeyTest : public ::testing::TestWithParam<QtKeyCase> {};

TEST_P(IdentifyQtKeyTest, NamesThePlaceFromTheKeyCode) {
  const QtKeyCase& c = GetParam();
  const KeyIdentity identity = IdentifyQtKey(c.qtKey, c.modifiers);
  EXPECT_EQ(identity.key, c.key);
  EXPECT_EQ(identity.countsAsPressed, c.counts);
}

// Key_Shift doesn't tell the sides apart, so it is expected as kShiftLeft, whereas the keycode
// table can expect kShiftRight. End without KeypadModifier is the navigation key, hence kNone and
// not kKeypad1.
INSTANTIATE_TEST_SUITE_P(
    KeyCodes, IdentifyQtKeyTest,
    ::testing::Values(QtKeyCase{Qt::Key_G, Qt::NoModifier, PhysicalKey::kG, true},
                      QtKeyCase{Qt::Key_G, Qt::ShiftModifier, PhysicalKey::kG, true},
                      QtKeyCase{0x041F /* П */, Qt::NoModifier, PhysicalKey::kG, true},
                      QtKeyCase{0x043F /* п */, Qt::NoModifier, PhysicalKey::kG, true},
                      QtKeyCase{0x0419 /* Й */, Qt::NoModifier, PhysicalKey::kQ, true},
                      QtKeyCase{0x0424 /* Ф */, Qt::NoModifier, PhysicalKey::kA, true},
                      QtKeyCase{0x042C /* Ь */, Qt::NoModifier, PhysicalKey::kM, true},
                      QtKeyCase{0x0425 /* Х */, Qt::NoModifier, PhysicalKey::kNone, true},
                      QtKeyCase{Qt::Key_5, Qt::NoModifier, PhysicalKey::kDigit5, true},
                      QtKeyCase{Qt::Key_5, Qt::KeypadModifier, PhysicalKey::kKeypad5, true},
                      QtKeyCase{Qt::Key_End, Qt::KeypadModifier, PhysicalKey::kKeypad1, false},
                      QtKeyCase{Qt::Key_End, Qt::NoModifier, PhysicalKey::kNone, true},
                      QtKeyCase{Qt::Key_Shift, Qt::ShiftModifier, PhysicalKey::kShiftLeft, true},
                      QtKeyCase{Qt::Key_Escape, Qt::NoModifier, PhysicalKey::kEscape, true},
                      QtKeyCase{Qt::Key_Space, Qt::NoModifier, PhysicalKey::kNone, true}));

// --- the tracker, fed with synthetic events as the program's windows would receive them ---

class KeyStateTrackerTest : public ::testing::Test {
 protected:
  // This QKeyEvent constructor sets no native scan code, so the key and modifiers alone identify
  // the key.
  void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
            bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    // sendEvent delivers before it returns, so a test can query the tracker on its next line, and
    // it leaves ownership of the stack event here.
    QApplication::sendEvent(&window, &event);
  }
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::KeyPress, key, modifiers);
  }
  void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::KeyRelease, key, modifiers);
  }

  // The tracker is never handed this widget, so the tests also require it to notice events sent to
  // a window it wasn't told about. Both members are new for each test, and a QApplication must
  // exist before the widget is built.
  QWidget window;
  KeyStateTracker tracker;
};

TEST_F(KeyStateTrackerTest, PressAndReleaseOfOneKeyInEitherLayout) {
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kG));
  Press(Qt::Key_G);
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kG));
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kH));
  // Released after the layout was switched: the same key, now reported as "П".
  Release(0x041F);
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kG));

  Press(0x043F);  // "п", Russian layout
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kG));
  Release(Qt::Key_G);
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kG));
}

TEST_F(KeyStateTrackerTest, KeysAreHeldIndependently) {
  Press(Qt::Key_Shift);
  Press(Qt::Key_G, Qt::ShiftModifier);
  EXPECT_TRUE(tracker.isShiftHeld());
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kG));
  Release(Qt::Key_Shift);
  EXPECT_FALSE(tracker.isShiftHeld());
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kG));
}

TEST_F(KeyStateTrackerTest, AKeyTakenByAShortcutIsHeldAllTheSame) {
  // A shortcut consumes the press after ShortcutOverride; only the release follows.
  Send(QEvent::ShortcutOverride, Qt::Key_5);
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kDigit5));
  Release(Qt::Key_5);
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kDigit5));
}

// A repeat can arrive as release and press pairs while the key stays down. Only the release
// without the autoRepeat flag may end the hold.
TEST_F(KeyStateTrackerTest, AutoRepeatDoesNotLetGo) {
  Press(Qt::Key_K);
  Send(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, /*autoRepeat=*/true);
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kK));
  Send(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, /*autoRepeat=*/true);
  Release(Qt::Key_K);
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kK));
}

TEST_F(KeyStateTrackerTest, KeypadDigitCountsOnlyWithNumLock) {
  Press(Qt::Key_End, Qt::KeypadModifier);  // Num Lock off
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kKeypad1));
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kDigit1));
  Release(Qt::Key_End, Qt::KeypadModifier);

  Press(Qt::Key_1, Qt::KeypadModifier);  // Num Lock on
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kKeypad1));
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kDigit1));
  // Num Lock switched off while the key was down: its release still lets go of it.
  Release(Qt::Key_End, Qt::KeypadModifier);
  // The release is identified as kKeypad1 with countsAsPressed false, so that flag may block a
  // press but must not block a release.
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kKeypad1));
}

TEST_F(KeyStateTrackerTest, LeavingTheApplicationLetsGoOfEveryKey) {
  Press(Qt::Key_Shift);
  Press(Qt::Key_Escape, Qt::ShiftModifier);
  // An assertion, because the checks after deactivation would pass for nothing if Escape had never
  // been held.
  ASSERT_TRUE(tracker.isKeyHeld(PhysicalKey::kEscape));

  // No release is sent for either key: the state change alone has to clear them, since a release
  // that happens in another application may never reach this one.
  QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
  QApplication::sendEvent(qApp, &inactive);
  EXPECT_FALSE(tracker.isShiftHeld());
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kEscape));

  // Coming back holds nothing until a key is pressed again.
  QApplicationStateChangeEvent active(Qt::ApplicationActive);
  QApplication::sendEvent(qApp, &active);
  EXPECT_FALSE(tracker.isKeyHeld(PhysicalKey::kEscape));
  Press(Qt::Key_Escape);
  EXPECT_TRUE(tracker.isKeyHeld(PhysicalKey::kEscape));
}

}  // namespace
