// Draws the program's pictures (splash, help picture, portrait, icon) and writes them into a
// folder; run by hand when a picture changes, and the results are committed.
//
//   draw_pictures [output-folder]      (default: the current folder)
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Microsoft bitmaps (and so our BMP files) are written at 96 dpi: 3780 pixels per metre.
constexpr int kDotsPerMetre = 3780;

const QColor kBlue(0, 0, 255);
const QColor kFuchsia(255, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kTitlePink(255, 0, 128);

// A family that every machine with fonts-dejavu-core has, so the pictures come out the same.
QFont PixelFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// A cube as the game draws it: fuchsia, blue 3-pixel border, corners rounded by a 15 x 15
// ellipse, from (x, y) to (x + 39, y + 39).
void DrawGameCube(QPainter& painter, int x, int y) {
  painter.save();
  painter.setPen(QPen(kBlue, 3));
  painter.setBrush(kFuchsia);
  painter.drawRoundedRect(QRectF(x, y, 39, 39), 7.5, 7.5);
  painter.restore();
}

QImage NewRgbImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  image.setDotsPerMeterX(kDotsPerMetre);
  image.setDotsPerMeterY(kDotsPerMetre);
  image.fill(Qt::white);
  return image;
}

// The largest bold pixel size at which the text fits the box, measured on the inked pixels.
int FittingPixelSize(const QString& text, const QSize& box) {
  for (int size = 120; size > 6; --size) {
    const QRect ink = QFontMetrics(PixelFont(size, true)).tightBoundingRect(text);
    if (ink.width() <= box.width() && ink.height() <= box.height()) return size;
  }
  return 6;
}

QImage DrawSplash() {
  QImage image = NewRgbImage(400, 300);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // Four cubes in the upper third (y < 100), three in the lower (y >= 200), away from the credit.
  const QPoint cubes[] = {{22, 18},  {124, 50},  {238, 12}, {334, 42},
                          {46, 218}, {150, 236}, {296, 208}};
  for (const QPoint& corner : cubes) DrawGameCube(painter, corner.x(), corner.y());

  // The title fills the band y = 112 to 170, centred; a pixel of margin keeps the antialiased
  // edge inside the band too.
  const QString title = QString::fromUtf8("Счетовик");
  const QRect band(0, 113, 400, 57);
  const QFont titleFont = PixelFont(FittingPixelSize(title, QSize(384, band.height())), true);
  const QRect ink = QFontMetrics(titleFont).tightBoundingRect(title);
  const int baselineX = band.left() + (band.width() - ink.width()) / 2 - ink.left();
  const int baselineY = band.top() + (band.height() - ink.height()) / 2 - ink.top();
  painter.setFont(titleFont);
  painter.setPen(kTitlePink);
  painter.drawText(QPoint(baselineX, baselineY), title);

  // The credit: small, blue, one line along the bottom right edge. Drawn without smoothing so
  // that its letters are pure blue.
  QFont creditFont = PixelFont(11, false);
  creditFont.setStyleStrategy(QFont::NoAntialias);
  const QString credit = QString::fromUtf8("Рисунки: мастерская «Кубик», 2013");
  const QFontMetrics creditMetrics(creditFont);
  painter.setFont(creditFont);
  painter.setPen(kBlue);
  painter.drawText(
      QPoint(400 - 6 - creditMetrics.horizontalAdvance(credit), 300 - 5 - creditMetrics.descent()),
      credit);
  return image;
}

// The help picture: two cubes and a question mark, the idea of the game at a glance.
QImage DrawHelpPicture() {
  QImage image = NewRgbImage(80, 100);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 100);
  sky.setColorAt(0, QColor(225, 240, 255));
  sky.setColorAt(1, Qt::white);
  painter.fillRect(image.rect(), sky);
  DrawGameCube(painter, 6, 52);
  DrawGameCube(painter, 34, 58);
  painter.setFont(PixelFont(44, true));
  painter.setPen(kBlue);
  painter.drawText(QRect(0, 0, 80, 52), Qt::AlignCenter, QStringLiteral("?"));
  painter.setPen(QPen(kBlue, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(0.5, 0.5, 79, 99));
  return image;
}

// An invented, stylised figure: a round head, a fringe, a jacket and a cube in hand. It
// depicts nobody.
QImage DrawPortrait() {
  QImage image = NewRgbImage(205, 256);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient backdrop(0, 0, 0, 256);
  backdrop.setColorAt(0, QColor(120, 170, 230));
  backdrop.setColorAt(1, QColor(235, 240, 250));
  painter.fillRect(image.rect(), backdrop);

  // Jacket and shoulders.
  QPainterPath jacket;
  jacket.moveTo(18, 256);
  jacket.cubicTo(22, 200, 50, 178, 102, 176);
  jacket.cubicTo(154, 178, 182, 200, 187, 256);
  jacket.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 70, 120));
  painter.drawPath(jacket);
  // Shirt collar.
  QPainterPath collar;
  collar.moveTo(84, 178);
  collar.lineTo(102, 214);
  collar.lineTo(120, 178);
  collar.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(collar);
  // Neck.
  painter.setBrush(QColor(236, 196, 160));
  painter.drawRect(QRectF(90, 150, 24, 32));
  // Head.
  QRadialGradient skin(QPointF(94, 96), 60);
  skin.setColorAt(0, QColor(250, 220, 190));
  skin.setColorAt(1, QColor(228, 184, 148));
  painter.setBrush(skin);
  painter.drawEllipse(QRectF(58, 52, 88, 104));
  // Hair: a cap of dark brown with a fringe.
  QPainterPath hair;
  hair.moveTo(56, 104);
  hair.cubicTo(48, 40, 156, 30, 148, 104);
  hair.cubicTo(140, 76, 120, 70, 100, 78);
  hair.cubicTo(84, 70, 66, 78, 56, 104);
  painter.setBrush(QColor(80, 52, 36));
  painter.drawPath(hair);
  // Eyes, brows and a smile.
  painter.setBrush(QColor(40, 40, 60));
  painter.drawEllipse(QRectF(80, 104, 9, 7));
  painter.drawEllipse(QRectF(115, 104, 9, 7));
  painter.setPen(QPen(QColor(80, 52, 36), 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(76, 96), QPointF(92, 94));
  painter.drawLine(QPointF(112, 94), QPointF(128, 96));
  painter.setPen(QPen(QColor(170, 70, 70), 3, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(86, 116, 32, 20), 200 * 16, 140 * 16);
  // A cube held up in front of the jacket.
  DrawGameCube(painter, 140, 196);
  return image;
}

// The icon's picture: one game cube with a yellow 1 on it, on a transparent ground. Drawn on a
// 48-pixel grid and scaled, so every size is the same picture.
QImage DrawIconPicture(int size = 48) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 48.0, size / 48.0);
  painter.setPen(QPen(kBlue, 3));
  painter.setBrush(kFuchsia);
  painter.drawRoundedRect(QRectF(3.5, 3.5, 41, 41), 8, 8);
  painter.setFont(PixelFont(30, true));
  painter.setPen(kYellow);
  painter.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("1"));
  return image;
}

// A 256-colour version of the icon: palette entry 0 is transparent, the rest hold the colours
// of the opaque pixels (a pixel at least half covered counts as opaque).
QImage ToIndexedIcon(const QImage& argb) {
  QImage opaque = argb.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(argb.pixel(x, y)) < 128) opaque.setPixel(x, y, qRgb(255, 255, 255));
    }
  }
  // 255 colours at most for the opaque pixels, leaving slot 0 for transparency.
  QImage reduced = opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  while (reduced.colorCount() > 255) {
    // Drop one bit of every channel until the colours fit; never reached with the cube.
    for (int y = 0; y < opaque.height(); ++y) {
      for (int x = 0; x < opaque.width(); ++x) {
        const QRgb c = opaque.pixel(x, y);
        opaque.setPixel(x, y, qRgb(qRed(c) & 0xF0, qGreen(c) & 0xF0, qBlue(c) & 0xF0));
      }
    }
    reduced = opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  }
  QList<QRgb> palette = {qRgba(0, 0, 0, 0)};
  for (const QRgb c : reduced.colorTable()) palette.push_back(qRgb(qRed(c), qGreen(c), qBlue(c)));
  while (palette.size() < 256) palette.push_back(qRgb(0, 0, 0));

  QImage indexed(argb.size(), QImage::Format_Indexed8);
  indexed.setColorTable(palette);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const bool clear = qAlpha(argb.pixel(x, y)) < 128;
      indexed.setPixel(x, y, clear ? 0u : static_cast<uint>(reduced.pixelIndex(x, y) + 1));
    }
  }
  return indexed;
}

void PutU16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

// A one-image ICO with an 8-bit palette. Qt's own ico writer always stores 32-bit images, so
// the 256-colour icon is written here: directory, bitmap header (height doubled for the AND
// mask), 256 palette entries, bottom-up pixel rows, then the 1-bit transparency mask.
QByteArray IcoBytes(const QImage& indexed) {
  const int w = indexed.width(), h = indexed.height();
  const int xorStride = (w + 3) / 4 * 4;
  const int andStride = ((w + 31) / 32) * 4;
  const std::uint32_t imageBytes = 40 + 256 * 4 + xorStride * h + andStride * h;

  QByteArray out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // type: icon
  PutU16(out, 1);  // one image
  out.append(static_cast<char>(w));
  out.append(static_cast<char>(h));
  out.append(static_cast<char>(0));  // 0 colours in the entry means 256
  out.append(static_cast<char>(0));  // reserved
  PutU16(out, 1);                    // planes
  PutU16(out, 8);                    // bits per pixel
  PutU32(out, imageBytes);
  PutU32(out, 6 + 16);  // offset of the image

  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(w));
  PutU32(out, static_cast<std::uint32_t>(2 * h));
  PutU16(out, 1);
  PutU16(out, 8);
  PutU32(out, 0);  // uncompressed
  PutU32(out, static_cast<std::uint32_t>(xorStride * h + andStride * h));
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, 256);
  PutU32(out, 0);
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < indexed.colorCount() ? indexed.color(i) : qRgb(0, 0, 0);
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
    out.append(static_cast<char>(0));
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < xorStride; ++x) {
      out.append(static_cast<char>(x < w ? indexed.pixelIndex(x, y) : 0));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<unsigned char> row(static_cast<size_t>(andStride), 0);
    for (int x = 0; x < w; ++x) {
      if (qAlpha(indexed.pixel(x, y)) == 0) row[static_cast<size_t>(x / 8)] |= 0x80 >> (x % 8);
    }
    out.append(reinterpret_cast<const char*>(row.data()), andStride);
  }
  return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool Report(const QString& path, bool ok) {
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(QDir::toNativeSeparators(path)));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts need a GUI application, not a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
  if (!out.exists() && !QDir().mkpath(out.path())) return Report(out.path(), false), 1;

  bool ok = true;
  ok &= Report(out.filePath("splash.bmp"), DrawSplash().save(out.filePath("splash.bmp"), "BMP"));
  ok &= Report(out.filePath("help.bmp"), DrawHelpPicture().save(out.filePath("help.bmp"), "BMP"));
  ok &= Report(out.filePath("portrait.bmp"),
               DrawPortrait().save(out.filePath("portrait.bmp"), "BMP"));
  const QImage icon = ToIndexedIcon(DrawIconPicture());
  ok &= Report(out.filePath("icon.ico"), WriteFile(out.filePath("icon.ico"), IcoBytes(icon)));
  ok &= Report(out.filePath("icon.png"), icon.save(out.filePath("icon.png"), "PNG"));
  // The menu's icons: full colour with smooth edges, at the sizes icon themes look for.
  for (const int size : {48, 64, 128, 256}) {
    const QString name = QStringLiteral("icon-%1.png").arg(size);
    ok &= Report(out.filePath(name), DrawIconPicture(size).save(out.filePath(name), "PNG"));
  }
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
