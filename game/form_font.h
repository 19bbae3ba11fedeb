// The forms' font "MS Sans Serif" at Windows pixel sizes, with a plain Cyrillic sans-serif in its
// place where the system lacks it.
#pragma once

#include <QFont>

// Pixels of a font size given in points on a 96 dpi screen, rounded as Windows rounds it
// (14 pt is 19 px).
int PointsToPixels(int points);

// "MS Sans Serif" at the given pixel height; where it is missing, DejaVu Sans (or any other
// sans-serif the system has) stands in at the same height.
QFont FormFont(int pixelSize, bool bold = false);
