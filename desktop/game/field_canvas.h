// The playing field's surface: a white label that keeps what is drawn on it until it is cleared,
// with the pen, brush and font of a drawing canvas.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

class FieldCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit FieldCanvas(QWidget* parent = nullptr);

  // The drawing tools stay as set until an operation sets them again.
  void setPen(const QColor& color, int width);
  void setBrush(const QColor& color);
  // Font colour and size in points (at 96 dpi); the family stays the label's.
  void setTextFont(const QColor& color, int points);
  const QFont& canvasFont() const { return canvasFont_; }
  const QColor& fontColor() const { return fontColor_; }

  // Wipes the surface to white and gives the canvas the label's own font back.
  void Clear();
  // A rectangle from (left, top) to (right, bottom), right and bottom excluded as on the
  // described platform, whose corners are rounded by an ellipse of ellipseWidth x
  // ellipseHeight, outlined with the pen and filled with the brush. The pen is centred on the
  // outline: a 3-pixel pen covers left - 1 ... right and top - 1 ... bottom.
  void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  // Windows-1251 text with its top left corner at (x, y), on a box of the brush colour that fits
  // the text. Empty text writes nothing.
  void TextOut(int x, int y, const std::string& text);

  // What the field shows, in device pixels.
  const QImage& image() const { return image_; }
  // The colour at a point in the field's own (logical) pixels.
  QColor PixelAt(int x, int y) const;

  // Off: every drawing is rasterised afresh instead of laid from a prepared picture (the
  // reference that the prepared pictures are checked against).
  void setPicturesCached(bool cached) { cached_ = cached; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A drawing prepared once: its pixels and, per row, the runs of pixels it covers. Laying it
  // copies those runs; pixels it does not cover (outside a rounded corner) stay as they were.
  struct Picture {
    QImage pixels;                                       // RGB32, device pixels
    std::vector<std::vector<std::pair<int, int>>> runs;  // per row: [first, last + 1)
    QPoint offset;  // of the picture's top left from the drawing's anchor, device pixels
  };

  // Keeps the surface at the widget's size and the screen's pixel ratio, so drawings stay sharp
  // on high-density screens; what was drawn is carried over.
  void MatchSurface();
  // Whole-pixel device ratios only: there, a drawing moved by whole pixels keeps its pixels.
  bool CanLayPictures() const;

  void PaintRoundRect(QPainter& painter, QPointF at, int width, int height, int ellipseWidth,
                      int ellipseHeight) const;
  void PaintText(QPainter& painter, QPoint at, const QString& text) const;
  QRect TextBox(const QString& text) const;

  const Picture& RoundRectPicture(int width, int height, int ellipseWidth, int ellipseHeight);
  const Picture& TextPicture(const QString& text);
  static Picture MakePicture(const QImage& argb, QPoint offset);
  // Lays a picture with its anchor at a logical point; asks for a repaint of what it changed.
  void Lay(const Picture& picture, QPoint anchor);
  void Changed(const QRect& logical);

  QImage image_;
  bool blank_ = true;  // nothing drawn since the surface was last wiped
  bool cached_ = true;
  std::unordered_map<std::string, Picture> pictures_;
  QColor penColor_ = Qt::black;
  int penWidth_ = 1;
  QColor brushColor_ = Qt::white;
  QFont canvasFont_;
  QColor fontColor_ = Qt::black;
};
