#include "platform/window/key_state.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool IsDigitKey(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9; }

// X keycodes (Linux evdev code + 8) of the keys we name, by physical place.
PhysicalKey KeyOfXKeycode(quint32 keycode) {
  // Top row: 1 .. 9 are 10 .. 18, 0 is 19.
  if (keycode >= 10 && keycode <= 18) return DigitKey(static_cast<int>(keycode) - 9);
  if (keycode == 19) return PhysicalKey::kDigit0;
  static constexpr char kQRow[] = "QWERTYUIOP";  // 24 .. 33
  static constexpr char kARow[] = "ASDFGHJKL";   // 38 .. 46
  static constexpr char kZRow[] = "ZXCVBNM";     // 52 .. 58
  if (keycode >= 24 && keycode <= 33) return LetterKey(kQRow[keycode - 24]);
  if (keycode >= 38 && keycode <= 46) return LetterKey(kARow[keycode - 38]);
  if (keycode >= 52 && keycode <= 58) return LetterKey(kZRow[keycode - 52]);
  switch (keycode) {
    case 9:
      return PhysicalKey::kEscape;
    case 50:
      return PhysicalKey::kShiftLeft;
    case 62:
      return PhysicalKey::kShiftRight;
    case 79:
      return PhysicalKey::kKeypad7;
    case 80:
      return PhysicalKey::kKeypad8;
    case 81:
      return PhysicalKey::kKeypad9;
    case 83:
      return PhysicalKey::kKeypad4;
    case 84:
      return PhysicalKey::kKeypad5;
    case 85:
      return PhysicalKey::kKeypad6;
    case 87:
      return PhysicalKey::kKeypad1;
    case 88:
      return PhysicalKey::kKeypad2;
    case 89:
      return PhysicalKey::kKeypad3;
    case 90:
      return PhysicalKey::kKeypad0;
    default:
      return PhysicalKey::kNone;
  }
}

bool IsKeypadDigit(PhysicalKey key) {
  return key >= PhysicalKey::kKeypad0 && key <= PhysicalKey::kKeypad9;
}

// Russian ЙЦУКЕН letters (upper case, as Qt reports letter keys) by the Latin key in their
// place. Ё, Х, Ъ, Ж, Э, Б and Ю sit on punctuation keys, which we do not name.
PhysicalKey KeyOfCyrillicLetter(char16_t upper) {
  struct Pair {
    char16_t cyrillic;
    char latin;
  };
  static constexpr Pair kPlaces[] = {
      {u'Й', 'Q'}, {u'Ц', 'W'}, {u'У', 'E'}, {u'К', 'R'}, {u'Е', 'T'}, {u'Н', 'Y'}, {u'Г', 'U'},
      {u'Ш', 'I'}, {u'Щ', 'O'}, {u'З', 'P'}, {u'Ф', 'A'}, {u'Ы', 'S'}, {u'В', 'D'}, {u'А', 'F'},
      {u'П', 'G'}, {u'Р', 'H'}, {u'О', 'J'}, {u'Л', 'K'}, {u'Д', 'L'}, {u'Я', 'Z'}, {u'Ч', 'X'},
      {u'С', 'C'}, {u'М', 'V'}, {u'И', 'B'}, {u'Т', 'N'}, {u'Ь', 'M'},
  };
  for (const Pair& pair : kPlaces) {
    if (pair.cyrillic == upper) return LetterKey(pair.latin);
  }
  return PhysicalKey::kNone;
}

// Keypad keys as they arrive with Num Lock off: cursor and editing keys.
PhysicalKey KeypadPlaceOfCursorKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Insert:
      return PhysicalKey::kKeypad0;
    case Qt::Key_End:
      return PhysicalKey::kKeypad1;
    case Qt::Key_Down:
      return PhysicalKey::kKeypad2;
    case Qt::Key_PageDown:
      return PhysicalKey::kKeypad3;
    case Qt::Key_Left:
      return PhysicalKey::kKeypad4;
    case Qt::Key_Clear:
      return PhysicalKey::kKeypad5;
    case Qt::Key_Right:
      return PhysicalKey::kKeypad6;
    case Qt::Key_Home:
      return PhysicalKey::kKeypad7;
    case Qt::Key_Up:
      return PhysicalKey::kKeypad8;
    case Qt::Key_PageUp:
      return PhysicalKey::kKeypad9;
    default:
      return PhysicalKey::kNone;
  }
}

bool PlatformGivesXKeycodes() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

#ifdef Q_OS_WIN
// The virtual-key code of a physical key. Letters and digits keep their Latin codes in the
// Russian layout too, so the answer does not depend on the layout.
int VirtualKeyOf(PhysicalKey key) {
  const int index = static_cast<int>(key);
  if (key >= PhysicalKey::kA && key <= PhysicalKey::kZ) return 'A' + index - int(PhysicalKey::kA);
  if (key >= PhysicalKey::kDigit0 && key <= PhysicalKey::kDigit9) {
    return '0' + index - int(PhysicalKey::kDigit0);
  }
  if (IsKeypadDigit(key)) return VK_NUMPAD0 + index - int(PhysicalKey::kKeypad0);
  switch (key) {
    case PhysicalKey::kShiftLeft:
      return VK_LSHIFT;
    case PhysicalKey::kShiftRight:
      return VK_RSHIFT;
    case PhysicalKey::kEscape:
      return VK_ESCAPE;
    default:
      return 0;
  }
}
#endif

}  // namespace

KeyIdentity IdentifyXKeycode(quint32 keycode, int qtKey) {
  const PhysicalKey key = KeyOfXKeycode(keycode);
  // The keypad sends the same keycode with Num Lock on or off; only the key code tells which.
  if (IsKeypadDigit(key)) return {key, IsDigitKey(qtKey)};
  return {key, true};
}

KeyIdentity IdentifyQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    if (IsDigitKey(qtKey)) return {KeypadKey(qtKey - Qt::Key_0), true};
    return {KeypadPlaceOfCursorKey(qtKey), false};
  }
  if (IsDigitKey(qtKey)) return {DigitKey(qtKey - Qt::Key_0), true};
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return {LetterKey(char('A' + (qtKey - Qt::Key_A)))};
  if (qtKey == Qt::Key_Shift) return {PhysicalKey::kShiftLeft};  // the side is unknown here
  if (qtKey == Qt::Key_Escape) return {PhysicalKey::kEscape};
  if (qtKey > 0 && qtKey <= 0xFFFF) {
    const QChar character(static_cast<char16_t>(qtKey));
    return {KeyOfCyrillicLetter(character.toUpper().unicode())};
  }
  return {};
}

KeyIdentity IdentifyKey(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0 && PlatformGivesXKeycodes()) {
    return IdentifyXKeycode(event.nativeScanCode(), event.key());
  }
  return IdentifyQtKey(event.key(), event.modifiers());
}

KeyStateTracker::KeyStateTracker() { QCoreApplication::instance()->installEventFilter(this); }

KeyStateTracker::~KeyStateTracker() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool KeyStateTracker::isKeyHeld(PhysicalKey key) const {
  if (key == PhysicalKey::kNone || key >= PhysicalKey::kCount) return false;
  if (held_[static_cast<std::size_t>(key)]) return true;
#ifdef Q_OS_WIN
  // The system's own record of the keyboard as our thread has seen it: it also knows a key
  // that went down before our window had the focus. A keypad digit with Num Lock off comes as
  // a cursor key and does not count, as above.
  const int virtualKey = VirtualKeyOf(key);
  return virtualKey != 0 && (::GetKeyState(virtualKey) & 0x8000) != 0;
#else
  return false;
#endif
}

void KeyStateTracker::ReleaseAll() { held_.fill(false); }

void KeyStateTracker::Note(const QKeyEvent& event, bool pressed) {
  // X11 reports a held key's auto-repeat as release + press pairs; the key is still down.
  if (!pressed && event.isAutoRepeat()) return;
  const KeyIdentity identity = IdentifyKey(event);
  if (identity.key == PhysicalKey::kNone) return;
  auto& held = held_[static_cast<std::size_t>(identity.key)];
  if (!pressed) {
    held = false;
  } else if (identity.countsAsPressed) {
    held = true;
  }
}

bool KeyStateTracker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // A key that triggers a shortcut is offered as ShortcutOverride and may never arrive as a
    // KeyPress; it is down all the same.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      Note(static_cast<const QKeyEvent&>(*event), true);
      break;
    case QEvent::KeyRelease:
      Note(static_cast<const QKeyEvent&>(*event), false);
      break;
    case QEvent::ApplicationStateChange:
      if (static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() !=
          Qt::ApplicationActive) {
        ReleaseAll();
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
