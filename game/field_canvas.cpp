#include "game/field_canvas.h"

#include "toolkit/form_font.h"
#include "toolkit/win1251.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

FieldCanvas::FieldCanvas(QWidget* parent) : QWidget(parent) {
  // The surface paints every pixel itself; Qt need not clear underneath.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The label's own font, the form's "MS Sans Serif"; texts on the field take its family.
  setFont(FormFont(11));
  canvasFont_ = font();
  MatchSurface();
}

void FieldCanvas::SetPen(const QColor& color, int width) {
  penColor_ = color;
  penWidth_ = width;
}

void FieldCanvas::SetBrush(const QColor& color) { brushColor_ = color; }

void FieldCanvas::SetFont(const QColor& color, int points) {
  fontColor_ = color;
  canvasFont_.setPixelSize(PointsToPixels(points));
}

void FieldCanvas::Clear() {
  MatchSurface();
  image_.fill(Qt::white);
  canvasFont_ = font();
  fontColor_ = palette().color(QPalette::WindowText);
  update();
}

void FieldCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight) {
  MatchSurface();
  QPainter painter(&image_);
  // No smoothing: the field's shapes keep hard pixel edges, as the game always drew them.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(penColor_, penWidth_);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(brushColor_);
  painter.drawRoundedRect(QRectF(left, top, right - left, bottom - top), ellipseWidth / 2.0,
                          ellipseHeight / 2.0);
  update();
}

void FieldCanvas::TextOut(int x, int y, const std::string& text) {
  if (text.empty()) return;
  MatchSurface();
  const QString shown = FromWin1251(text);
  QPainter painter(&image_);
  painter.setFont(canvasFont_);
  const QFontMetrics metrics = painter.fontMetrics();
  const QPoint baseline(x, y + metrics.ascent());
  const QRect cell(x, y, metrics.horizontalAdvance(shown), metrics.height());
  painter.fillRect(cell, brushColor_);
  // The glyphs stay inside their box: the smoothed edge of a letter that overhangs it would
  // otherwise darken a little more with every redraw of the same text.
  painter.setClipRect(cell);
  painter.setPen(fontColor_);
  painter.drawText(baseline, shown);
  update();
}

QColor FieldCanvas::PixelAt(int x, int y) const {
  const qreal ratio = image_.devicePixelRatio();
  const QPoint device(static_cast<int>(std::floor(x * ratio)),
                      static_cast<int>(std::floor(y * ratio)));
  if (!image_.rect().contains(device)) return QColor();
  return image_.pixelColor(device);
}

void FieldCanvas::paintEvent(QPaintEvent* event) {
  MatchSurface();
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawImage(QPointF(0, 0), image_);
}

void FieldCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  MatchSurface();
}

void FieldCanvas::MatchSurface() {
  const qreal ratio = devicePixelRatioF();
  const QSize deviceSize = size() * ratio;
  if (!image_.isNull() && image_.size() == deviceSize && image_.devicePixelRatio() == ratio) return;
  QImage surface(deviceSize, QImage::Format_RGB32);
  surface.setDevicePixelRatio(ratio);
  surface.fill(Qt::white);
  if (!image_.isNull()) {
    QPainter painter(&surface);
    painter.drawImage(QPointF(0, 0), image_);
  }
  image_ = surface;
}
