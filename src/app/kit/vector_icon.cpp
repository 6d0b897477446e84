/*
 * Draws an SVG as a square, single-colour picture, rasterised anew in each `paint`. Two paths feed
 * it: `setSource` and `setOutline` go through `reload`, which fills `svg_`, while given values,
 * theme changes and a new parent go through `refreshLook`, which fills `look_`. `paint` combines
 * both and reads no file itself.
 */
#include "app/kit/vector_icon.h"

#include <cmath>

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace ombrix {

VectorIcon::VectorIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // `refreshLook` sets the implicit size only when the size changes, so the starting look's size
  // has to be applied here.
  setImplicitSize(look_.size, look_.size);
  setAntialiasing(true);
  connect(&IconTheme::changes(), &IconTheme::changed, this, &VectorIcon::refreshLook);
}

void VectorIcon::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  reload();
  emit sourceChanged();
}

void VectorIcon::setSize(qreal size) {
  givenSize_ = size;
  refreshLook();
}

void VectorIcon::resetSize() {
  givenSize_.reset();
  refreshLook();
}

void VectorIcon::setColor(const QColor& color) {
  givenColor_ = color;
  refreshLook();
}

void VectorIcon::resetColor() {
  givenColor_.reset();
  refreshLook();
}

void VectorIcon::componentComplete() {
  QQuickPaintedItem::componentComplete();
  track();
}

void VectorIcon::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  // Parent changes before completion are skipped because `componentComplete` calls `track` itself.
  if (change == ItemParentHasChanged && isComponentComplete()) track();
}

void VectorIcon::track() {
  // The callback is `track` again, so each run watches from the current parent before the look is
  // resolved.
  chain_.watch(parentItem(), nullptr, {}, [this] { track(); });
  refreshLook();
}

void VectorIcon::refreshLook() {
  const IconLook next =
      iconLook(givenSize_, givenColor_, IconTheme::at(this), IconTheme::textScale());
  if (next == look_) return;
  // Compared before `look_` is overwritten; afterwards both sizes would be equal.
  const bool resized = next.size != look_.size;
  look_ = next;
  if (resized) setImplicitSize(look_.size, look_.size);
  update();
  emit lookChanged();
}

void VectorIcon::setOutline(bool outline) {
  if (outline == outline_) return;
  outline_ = outline;
  reload();
  emit outlineChanged();
}

void VectorIcon::reload() {
  QString path = source_;
  // Drops three characters and keeps the colon: "qrc:/a.svg" becomes ":/a.svg", the form `QFile`
  // opens.
  if (path.startsWith(QLatin1String("qrc:"))) path = path.mid(3);
  QFile file(path);
  // A file that can't be opened leaves `svg_` empty, and `paint` then draws nothing.
  svg_ = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  // The original fills are lost from `svg_` here, which is why switching the outline off reads the
  // file again.
  if (outline_) svg_ = withoutFills(svg_);
  update();
}

QByteArray VectorIcon::withoutFills(const QByteArray& svg) {
  static const QRegularExpression fill(QStringLiteral(R"(fill\s*=\s*"[^"]*")"));
  static const QRegularExpression fillStyle(QStringLiteral(R"(fill\s*:\s*[^;"]+)"));
  QString text = QString::fromUtf8(svg);
  text.replace(fill, QStringLiteral("fill=\"none\""));
  text.replace(fillStyle, QStringLiteral("fill:none"));
  return text.toUtf8();
}

QImage VectorIcon::render(const QByteArray& svg, int size, const QColor& color) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // "currentColor" is drawn black, then every painted pixel takes the colour.
  QByteArray text = svg;
  text.replace("currentColor", "#000000");
  QSvgRenderer renderer(text);
  if (!renderer.isValid() || size <= 0) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, size, size));
  // SourceIn keeps the alpha already drawn and replaces the colour, so a half-covered edge pixel
  // stays half transparent.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  return image;
}

void VectorIcon::paint(QPainter* painter) {
  const qreal side = std::min(width(), height());
  if (svg_.isEmpty() || side <= 0) return;
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // A side of 24 at a ratio of 1.25 gives 30 pixels; the ratio set on the image brings it back to
  // 24 units when drawn.
  const int pixels = static_cast<int>(std::ceil(side * dpr));
  QImage image = render(svg_, pixels, look_.color);
  image.setDevicePixelRatio(dpr);
  painter->drawImage(QPointF((width() - side) / 2, (height() - side) / 2), image);
}

}  // namespace ombrix
