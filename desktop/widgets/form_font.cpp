#include "desktop/widgets/form_font.h"

#include <QStringList>

int PointsToPixels(int points) {
  // Windows' MulDiv: the product divided with rounding half away from zero.
  const int product = points * 96;
  return product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
}

QFont FormFont(int pixelSize, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}
