/*
 * Checks that each of the program's four pictures can be found.
 */
#include "resources/pictures.h"

#include <QFile>

bool PicturesAvailable() {
  for (const QString& path : {kSplashPicture, kHelpPicture, kPortraitPicture, kIconPicture}) {
    if (!QFile::exists(path)) return false;
  }
  return true;
}
