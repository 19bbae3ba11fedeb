// Resource paths of the program's pictures, and a check that they are loaded.
#pragma once

#include <QString>

inline const QString kSplashPicture = QStringLiteral(":/pictures/splash.bmp");      // 400 x 300
inline const QString kHelpPicture = QStringLiteral(":/pictures/help.bmp");          // 80 x 100
inline const QString kPortraitPicture = QStringLiteral(":/pictures/portrait.bmp");  // 205 x 256
inline const QString kIconPicture = QStringLiteral(":/pictures/icon.png");          // 48 x 48

// True when all four pictures are present in the program's resources. Linking
// schetovik_resources is enough to have them; this is for a start-up check or a test.
bool PicturesAvailable();
