// The application object: shows errors that escape an event handler, keeps hints up for the
// hint hide pause, and leaves the end of the program to the splash window.
#pragma once

#include "desktop/widgets/message_box.h"  // ErrorBoxText, the text of the box

#include <QApplication>
#include <QString>

#include <string>
#include <string_view>

class QCoreApplication;
class QHelpEvent;
class QTranslator;
class QWidget;

// Puts Qt's own texts into Russian, as the game's are: the file dialog, the context menus of
// edits and scroll bars, the buttons of message boxes. The translation comes from the program's
// resources, so a static build without Qt's translations folder has it too. Gives the installed
// translator, which app owns, or null when the resource could not be loaded.
QTranslator* InstallQtTranslation(QCoreApplication& app);

class SchetovikApplication : public QApplication {
  Q_OBJECT

 public:
  // How long a hint stays up once shown: 1000 s, so in practice until the mouse moves away.
  static constexpr int kHintHidePauseMs = 1000000;

  SchetovikApplication(int& argc, char** argv);

  // The title: caption of the error boxes.
  void setTitle(const QString& title) { title_ = title; }
  QString title() const { return title_; }

  // Milliseconds a hint stays up; 0 or less leaves Qt's own duration (about 10 s).
  void setHintHidePause(int ms) { hintHidePauseMs_ = ms; }
  int hintHidePause() const { return hintHidePauseMs_; }

  // Delivers every event. The last resort for an error that a handler did not catch itself
  // (the handlers that read numbers catch the conversion error): it is shown in the error box,
  // the rest of that handler is skipped, and the event loop goes on.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  bool showHint(QWidget* receiver, const QHelpEvent& event) const;
  void showEventError(const std::string& message) const;

  QString title_;
  int hintHidePauseMs_ = 0;
};
