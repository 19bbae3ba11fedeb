#include "desktop/help/author_window.h"
#include "desktop/help/author_key_watcher.h"

#include "platform/window/key_state.h"
#include "tests/support/controls.h"
#include "tests/support/fake_key_state.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs code that opens a modal window; should that window fail to close by itself, it is
// closed after a generous wait so that the test fails instead of hanging.
bool ClosedByItself(const std::function<void()>& run) {
  bool forced = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&forced] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      forced = true;
      modal->close();
    }
  });
  watchdog.start(10000);
  run();
  return !forced;
}

// The author window's controls, found by their names as a tester's tool finds them.
struct AuthorWindowControls {
  explicit AuthorWindowControls(const QObject& window)
      : portrait(FindControl<QLabel>(window, "portrait")),
        bioText(FindControl<QLabel>(window, "bioText")),
        closeButton(FindControl<QPushButton>(window, "closeButton")),
        closeTimer(FindControl<QTimer>(window, "closeTimer")) {}

  QLabel* portrait;
  QLabel* bioText;
  QPushButton* closeButton;
  QTimer* closeTimer;
};

TEST(AuthorWindow, Geometry) {
  FakeKeyState keys;
  AuthorWindow window(keys);
  const AuthorWindowControls ui(window);
  // Before it is shown no frame is known: the client area takes the whole outer width.
  EXPECT_EQ(window.size(), QSize(400, 256));
  window.show();
  QApplication::processEvents();  // the frame becomes known once the window is up
  const int frame = window.frameGeometry().width() - window.width();
  EXPECT_EQ(window.frameGeometry().width(), 400);
  const int clientWidth = 400 - frame;
  EXPECT_EQ(window.size(), QSize(clientWidth, 256));

  const int portraitLeft = clientWidth - 205;
  EXPECT_EQ(ui.portrait->geometry(), QRect(portraitLeft, 0, 205, 256));
  EXPECT_EQ(ui.portrait->pixmap().size(), QSize(205, 256));
  // Top: 256 - 25 - 10.
  EXPECT_EQ(ui.closeButton->geometry(), QRect(portraitLeft / 2 - 50, 221, 100, 25));
  EXPECT_EQ(ui.bioText->geometry(), QRect(8, 8, portraitLeft - 16, 221 - 16));
  EXPECT_EQ(window.windowTitle(), AuthorName());
  EXPECT_EQ(ui.closeButton->text(), QStringLiteral("Исчезни!"));
  EXPECT_EQ(ui.bioText->text(), AuthorBiography());
  EXPECT_TRUE(ui.bioText->wordWrap());
  EXPECT_EQ(ui.bioText->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(ui.closeTimer->interval(), 10);
  EXPECT_TRUE(ui.closeTimer->isActive());
}

struct CloseKeysCase {
  std::vector<PhysicalKey> held;
  bool closes;
};

void PrintTo(const CloseKeysCase& c, std::ostream* os) { *os << c.held.size() << " keys held"; }

class AuthorWindowCloseKeys : public ::testing::TestWithParam<CloseKeysCase> {};

TEST_P(AuthorWindowCloseKeys, OnlyShiftWithEscCloses) {
  FakeKeyState keys;
  AuthorWindow window(keys);
  window.show();
  for (const PhysicalKey key : GetParam().held) keys.Add(key);
  window.OnCloseTimer();
  EXPECT_EQ(window.isVisible(), !GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AuthorWindowCloseKeys,
    ::testing::Values(CloseKeysCase{{PhysicalKey::kShiftLeft, PhysicalKey::kEscape}, true},
                      CloseKeysCase{{PhysicalKey::kShiftRight, PhysicalKey::kEscape}, true},
                      CloseKeysCase{{PhysicalKey::kShiftLeft}, false},
                      CloseKeysCase{{PhysicalKey::kEscape}, false}, CloseKeysCase{{}, false}));

TEST(AuthorWindow, PlainEscapeDoesNotCloseButTheButtonDoes) {
  FakeKeyState keys;
  AuthorWindow window(keys);
  const AuthorWindowControls ui(window);
  window.show();
  QTest::keyClick(ui.closeButton, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  ui.closeButton->click();
  EXPECT_FALSE(window.isVisible());
}

TEST(AuthorWindow, ShiftEscHeldAsItOpensClosesItAtOnce) {
  FakeKeyState keys;
  keys.Hold({PhysicalKey::kShiftLeft, PhysicalKey::kEscape});
  EXPECT_TRUE(ClosedByItself([&keys] { AuthorWindow::ShowAuthorWindow(keys); }));
}

// The watcher driven tick by tick with a fake keyboard and a fake clock.
class WatcherTest : public ::testing::Test {
 protected:
  // Every step pressed for one tick and let go for one; `alsoHeldAtTheEnd` are held down with
  // the last step.
  void TypeWholeSequence(std::initializer_list<PhysicalKey> alsoHeldAtTheEnd = {}) {
    for (int i = 0; i < kSequenceSteps; ++i) {
      now += 200ms;
      keys.ReleaseAll();
      if (i == 0) keys.Add(PhysicalKey::kShiftLeft);
      if (i == kSequenceSteps - 1) {
        for (const PhysicalKey key : alsoHeldAtTheEnd) keys.Add(key);
      }
      keys.Add(AuthorKeySequence[static_cast<std::size_t>(i)].key);
      watcher->OnSequenceTimer();
      keys.ReleaseAll();
      watcher->OnSequenceTimer();
    }
  }

  FakeKeyState keys;
  SequenceTime now{};
  std::unique_ptr<AuthorKeyWatcher> watcher =
      AuthorKeyWatcher::Create(keys, [this] { return now; });
  QTimer* sequenceTimer = FindControl<QTimer>(*watcher, "sequenceTimer");
};

TEST_F(WatcherTest, CompletionOpensTheWindowOnceWithTheTimerOff) {
  EXPECT_TRUE(sequenceTimer->isActive());
  EXPECT_EQ(sequenceTimer->interval(), 10);

  int opened = 0;
  bool timerActiveMeanwhile = true;
  int stepsTypedMeanwhile = -1;
  watcher->setWindowOpener([&] {
    ++opened;
    timerActiveMeanwhile = sequenceTimer->isActive();
    stepsTypedMeanwhile = watcher->progress().StepsTyped();
  });
  TypeWholeSequence();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(timerActiveMeanwhile);
  EXPECT_EQ(stepsTypedMeanwhile, 0);
  EXPECT_TRUE(watcher->isListening());

  // Opening it again takes the whole sequence, arming chord included.
  for (int i = 1; i < kSequenceSteps; ++i) {
    keys.Hold({AuthorKeySequence[static_cast<std::size_t>(i)].key});
    watcher->OnSequenceTimer();
  }
  EXPECT_EQ(opened, 1);
  TypeWholeSequence();
  EXPECT_EQ(opened, 2);
}

TEST_F(WatcherTest, OpensTheRealWindowAndGoesOnAfterItCloses) {
  // Shift+Esc held with the last digit: the window opens and its close timer shuts it.
  EXPECT_TRUE(ClosedByItself([this] {
    TypeWholeSequence({PhysicalKey::kShiftLeft, PhysicalKey::kEscape});
  }));
  EXPECT_TRUE(watcher->isListening());
  EXPECT_EQ(watcher->progress().StepsTyped(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// With nothing typed the poll rests; a key press in any window wakes it, and a tick follows at
// once. While a sequence is under way it never rests, so its 5-second limit runs as always.
TEST(WatcherRest, RestsOnlyWhileNothingIsTypedAndWakesOnAKeyPress) {
  QWidget window;
  KeyStateTracker tracker;
  SequenceTime now{};
  const auto watcher = AuthorKeyWatcher::Create(tracker, [&now] { return now; });
  const QTimer* sequenceTimer = FindControl<QTimer>(*watcher, "sequenceTimer");
  ASSERT_TRUE(sequenceTimer->isActive());
  watcher->OnSequenceTimer();
  EXPECT_TRUE(watcher->isResting());
  EXPECT_FALSE(sequenceTimer->isActive());

  const auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers, QString());
    QApplication::sendEvent(&window, &event);
  };
  // Shift+G arms: the key press wakes the poll, whose next tick sees the chord.
  send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_FALSE(watcher->isResting());
  EXPECT_TRUE(sequenceTimer->isActive());
  send(QEvent::KeyPress, Qt::Key_G, Qt::ShiftModifier);
  QApplication::processEvents();  // the tick that follows a wake-up
  EXPECT_EQ(watcher->progress().StepsTyped(), 1);
  send(QEvent::KeyRelease, Qt::Key_G, Qt::ShiftModifier);
  send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);

  // Armed, it polls on with no key down, until the limit clears the step: then it rests.
  for (int i = 0; i < 10; ++i) {
    now += std::chrono::milliseconds(400);
    watcher->OnSequenceTimer();
    ASSERT_FALSE(watcher->isResting()) << "after " << (i + 1) * 400 << " ms";
    ASSERT_EQ(watcher->progress().StepsTyped(), 1);
  }
  now += std::chrono::milliseconds(1000);
  watcher->OnSequenceTimer();
  EXPECT_EQ(watcher->progress().StepsTyped(), 0) << "the 5-second limit";
  EXPECT_TRUE(watcher->isResting());

  // The arming chord held again after the limit starts afresh, as it always did: no step
  // from before survives the rest.
  send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  send(QEvent::KeyPress, Qt::Key_G, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(watcher->progress().StepsTyped(), 1);
  EXPECT_FALSE(watcher->isResting());
}

// The sequence typed as key events into one of our windows, letters in the Russian layout:
// the key-state tracker names the keys by place, so the watcher sees the same sequence.
TEST(WatcherWithKeyEvents, RussianLayoutTypesTheSameSequence) {
  QWidget window;
  KeyStateTracker tracker;
  SequenceTime now{};
  const auto watcher = AuthorKeyWatcher::Create(tracker, [&now] { return now; });
  int opened = 0;
  watcher->setWindowOpener([&opened] { ++opened; });

  const auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers, QString());
    QApplication::sendEvent(&window, &event);
    now += 50ms;
    watcher->OnSequenceTimer();
  };
  const auto click = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    send(QEvent::KeyPress, key, modifiers);
    send(QEvent::KeyRelease, key, modifiers);
  };

  send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  click(0x041F, Qt::ShiftModifier);  // "П" is on the G key
  send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  // K U B I K I in the Russian layout: Л Г И Ш Л Ш.
  for (const int letter : {0x043B, 0x0433, 0x0438, 0x0448, 0x043B, 0x0448}) click(letter);
  // 1 1 2 3 5 8 1 3, some of them on the keypad.
  click(Qt::Key_1);
  click(Qt::Key_1, Qt::KeypadModifier);
  click(Qt::Key_2);
  click(Qt::Key_3, Qt::KeypadModifier);
  click(Qt::Key_5);
  click(Qt::Key_8);
  click(Qt::Key_1);
  EXPECT_EQ(opened, 0);
  click(Qt::Key_3);
  EXPECT_EQ(opened, 1);
}

}  // namespace
