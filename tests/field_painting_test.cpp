/*
 * Checks what the painting functions leave on a 560 x 400 canvas by reading single pixels back
 * after a drawing. The fixture clears a new canvas for each test; the test then draws a cube or a
 * whole screen and compares points just inside and just outside the expected edges. TextBox
 * measures a text with a form font on the canvas's own image, so the expected right and bottom
 * edges follow the font in use instead of fixed numbers. Both result screens run through one
 * parameterised test.
 */
#include "game/field_painting.h"

#include "game/field_canvas.h"
#include "toolkit/form_font.h"
#include "toolkit/win1251.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using namespace field_colours;

// The field as the game window lays it out, with the form's font.
class FieldPaintingTest : public ::testing::Test {
 protected:
  FieldPaintingTest() {
    // The clearing test expects this 11 pixel font back after a numbered cube has been drawn.
    field_.setFont(FormFont(11));
    field_.setFixedSize(560, 400);
    ClearField(field_);
  }

  bool AnyPixelIn(const QRect& area, const QColor& colour) const {
    // QRect's right() and bottom() are the last column and row inside it, hence <= here; an empty
    // rectangle gives false.
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (field_.PixelAt(x, y) == colour) return true;
      }
    }
    return false;
  }

  // The box of a text written at size points, as the canvas sizes it.
  QRect TextBox(int x, int y, int points, const std::string& text) const {
    // The bytes are Windows-1251 and must become a QString before they are measured; passing the
    // image makes the metrics use its resolution.
    const QFontMetrics metrics(FormFont(PointsToPixels(points)), &field_.Image());
    return QRect(x, y, metrics.horizontalAdvance(FromWin1251(text)), metrics.height());
  }

  FieldCanvas field_;
};

// A point is 96/72 pixels, rounded to the nearest: 14 points give 18.67 and so 19, while 40 give
// 53.33 and so 53.
TEST(PointsToPixels, RoundsAsAt96Dpi) {
  EXPECT_EQ(PointsToPixels(14), 19);
  EXPECT_EQ(PointsToPixels(18), 24);
  EXPECT_EQ(PointsToPixels(20), 27);
  EXPECT_EQ(PointsToPixels(40), 53);
}

TEST_F(FieldPaintingTest, LastCubeHasItsCornerAt520x360AndStaysInsideTheField) {
  // Cells are 40 pixels wide and high: column 13 starts at 13 * 40 = 520 and row 9 at 9 * 40 =
  // 360, so the cube covers x 520 to 559 and y 360 to 399.
  DrawCube(field_, 13, 9, {});
  EXPECT_EQ(field_.PixelAt(540, 380), kFuchsia) << "fill";
  EXPECT_EQ(field_.PixelAt(523, 380), kFuchsia) << "fill just inside the border";
  EXPECT_EQ(field_.PixelAt(520, 380), kBlue) << "left border";
  EXPECT_EQ(field_.PixelAt(540, 360), kBlue) << "top border";
  EXPECT_EQ(field_.PixelAt(559, 380), kBlue) << "right border, last column of the field";
  EXPECT_EQ(field_.PixelAt(540, 399), kBlue) << "bottom border, last row of the field";
  EXPECT_EQ(field_.PixelAt(517, 380), kWhite) << "left of the cube";
  EXPECT_EQ(field_.PixelAt(540, 357), kWhite) << "above the cube";
  EXPECT_EQ(field_.PixelAt(520, 360), kWhite) << "the rounded corner leaves the corner pixel";
  EXPECT_EQ(field_.PixelAt(480, 380), kWhite) << "the neighbouring cell";
}

TEST_F(FieldPaintingTest, PlainCubeWritesNoTextBox) {
  DrawCube(field_, 0, 0, {});
  EXPECT_FALSE(AnyPixelIn(QRect(0, 0, 60, 60), kYellow));
  EXPECT_EQ(field_.PixelAt(6, 7), kFuchsia);
  EXPECT_EQ(field_.PixelAt(45, 10), kWhite);
}

TEST_F(FieldPaintingTest, NumberStartsAt6x7OnAFuchsiaBoxThatIsNeitherCentredNorClipped) {
  const std::string number = "12345";
  DrawCube(field_, 0, 0, number);
  const QRect box = TextBox(6, 7, 14, number);
  // With a box that ended within the cube, the checks to the right of it would prove nothing, so a
  // font that is too narrow stops the test here.
  ASSERT_GT(box.right(), 45) << "the number must reach past the cube for this test";

  EXPECT_TRUE(AnyPixelIn(QRect(6, 7, 34, 30), kYellow)) << "yellow digits on the cube";
  // Starting at x = 41 with a width of box.right() - 40 makes the searched area end exactly at
  // box.right().
  EXPECT_TRUE(AnyPixelIn(QRect(41, 7, box.right() - 40, box.height()), kYellow))
      << "digits go on past the cube";
  // The box's corners, where no digit reaches, show its fuchsia outside the cube.
  EXPECT_EQ(field_.PixelAt(box.right(), box.top()), kFuchsia);
  EXPECT_EQ(field_.PixelAt(box.right(), box.bottom()), kFuchsia);
  EXPECT_EQ(field_.PixelAt(box.right() + 1, box.top()), kWhite);
  EXPECT_EQ(field_.PixelAt(box.right(), box.bottom() + 1), kWhite);
  EXPECT_EQ(field_.PixelAt(45, 6), kWhite) << "nothing above the box";
}

TEST_F(FieldPaintingTest, ClearingWipesTheFieldAndGivesTheCanvasItsOwnFontBack) {
  DrawCube(field_, 3, 3, "7");
  ClearField(field_);
  // Cell (3, 3) starts at (120, 120), so these two points were the cube's fill and its left border
  // before the clearing.
  EXPECT_EQ(field_.PixelAt(140, 140), kWhite);
  EXPECT_EQ(field_.PixelAt(120, 140), kWhite);
  EXPECT_EQ(field_.CanvasFont().pixelSize(), 11);
  EXPECT_NE(field_.FontColor(), kYellow);
}

TEST_F(FieldPaintingTest, WelcomeScreenPlacesTheGreetingAndTheTitle) {
  DrawWelcomeScreen(field_);
  // The title's lime box starts at (110, 170).
  EXPECT_EQ(field_.PixelAt(110, 170), kLime);
  EXPECT_EQ(field_.PixelAt(109, 170), kWhite);
  EXPECT_EQ(field_.PixelAt(110, 169), kWhite);
  const QRect title = TextBox(110, 170, 40, Win1251("Счетовик"));
  EXPECT_EQ(field_.PixelAt(title.right(), title.bottom()), kLime);
  EXPECT_EQ(field_.PixelAt(title.right() + 1, title.bottom()), kWhite);
  EXPECT_TRUE(AnyPixelIn(title, kRed));

  // The blue greeting begins at x = 135 on the row band from y = 5.
  const QRect greeting = TextBox(135, 5, 18, Win1251("Добро пожаловать в игру"));
  EXPECT_FALSE(AnyPixelIn(QRect(0, 0, 135, 60), kBlue));
  // Twelve columns take in only the start of the text, so a greeting that began much further right
  // would fail here.
  EXPECT_TRUE(AnyPixelIn(QRect(135, 5, 12, greeting.height()), kBlue));
  EXPECT_FALSE(AnyPixelIn(QRect(0, 0, 560, 5), kBlue));

  // Drawn again, it leaves the field as it was.
  const QImage once = field_.Image();
  // The QImage copy above keeps the first drawing, because painting on a shared image detaches it.
  DrawWelcomeScreen(field_);
  EXPECT_EQ(field_.Image(), once);
}

struct ResultCase {
  const char* name;
  bool victory;
  QColor box;
};

class ResultScreenTest : public FieldPaintingTest,
                         public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultScreenTest, TwoLinesOnBoxesAt5x0And5x35) {
  const std::string name = Win1251("Маша");
  std::string first, second;
  int points = 0;
  if (GetParam().victory) {
    DrawVictoryScreen(field_, name, 37);
    first = Win1251("УРА! Маша,");
    second = Win1251("Вы верно сосчитали 37 кубиков!!!");
    points = 20;
  } else {
    // The right total comes before the player's answer; the negative answer makes the minus sign
    // count in the measured width.
    DrawDefeatScreen(field_, name, 40, -38);
    first = Win1251("Увы! Маша, Вы проиграли!");
    second = Win1251("Правильный ответ 40, а не -38!");
    points = 18;
  }
  // Only corners are read, so the wording is checked through its width: a longer or shorter line
  // would move the right edge away from the expected pixel.
  for (const QRect& box : {TextBox(5, 0, points, first), TextBox(5, 35, points, second)}) {
    EXPECT_EQ(field_.PixelAt(box.left(), box.top()), GetParam().box);
    EXPECT_EQ(field_.PixelAt(box.right(), box.bottom()), GetParam().box);
    EXPECT_EQ(field_.PixelAt(box.left() - 1, box.top()), kWhite);
    EXPECT_EQ(field_.PixelAt(box.right() + 1, box.bottom()), kWhite);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ResultScreenTest,
                         ::testing::Values(ResultCase{"victory", true, kLime},
                                           ResultCase{"defeat", false, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
