#include "desktop/app/application.h"

#include "core/base/win1251.h"
#include "resources/translations.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

#include <exception>

SchetovikApplication::SchetovikApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The game window runs modally while the splash is hidden; closing it must not end the
  // program. The splash window ends it when its fade-out is over.
  setQuitOnLastWindowClosed(false);
}

QTranslator* InstallQtTranslation(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(kQtTranslation) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

bool SchetovikApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (event->type() == QEvent::ToolTip && receiver->isWidgetType() && hintHidePauseMs_ > 0 &&
        showHint(static_cast<QWidget*>(receiver), *static_cast<QHelpEvent*>(event))) {
      return true;
    }
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    showEventError(error.what());
  } catch (...) {
    showEventError("Unknown error");
  }
  return false;
}

// Shows the hint that Qt would show, the widget's own or its nearest ancestor's within the
// window, but for the hint hide pause instead of Qt's ten seconds. Widgets without a hint of
// their own (item views, tab bars) keep Qt's handling.
bool SchetovikApplication::showHint(QWidget* receiver, const QHelpEvent& event) const {
  for (QWidget* widget = receiver; widget != nullptr; widget = widget->parentWidget()) {
    if (!widget->toolTip().isEmpty()) {
      QToolTip::showText(event.globalPos(), widget->toolTip(), widget, QRect(), hintHidePauseMs_);
      return true;
    }
    if (widget->isWindow() || widget->testAttribute(Qt::WA_NoMousePropagation)) break;
  }
  return false;
}

void SchetovikApplication::showEventError(const std::string& message) const {
  ShowErrorBox(message, ToWin1251(title_));
}
