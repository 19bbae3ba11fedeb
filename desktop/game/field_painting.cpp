/*
 * Draws cubes, the greeting and the result screens by setting a canvas's tools and then placing
 * shapes and text. The tools persist between calls, so each drawing function sets those it uses
 * first. Only ClearField wipes; the others paint over what is there.
 */
#include "desktop/game/field_painting.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/game/cube_field.h"
#include "desktop/game/field_canvas.h"

using namespace field_colours;

void ClearField(FieldCanvas& field) { field.Clear(); }

void DrawCube(FieldCanvas& field, int column, int row, const std::string& text) {
  const int x = kCellSize * column;
  const int y = kCellSize * row;
  field.setPen(kBlue, 3);
  field.setBrush(kFuchsia);
  // The 3-pixel pen reaches from x - 1 to x + kCellSize - 1, so neighbouring cubes share one pixel
  // column of border.
  field.RoundRect(x, y, x + kCellSize - 1, y + kCellSize - 1, 15, 15);
  field.setTextFont(kYellow, 14);
  field.TextOut(x + 6, y + 7, text);
}

void DrawWelcomeScreen(FieldCanvas& field) {
  const int width = field.width();
  const int height = field.height();

  field.setTextFont(kBlue, 18);
  field.setBrush(kWhite);
  field.TextOut(MaxOf({0, width / 2 - 145}), 5, Win1251("Добро пожаловать в игру"));

  field.setTextFont(kRed, 40);
  field.setBrush(kLime);
  // On a 560 x 400 field this is (110, 170); the minimum of 40 keeps the title's top below the
  // greeting's.
  field.TextOut(MaxOf({0, width / 2 - 170}), MaxOf({40, height / 2 - 30}), ApplicationTitle());
}

void DrawVictoryScreen(FieldCanvas& field, const std::string& playerName, std::int32_t answer) {
  field.setTextFont(kBlue, 20);
  field.setBrush(kLime);
  field.TextOut(5, 0, Win1251("УРА! ") + playerName + ",");
  field.TextOut(5, 35,
                Win1251("Вы верно сосчитали ") + std::to_string(answer) + Win1251(" кубиков!!!"));
}

void DrawDefeatScreen(FieldCanvas& field, const std::string& playerName, std::int32_t rightTotal,
                      std::int32_t answer) {
  field.setTextFont(kBlack, 18);
  field.setBrush(kRed);
  // The name is joined byte for byte, so it must already be Windows-1251.
  field.TextOut(5, 0, Win1251("Увы! ") + playerName + Win1251(", Вы проиграли!"));
  field.TextOut(5, 35,
                Win1251("Правильный ответ ") + std::to_string(rightTotal) + Win1251(", а не ") +
                    std::to_string(answer) + "!");
}
