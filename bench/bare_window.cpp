// The yardstick of the first-picture benchmark: a bare Qt 6 window of the splash's size showing
// the same picture, centred and frameless like the splash, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  QLabel window(nullptr, Qt::FramelessWindowHint);
  window.setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
  window.resize(400, 300);
  const QRect area = window.screen()->geometry();
  window.move(area.x() + (area.width() - 400) / 2, area.y() + (area.height() - 300) / 2);
  window.show();
  return app.exec();
}
