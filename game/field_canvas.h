// The playing field's surface: a white label that keeps what is drawn on it until it is cleared,
// with the pen, brush and font of a drawing canvas.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <string>

class FieldCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit FieldCanvas(QWidget* parent = nullptr);

  // The drawing tools stay as set until an operation sets them again.
  void SetPen(const QColor& color, int width);
  void SetBrush(const QColor& color);
  // Font colour and size in points (at 96 dpi); the family stays the label's.
  void SetFont(const QColor& color, int points);
  const QFont& CanvasFont() const { return canvasFont_; }
  const QColor& FontColor() const { return fontColor_; }

  // Wipes the surface to white and gives the canvas the label's own font back.
  void Clear();
  // A rectangle from (left, top) to (right, bottom) whose corners are rounded by an ellipse of
  // ellipseWidth x ellipseHeight, outlined with the pen and filled with the brush.
  void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  // Windows-1251 text with its top left corner at (x, y), on a box of the brush colour that fits
  // the text. Empty text writes nothing.
  void TextOut(int x, int y, const std::string& text);

  // What the field shows, in device pixels.
  const QImage& Image() const { return image_; }
  // The colour at a point in the field's own (logical) pixels.
  QColor PixelAt(int x, int y) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Keeps the surface at the widget's size and the screen's pixel ratio, so drawings stay sharp
  // on high-density screens; what was drawn is carried over.
  void MatchSurface();

  QImage image_;
  QColor penColor_ = Qt::black;
  int penWidth_ = 1;
  QColor brushColor_ = Qt::white;
  QFont canvasFont_;
  QColor fontColor_ = Qt::black;
};
