#include "desktop/game/field_canvas.h"

#include "core/base/win1251.h"
#include "desktop/widgets/form_font.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// More different drawings than a game makes (140 numbers, a few screens, the cube) are
// forgotten all at once; a name typed anew each run cannot make the store grow without end.
constexpr std::size_t kMostPictures = 2048;

std::string ColourKey(const QColor& colour) { return std::to_string(colour.rgba()); }

}  // namespace

FieldCanvas::FieldCanvas(QWidget* parent) : QWidget(parent) {
  // The surface paints every pixel itself; Qt need not clear underneath.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The label's own font, the form's "MS Sans Serif"; texts on the field take its family.
  setFont(FormFont(11));
  canvasFont_ = font();
  MatchSurface();
}

void FieldCanvas::setPen(const QColor& color, int width) {
  penColor_ = color;
  penWidth_ = width;
}

void FieldCanvas::setBrush(const QColor& color) { brushColor_ = color; }

void FieldCanvas::setTextFont(const QColor& color, int points) {
  fontColor_ = color;
  canvasFont_.setPixelSize(PointsToPixels(points));
}

void FieldCanvas::Clear() {
  MatchSurface();
  canvasFont_ = font();
  fontColor_ = palette().color(QPalette::WindowText);
  // A field that is white already is not sent to the screen again.
  if (blank_) return;
  image_.fill(Qt::white);
  blank_ = true;
  update();
}

void FieldCanvas::PaintRoundRect(QPainter& painter, QPointF at, int width, int height,
                                 int ellipseWidth, int ellipseHeight) const {
  // No smoothing: the field's shapes keep hard pixel edges, as the game always drew them.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(penColor_, penWidth_);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(brushColor_);
  painter.drawRoundedRect(QRectF(at, QSizeF(width, height)), ellipseWidth / 2.0,
                          ellipseHeight / 2.0);
}

void FieldCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight) {
  MatchSurface();
  // The outline runs through the centres of the first and the last pixel column (and row) of
  // the figure, right and bottom being excluded; the pen lies centred on it.
  const int width = right - left - 1;
  const int height = bottom - top - 1;
  if (cached_ && CanLayPictures()) {
    const Picture& picture = RoundRectPicture(width, height, ellipseWidth, ellipseHeight);
    if (!picture.pixels.isNull()) {
      Lay(picture, QPoint(left, top));
      return;
    }
  }
  QPainter painter(&image_);
  PaintRoundRect(painter, QPointF(left + 0.5, top + 0.5), width, height, ellipseWidth,
                 ellipseHeight);
  blank_ = false;
  const int reach = penWidth_ + 1;
  Changed(QRect(left - reach, top - reach, width + 2 * reach + 1, height + 2 * reach + 1));
}

QRect FieldCanvas::TextBox(const QString& text) const {
  const QFontMetrics metrics(canvasFont_, &image_);
  return QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
}

void FieldCanvas::PaintText(QPainter& painter, QPoint at, const QString& text) const {
  painter.setFont(canvasFont_);
  const QFontMetrics metrics = painter.fontMetrics();
  const QRect cell(at, QSize(metrics.horizontalAdvance(text), metrics.height()));
  painter.fillRect(cell, brushColor_);
  // The glyphs stay inside their box: the smoothed edge of a letter that overhangs it would
  // otherwise darken a little more with every redraw of the same text.
  painter.setClipRect(cell);
  painter.setPen(fontColor_);
  painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), text);
}

void FieldCanvas::TextOut(int x, int y, const std::string& text) {
  if (text.empty()) return;
  MatchSurface();
  const QString shown = FromWin1251(text);
  if (cached_ && CanLayPictures()) {
    const Picture& picture = TextPicture(shown);
    if (!picture.pixels.isNull()) {
      Lay(picture, QPoint(x, y));
      return;
    }
  }
  QPainter painter(&image_);
  PaintText(painter, QPoint(x, y), shown);
  blank_ = false;
  Changed(TextBox(shown).translated(x, y));
}

const FieldCanvas::Picture& FieldCanvas::RoundRectPicture(int width, int height, int ellipseWidth,
                                                          int ellipseHeight) {
  const qreal ratio = image_.devicePixelRatio();
  std::string key = "R " + ColourKey(penColor_) + ' ' + std::to_string(penWidth_) + ' ' +
                    ColourKey(brushColor_) + ' ' + std::to_string(width) + ' ' +
                    std::to_string(height) + ' ' + std::to_string(ellipseWidth) + ' ' +
                    std::to_string(ellipseHeight) + ' ' + std::to_string(ratio);
  if (const auto found = pictures_.find(key); found != pictures_.end()) return found->second;

  // The same drawing on a transparent picture, moved by a whole number of pixels: room for the
  // pen on every side.
  const int margin = penWidth_ + 1;
  QImage argb(QSize(width + 2 * margin + 1, height + 2 * margin + 1) * ratio,
              QImage::Format_ARGB32_Premultiplied);
  argb.setDevicePixelRatio(ratio);
  argb.fill(Qt::transparent);
  {
    QPainter painter(&argb);
    PaintRoundRect(painter, QPointF(margin + 0.5, margin + 0.5), width, height, ellipseWidth,
                   ellipseHeight);
  }
  const int deviceMargin = static_cast<int>(margin * ratio);
  if (pictures_.size() >= kMostPictures) pictures_.clear();
  return pictures_[key] = MakePicture(argb, QPoint(-deviceMargin, -deviceMargin));
}

const FieldCanvas::Picture& FieldCanvas::TextPicture(const QString& text) {
  const qreal ratio = image_.devicePixelRatio();
  std::string key = "T " + canvasFont_.key().toStdString() + ' ' + ColourKey(fontColor_) + ' ' +
                    ColourKey(brushColor_) + ' ' + std::to_string(ratio) + ' ' + text.toStdString();
  if (const auto found = pictures_.find(key); found != pictures_.end()) return found->second;

  const QRect box = TextBox(text);
  Picture picture;
  if (!box.isEmpty()) {
    QImage argb(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    argb.setDevicePixelRatio(ratio);
    argb.fill(Qt::transparent);
    {
      QPainter painter(&argb);
      PaintText(painter, QPoint(0, 0), text);
    }
    picture = MakePicture(argb, QPoint(0, 0));
  }
  if (pictures_.size() >= kMostPictures) pictures_.clear();
  return pictures_[key] = std::move(picture);
}

FieldCanvas::Picture FieldCanvas::MakePicture(const QImage& argb, QPoint offset) {
  Picture picture;
  picture.offset = offset;
  picture.runs.resize(static_cast<std::size_t>(argb.height()));
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    int x = 0;
    while (x < argb.width()) {
      const int alpha = qAlpha(row[x]);
      // A pixel that is only partly covered would blend with what lies beneath: such a
      // drawing is not prepared but rasterised in place each time.
      if (alpha != 0 && alpha != 255) return Picture{};
      if (alpha == 0) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < argb.width() && qAlpha(row[x]) == 255) ++x;
      picture.runs[static_cast<std::size_t>(y)].emplace_back(first, x);
    }
  }
  picture.pixels = argb.convertToFormat(QImage::Format_RGB32);
  return picture;
}

void FieldCanvas::Lay(const Picture& picture, QPoint anchor) {
  const qreal ratio = image_.devicePixelRatio();
  const QPoint origin =
      QPoint(qRound(anchor.x() * ratio), qRound(anchor.y() * ratio)) + picture.offset;
  QRect changed;
  for (int y = 0; y < picture.pixels.height(); ++y) {
    const int targetY = origin.y() + y;
    if (targetY < 0 || targetY >= image_.height()) continue;
    const auto* source = reinterpret_cast<const QRgb*>(picture.pixels.constScanLine(y));
    auto* target = reinterpret_cast<QRgb*>(image_.scanLine(targetY));
    for (auto [first, last] : picture.runs[static_cast<std::size_t>(y)]) {
      // Clipped to the surface.
      first = std::max(first, -origin.x());
      last = std::min(last, image_.width() - origin.x());
      if (first >= last) continue;
      const std::size_t bytes = static_cast<std::size_t>(last - first) * sizeof(QRgb);
      QRgb* into = target + origin.x() + first;
      if (std::memcmp(into, source + first, bytes) == 0) continue;
      std::memcpy(into, source + first, bytes);
      changed |= QRect(origin.x() + first, targetY, last - first, 1);
    }
  }
  // Only what this drawing changed goes to the screen; the same picture laid again (the
  // welcome screen on every tick) sends nothing.
  if (changed.isEmpty()) return;
  blank_ = false;
  Changed(QRect(QPoint(static_cast<int>(std::floor(changed.left() / ratio)),
                       static_cast<int>(std::floor(changed.top() / ratio))),
                QPoint(static_cast<int>(std::ceil((changed.right() + 1) / ratio)) - 1,
                       static_cast<int>(std::ceil((changed.bottom() + 1) / ratio)) - 1)));
}

void FieldCanvas::Changed(const QRect& logical) { update(logical); }

bool FieldCanvas::CanLayPictures() const {
  const qreal ratio = image_.devicePixelRatio();
  return ratio == std::floor(ratio);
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
