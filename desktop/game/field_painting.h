// Everything the game paints on its field: cubes with or without their numbers, and the welcome,
// victory and defeat screens.
#pragma once

#include <QColor>

#include <cstdint>
#include <string>

class FieldCanvas;

namespace field_colours {
inline const QColor kBlue{0, 0, 255};
inline const QColor kFuchsia{255, 0, 255};
inline const QColor kYellow{255, 255, 0};
inline const QColor kRed{255, 0, 0};
inline const QColor kLime{0, 255, 0};
inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};
}  // namespace field_colours

// Wipes the field to white.
void ClearField(FieldCanvas& field);

// The cube of a cell: a fuchsia square with a blue border and rounded corners, and the text (a
// number, or empty for a plain cube) in yellow near its top left corner.
void DrawCube(FieldCanvas& field, int column, int row, const std::string& text);

// Greeting and the large title, drawn over whatever the field shows.
void DrawWelcomeScreen(FieldCanvas& field);

// The result screens; the name is Windows-1251.
void DrawVictoryScreen(FieldCanvas& field, const std::string& playerName, std::int32_t answer);
void DrawDefeatScreen(FieldCanvas& field, const std::string& playerName, std::int32_t rightTotal,
                      std::int32_t answer);
