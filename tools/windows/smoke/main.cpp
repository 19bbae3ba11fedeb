// A window with a Russian label, as the game shows them. With --grab FILE it saves the window as a
// picture and quits, so that it can run unattended under Wine; it fails when the label's font has
// no Cyrillic letters, since then the player would see boxes.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Счетовик"));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Сколько будет 7 + 5?"), &window);
    QFont font = label->font();
    font.setPointSize(18);
    label->setFont(font);
    layout->addWidget(label);
    window.resize(360, 120);
    window.show();

    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--grab"));
    if (at >= 0 && at + 1 < arguments.size()) {
        const QString file = arguments.at(at + 1);
        // After the first paint, not before: the picture must show what a person would see.
        QTimer::singleShot(300, &window, [&app, &window, label, file] {
            const QFontMetrics metrics(label->font());
            bool cyrillic = true;
            for (const QChar letter : label->text())
                cyrillic = cyrillic && metrics.inFont(letter);
            const bool saved = window.grab().save(file);
            std::printf("platform %s, font %s, all letters in font: %s, picture saved: %s\n",
                        qPrintable(QApplication::platformName()),
                        qPrintable(QFontInfo(label->font()).family()), cyrillic ? "yes" : "no",
                        saved ? "yes" : "no");
            std::fflush(stdout);
            app.exit(cyrillic && saved ? 0 : 1);
        });
    }
    return app.exec();
}
