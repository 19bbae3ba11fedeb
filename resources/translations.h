// Resource path of Qt's own texts in Russian, compiled into the program with the pictures.
#pragma once

#include <QString>

// Qt's translation catalogue for its base modules (widgets included), as QTranslator loads it.
inline const QString kQtTranslation = QStringLiteral(":/translations/qtbase_ru.qm");
