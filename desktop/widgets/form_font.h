// The forms' font "MS Sans Serif" at Windows pixel sizes, with a Cyrillic sans-serif of the same
// widths in its place where the system lacks it.
#pragma once

#include <QFont>

// Pixels of a font size given in points on a 96 dpi screen, rounded as Windows rounds it
// (14 pt is 19 px).
int PointsToPixels(int points);

// "MS Sans Serif" at the given pixel height. Where it is missing, Liberation Sans stands in: its
// letters are as wide as those the forms were laid out for, so fixed-width labels hold their
// whole text. DejaVu Sans (wider) or any other sans-serif comes after it.
QFont FormFont(int pixelSize, bool bold = false);
