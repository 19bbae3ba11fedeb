/*
 * Checks the pictures built into the program, both as raw bytes and as images decoded by Qt. Small
 * little-endian readers pick fields out of the bitmap and icon headers, which shows properties
 * that decoding would hide, such as row order, compression and file length. The splash picture is
 * then examined pixel by pixel: the fixture loads it once for each test, and the tests collect the
 * pixels of one exact colour and measure where they lie.
 */
#include "resources/pictures.h"
#include "tests/support/test_paths.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPoint>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Little-endian, built from the highest byte down: 90 01 00 00 (hex) gives 0, 0, 1 and then 1 *
// 256 + 144 = 400. The cast keeps bytes above 127 from being sign-extended. The caller makes sure
// that four bytes are there.
std::uint32_t U32At(const QByteArray& bytes, int offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

std::uint16_t U16At(const QByteArray& bytes, int offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// A file that cannot be opened and an empty one both give an empty array, so callers check the
// size before reading fields.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Pictures, AllFourAreInTheResourcesOfAProgramThatLinksThem) {
  EXPECT_TRUE(PicturesAvailable());
  for (const QString& path : {kSplashPicture, kHelpPicture, kPortraitPicture, kIconPicture}) {
    EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
  }
}

struct BitmapCase {
  const char* path;
  int width, height;
  // For the portrait, 205 * 3 = 615 bytes a row are padded to 616, and 616 * 256 + 54 = 157750.
  qint64 fileSize;  // 54-byte header + rows of 3 bytes a pixel, each padded to 4 bytes
};

class Bitmap : public ::testing::TestWithParam<BitmapCase> {};

// Uncompressed bottom-up 24-bit bitmaps at 3780 pixels per metre, with the exact file sizes.
TEST_P(Bitmap, HasItsSizeFormatAndFileLength) {
  const BitmapCase c = GetParam();
  const QByteArray bytes = ReadAll(QString::fromLatin1(c.path));
  // Fatal, because the header reads below would run past the end of a missing or short file.
  ASSERT_EQ(bytes.size(), c.fileSize);
  EXPECT_EQ(bytes.left(2), QByteArray("BM"));
  EXPECT_EQ(U32At(bytes, 2), c.fileSize);
  EXPECT_EQ(U32At(bytes, 10), 54u);  // pixels right after the two headers
  EXPECT_EQ(U32At(bytes, 14), 40u);  // BITMAPINFOHEADER
  EXPECT_EQ(static_cast<int>(U32At(bytes, 18)), c.width);
  EXPECT_EQ(static_cast<int>(U32At(bytes, 22)), c.height);  // positive: rows stored bottom-up
  EXPECT_EQ(U16At(bytes, 28), 24);
  EXPECT_EQ(U32At(bytes, 30), 0u);  // no compression
  EXPECT_EQ(U32At(bytes, 38), 3780u);
  EXPECT_EQ(U32At(bytes, 42), 3780u);
  const QImage image(QString::fromLatin1(c.path));
  EXPECT_EQ(image.size(), QSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Pictures, Bitmap,
                         ::testing::Values(BitmapCase{":/pictures/splash.bmp", 400, 300, 360054},
                                           BitmapCase{":/pictures/help.bmp", 80, 100, 24054},
                                           BitmapCase{":/pictures/portrait.bmp", 205, 256,
                                                      157750}));

TEST(Pictures, IconIsOne48By48ImageWith256Colours) {
  const QString icoPath = QString::fromUtf8(test_paths::SourceRoot()) + QStringLiteral("/resources/pictures/icon.ico");
  const QByteArray ico = ReadAll(icoPath);
  // A 6-byte header and one 16-byte entry; the last field read from them, at 18, ends exactly at
  // 22.
  ASSERT_GE(ico.size(), 22);
  EXPECT_EQ(U16At(ico, 2), 1);  // an icon, not a cursor
  EXPECT_EQ(U16At(ico, 4), 1);  // a single image
  EXPECT_EQ(static_cast<unsigned char>(ico[6]), 48);
  EXPECT_EQ(static_cast<unsigned char>(ico[7]), 48);
  EXPECT_EQ(U16At(ico, 12), 8);  // 8 bits a pixel: 256 colours
  const std::uint32_t offset = U32At(ico, 18);
  // The depth read next takes bytes 14 and 15 of the image's own header, so 16 bytes from the
  // offset must lie inside the file.
  ASSERT_LT(offset + 16, static_cast<std::uint32_t>(ico.size()));
  EXPECT_EQ(U16At(ico, static_cast<int>(offset) + 14), 8);

  QImageReader reader(icoPath, "ico");
  const QImage fromIco = reader.read();
  ASSERT_FALSE(fromIco.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(fromIco.size(), QSize(48, 48));

  const QImage png(kIconPicture);
  EXPECT_EQ(png.size(), QSize(48, 48));
  // colorCount is 0 for an image without a palette, so this bound alone would let a true-colour
  // picture pass.
  EXPECT_LE(png.colorCount(), 256);
  EXPECT_GT(png.colorCount(), 0);  // a palette image, as the icon is
  // The copy shows the same picture as the icon.
  const QImage a = fromIco.convertToFormat(QImage::Format_ARGB32);
  // Both are brought to one format first, so that the pixels and their transparency are compared,
  // not the order of the palettes.
  const QImage b = png.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(a, b);
}

// The splash picture's layout: cubes above and below, the title in its band, the credit at the
// bottom right, all on white.
class SplashLayout : public ::testing::Test {
 protected:
  // RGB32 makes each pixel opaque, as qRgb values are, so colours can be compared directly. A
  // failed size check here keeps the test body from running with coordinates meant for 400 by 300.
  void SetUp() override {
    image_ = QImage(kSplashPicture).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image_.size(), QSize(400, 300));
  }

  // Only exact matches count; a blended shade at the edge of a letter is left out.
  std::vector<QPoint> PixelsOf(QRgb colour) const {
    std::vector<QPoint> found;
    for (int y = 0; y < image_.height(); ++y) {
      for (int x = 0; x < image_.width(); ++x) {
        if (image_.pixel(x, y) == colour) found.emplace_back(x, y);
      }
    }
    return found;
  }

  // Groups of the given colour that touch each other (4-neighbourhood).
  int RegionsOf(QRgb colour) const {
    // One mark per pixel at y * width + x: the point (3, 2) is at 2 * 400 + 3 = 803.
    std::vector<char> seen(static_cast<size_t>(image_.width() * image_.height()), 0);
    int regions = 0;
    for (const QPoint& start : PixelsOf(colour)) {
      if (seen[static_cast<size_t>(start.y() * image_.width() + start.x())]) continue;
      ++regions;
      std::vector<QPoint> stack = {start};
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        // Neighbours are pushed unchecked, so the bounds test has to come first, before the pixel
        // and its mark are looked up.
        if (!image_.rect().contains(p) || image_.pixel(p) != colour) continue;
        char& mark = seen[static_cast<size_t>(p.y() * image_.width() + p.x())];
        // A pixel can be pushed by several neighbours before it is taken off the stack; without
        // this check the fill would never end.
        if (mark) continue;
        mark = 1;
        stack.insert(stack.end(),
                     {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
      }
    }
    return regions;
  }

  QImage image_;
};

TEST_F(SplashLayout, TitleLiesInTheBandFrom112To170) {
  const std::vector<QPoint> title = PixelsOf(qRgb(255, 0, 128));
  ASSERT_GT(title.size(), 2000u) << "the title should be large";
  // Both start at the opposite edge, so the first pixel found sets them both.
  int left = 400, right = 0;
  for (const QPoint& p : title) {
    EXPECT_GE(p.y(), 112);
    EXPECT_LE(p.y(), 170);
    left = std::min(left, p.x());
    right = std::max(right, p.x());
  }
  EXPECT_GT(right - left, 250) << "the title should run across the middle";
}

TEST_F(SplashLayout, SevenCubesInTheUpperAndLowerThirds) {
  const std::vector<QPoint> fill = PixelsOf(qRgb(255, 0, 255));
  int upper = 0, lower = 0;
  for (const QPoint& p : fill) {
    EXPECT_TRUE(p.y() < 100 || p.y() >= 200) << p.x() << "," << p.y();
    (p.y() < 100 ? upper : lower) += 1;
  }
  EXPECT_GT(upper, 0);
  EXPECT_GT(lower, 0);
  // Two cubes whose fills touched would count as one region, and a fill cut in two as two.
  EXPECT_EQ(RegionsOf(qRgb(255, 0, 255)), 7);
}

TEST_F(SplashLayout, WhiteGroundAndABlueCreditAtTheBottomRight) {
  // Multiplied from left to right this is 72000 pixels, 60 percent of the picture; 6 / 10 taken
  // first would be 0.
  EXPECT_GT(PixelsOf(qRgb(255, 255, 255)).size(), 400u * 300u * 6 / 10);
  for (const QPoint corner : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299)}) {
    EXPECT_EQ(image_.pixel(corner), qRgb(255, 255, 255));
  }
  int creditPixels = 0, top = 300, bottom = 0, right = 0;
  for (const QPoint& p : PixelsOf(qRgb(0, 0, 255))) {
    if (p.y() < 280) continue;  // the cubes' borders are blue too
    ++creditPixels;
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
    right = std::max(right, p.x());
  }
  // Fatal, because with no credit pixels bottom - top would be -300 and pass the height check.
  ASSERT_GT(creditPixels, 50);
  EXPECT_LE(bottom - top, 15) << "one line of small letters";
  EXPECT_GE(right, 380) << "along the right edge";
}

}  // namespace
