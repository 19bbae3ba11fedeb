// How a test reaches a window's controls: every window keeps them private and gives each the
// object name of its member ("answerEdit" for answerEdit_), so a test asks for the control by
// that name and type, as a screen reader or a tester's tool would find it.
#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// The child of window (at any depth) of type Control named name. A control that is not there
// throws, so the test fails at once with the missing name instead of crashing on a null pointer.
template <typename Control>
Control* FindControl(const QObject& window, const char* name) {
  auto* control = window.findChild<Control*>(QString::fromLatin1(name));
  if (control == nullptr) {
    throw std::logic_error("no control named \"" + std::string(name) + "\" of type " +
                           Control::staticMetaObject.className() + " in " +
                           window.metaObject()->className());
  }
  return control;
}
