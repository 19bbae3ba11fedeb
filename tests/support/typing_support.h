// Test helpers for fields: typing any text (Cyrillic included) as key events, and readable
// QString values in failure messages.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

#include <ostream>

// QTest::keyClicks passes characters as Latin-1 and loses Cyrillic ones; this sends each
// character as a press and release that carry it as their text, as a keyboard does.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch),
                        Qt::NoModifier);
  }
}

inline void TypeText(QWidget* widget, const char* utf8) {
  TypeText(widget, QString::fromUtf8(utf8));
}

// Lets gtest print QString values as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
