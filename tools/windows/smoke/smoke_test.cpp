// One GoogleTest/GoogleMock test in a Qt Widgets exe: it shows that both link statically against
// the Windows Qt and run under Wine on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSysInfo>

TEST(WindowsSmoke, RussianLabelKeepsItsTextOnWindows)
{
    int argc = 1;
    char name[] = "smoke_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    EXPECT_EQ(QSysInfo::kernelType(), QStringLiteral("winnt"));
    EXPECT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));

    QLabel label(QStringLiteral("Счетовик"));
    label.show();
    EXPECT_EQ(label.text().size(), 8);
    EXPECT_THAT(label.text().toStdString(), ::testing::HasSubstr("тов"));
    EXPECT_GT(label.sizeHint().width(), 0);
}
