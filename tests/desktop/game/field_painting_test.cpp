#include "desktop/game/field_painting.h"

#include "core/base/win1251.h"
#include "desktop/game/field_canvas.h"
#include "desktop/widgets/form_font.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using namespace field_colours;

// The field as the game window lays it out, with the form's font.
class FieldPaintingTest : public ::testing::Test {
 protected:
  FieldPaintingTest() {
    field_.setFont(FormFont(11));
    field_.setFixedSize(560, 400);
    ClearField(field_);
  }

  bool AnyPixelIn(const QRect& area, const QColor& colour) const {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (field_.PixelAt(x, y) == colour) return true;
      }
    }
    return false;
  }

  // The box of a text written at size points, as the canvas sizes it.
  QRect TextBox(int x, int y, int points, const std::string& text) const {
    const QFontMetrics metrics(FormFont(PointsToPixels(points)), &field_.image());
    return QRect(x, y, metrics.horizontalAdvance(FromWin1251(text)), metrics.height());
  }

  FieldCanvas field_;
};

TEST(PointsToPixels, RoundsAsAt96Dpi) {
  EXPECT_EQ(PointsToPixels(14), 19);
  EXPECT_EQ(PointsToPixels(18), 24);
  EXPECT_EQ(PointsToPixels(20), 27);
  EXPECT_EQ(PointsToPixels(40), 53);
}

// A cube's 3-pixel outline lies within x - 1 ... x + 39 and y - 1 ... y + 39: the pen is centred
// on the outline through the figure's first and last pixels. The last cube of the field keeps
// its whole border inside the field.
TEST_F(FieldPaintingTest, LastCubeHasItsCornerAt520x360AndItsWholeBorderInsideTheField) {
  DrawCube(field_, 13, 9, {});
  const int x = 520, y = 360;
  // Along every side, away from the rounded corners: three blue pixels across, fuchsia inside,
  // white outside (where the field goes on).
  for (int along = 10; along <= 29; ++along) {
    for (int across = -1; across <= 1; ++across) {
      EXPECT_EQ(field_.PixelAt(x + across, y + along), kBlue) << "left border " << across;
      EXPECT_EQ(field_.PixelAt(x + 38 + across, y + along), kBlue) << "right border " << across;
      EXPECT_EQ(field_.PixelAt(x + along, y + across), kBlue) << "top border " << across;
      EXPECT_EQ(field_.PixelAt(x + along, y + 38 + across), kBlue) << "bottom border " << across;
    }
    EXPECT_EQ(field_.PixelAt(x - 2, y + along), kWhite) << "left of the cube";
    EXPECT_EQ(field_.PixelAt(x + along, y - 2), kWhite) << "above the cube";
    EXPECT_EQ(field_.PixelAt(x + 2, y + along), kFuchsia) << "inside the left border";
    EXPECT_EQ(field_.PixelAt(x + 36, y + along), kFuchsia) << "inside the right border";
    EXPECT_EQ(field_.PixelAt(x + along, y + 2), kFuchsia) << "inside the top border";
    EXPECT_EQ(field_.PixelAt(x + along, y + 36), kFuchsia) << "inside the bottom border";
  }
  EXPECT_EQ(field_.PixelAt(540, 380), kFuchsia) << "fill";
  EXPECT_EQ(field_.PixelAt(x - 1, y - 1), kWhite) << "the rounded corner leaves the corner pixel";
  EXPECT_EQ(field_.PixelAt(559, 399), kWhite) << "and the opposite one";
  EXPECT_EQ(field_.PixelAt(480, 380), kWhite) << "the neighbouring cell";
}

// Two neighbours share the pixel column between them: 3 + 3 - 1 blue columns, as the outline
// of each reaches one pixel into the other's cell; no 4-pixel seam.
TEST_F(FieldPaintingTest, NeighboursMeetInAFivePixelSeam) {
  DrawCube(field_, 5, 4, {});
  DrawCube(field_, 6, 4, {});
  const int row = 4 * 40 + 20;
  EXPECT_EQ(field_.PixelAt(236, row), kFuchsia);
  for (int column = 237; column <= 241; ++column) {
    EXPECT_EQ(field_.PixelAt(column, row), kBlue) << "column " << column;
  }
  EXPECT_EQ(field_.PixelAt(242, row), kFuchsia);
}

// Drawings are laid from prepared pictures; they must give exactly the pixels that drawing each
// one afresh gives, over a white field and over other drawings.
TEST_F(FieldPaintingTest, PreparedPicturesGiveTheSamePixelsAsDrawingAfresh) {
  FieldCanvas fresh;
  fresh.setFont(FormFont(11));
  fresh.setFixedSize(560, 400);
  fresh.setPicturesCached(false);
  for (FieldCanvas* field : {&field_, &fresh}) {
    ClearField(*field);
    DrawWelcomeScreen(*field);
    for (int i = 0; i < 140; ++i) DrawCube(*field, i % 14, i / 14, std::to_string(i + 1));
    DrawWelcomeScreen(*field);
    DrawDefeatScreen(*field, Win1251("Маша <u>"), 140, -7);
  }
  EXPECT_TRUE(field_.image() == fresh.image());
  for (FieldCanvas* field : {&field_, &fresh}) {
    ClearField(*field);
    DrawCube(*field, 0, 0, "12345");
    DrawVictoryScreen(*field, Win1251("Маша"), 140);
  }
  EXPECT_TRUE(field_.image() == fresh.image());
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
  ASSERT_GT(box.right(), 45) << "the number must reach past the cube for this test";

  EXPECT_TRUE(AnyPixelIn(QRect(6, 7, 34, 30), kYellow)) << "yellow digits on the cube";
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
  EXPECT_EQ(field_.PixelAt(140, 140), kWhite);
  EXPECT_EQ(field_.PixelAt(120, 140), kWhite);
  EXPECT_EQ(field_.canvasFont().pixelSize(), 11);
  EXPECT_NE(field_.fontColor(), kYellow);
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
  EXPECT_TRUE(AnyPixelIn(QRect(135, 5, 12, greeting.height()), kBlue));
  EXPECT_FALSE(AnyPixelIn(QRect(0, 0, 560, 5), kBlue));

  // Drawn again, it leaves the field as it was.
  const QImage once = field_.image();
  DrawWelcomeScreen(field_);
  EXPECT_EQ(field_.image(), once);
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
    DrawDefeatScreen(field_, name, 40, -38);
    first = Win1251("Увы! Маша, Вы проиграли!");
    second = Win1251("Правильный ответ 40, а не -38!");
    points = 18;
  }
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

// The defeat screen's texts, word for word and in their order: the right total, then the
// answer. Compared with the same texts written by hand on a second field.
TEST_F(FieldPaintingTest, DefeatScreenWritesTheRightTotalBeforeTheAnswer) {
  DrawDefeatScreen(field_, Win1251("Маша"), 40, 7);
  FieldCanvas expected;
  expected.setFont(FormFont(11));
  expected.setFixedSize(560, 400);
  ClearField(expected);
  expected.setTextFont(kBlack, 18);
  expected.setBrush(kRed);
  expected.TextOut(5, 0, Win1251("Увы! Маша, Вы проиграли!"));
  expected.TextOut(5, 35, Win1251("Правильный ответ 40, а не 7!"));
  EXPECT_TRUE(field_.image() == expected.image());
}

}  // namespace
