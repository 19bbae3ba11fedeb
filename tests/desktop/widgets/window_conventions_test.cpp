#include "desktop/widgets/window_conventions.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct CentringCase {
  const char* name;
  QSize size;
  Centring how;
  QSize centred;     // the rectangle that must sit in the middle of the screen
  QPoint clientOff;  // where the client area lies within it
};

void PrintTo(const CentringCase& c, std::ostream* out) { *out << c.name; }

class CentringTable : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentringTable, PutsTheRectangleInTheMiddleOfTheScreen) {
  const CentringCase& c = GetParam();
  QWidget window;
  window.resize(c.size);
  CentreOnScreen(window, c.how);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint corner(screen.x() + (screen.width() - c.centred.width()) / 2,
                      screen.y() + (screen.height() - c.centred.height()) / 2);
  // Hidden and unframed, the window's position is that of its client area.
  EXPECT_EQ(window.pos(), corner + c.clientOff);
  EXPECT_EQ(window.size(), c.size) << "centring never resizes";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CentringTable,
    ::testing::Values(
        CentringCase{"own_size", {320, 203}, {}, {320, 203}, {0, 0}},
        CentringCase{"odd_size", {401, 299}, {}, {401, 299}, {0, 0}},
        CentringCase{
            "frame_known", {860, 425}, {.frame = QMargins(4, 22, 5, 6)}, {869, 453}, {4, 22}},
        CentringCase{
            "outer_width", {380, 256}, {.outerSize = QSize(400, 256)}, {400, 256}, {0, 0}}));

struct EscapeCase {
  bool ignored;
  bool staysOpen;
};

class EscapeTable : public ::testing::TestWithParam<EscapeCase> {};

// Esc pressed in a child (the edit), as a player would, reaches the dialog by propagation.
TEST_P(EscapeTable, EscInAChildClosesTheDialogOnlyWhenNotIgnored) {
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  if (GetParam().ignored) IgnoreEscape(dialog);
  dialog.show();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(dialog.isVisible(), GetParam().staysOpen);
  QTest::keyClick(edit, Qt::Key_A);
  if (GetParam().staysOpen) {
    EXPECT_EQ(edit->text(), QStringLiteral("a")) << "other keys pass";
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EscapeTable,
                         ::testing::Values(EscapeCase{true, true}, EscapeCase{false, false}));

}  // namespace
