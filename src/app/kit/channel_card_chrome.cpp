#include "app/kit/channel_card_chrome.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGRectangleNode>
#include <QSGTexture>
#include <QTextLayout>

#include "app/kit/channel_card_look.h"
#include "app/kit/kit_glyphs.h"
#include "runtime/theme/bundled_fonts.h"
#include "runtime/theme/lucide_icons.h"
#include "runtime/theme/theme.h"

namespace ombrix {

namespace {

// The values of Image.status the glyph depends on.
constexpr int kImageReady = 1;
constexpr int kImageError = 3;

QFont ratingFont() {
  QFont font = QGuiApplication::font();
  font.setPixelSize(ChannelCardChrome::kRatingPixels);
  font.setWeight(QFont::Bold);
  return font;
}

QFont iconFont(int pixels) {
  QFont font = QGuiApplication::font();
  font.setFamily(fonts::icons);
  font.setPixelSize(pixels);
  return font;
}

// One line of plain text laid out as a Text item lays it out (design
// metrics), its box as the item's implicit size.
struct TextLine {
  std::shared_ptr<QTextLayout> layout;
  QSizeF size;
};

TextLine layOut(const QString& text, const QFont& font) {
  auto layout = std::make_shared<QTextLayout>(text, font);
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout->endLayout();
  const QSizeF size =
      line.isValid() ? QSizeF(line.naturalTextWidth(), std::ceil(line.height())) : QSizeF();
  return {std::move(layout), size};
}

// The implicit size of a text, measured once per text and font (the UI
// thread, or the render thread while the UI thread waits for it).
QSizeF textSize(const QString& text, const QFont& font, int fontKey) {
  static QHash<QString, QSizeF> sizes;
  const QString key = QString::number(fontKey) + QLatin1Char('|') + text;
  const auto found = sizes.constFind(key);
  if (found != sizes.constEnd()) return *found;
  const QSizeF size = layOut(text, font).size;
  if (sizes.size() > 512) sizes.clear();
  sizes.insert(key, size);
  return size;
}

enum FontKey { kRatingFontKey, kStarFontKey, kGlyphFontKey };

QSizeF starSize() {
  static const QSizeF size =
      textSize(lucide::glyph(lucide::star), iconFont(ChannelCardChrome::kStarPixels), kStarFontKey);
  return size;
}

// The rectangle a Rectangle item fills in software: its box grown to whole pixels.
QRectF aligned(const QRectF& rect) { return QRectF(rect.toAlignedRect()); }

// A rounded rectangle filled with `fill`, or with `border` along its edge
// (`borderWidth` wide) and `fill` inside, as a Rectangle draws one.
void paintRoundedRect(QPainter& p, const QRectF& rect, qreal radius, const QColor& fill,
                      const QColor& border = QColor(), qreal borderWidth = 0) {
  p.setPen(Qt::NoPen);
  radius = std::min({radius, rect.width() / 2, rect.height() / 2});
  if (borderWidth > 0) {
    const QRectF inner = rect.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    const qreal innerRadius = std::max<qreal>(0, radius - borderWidth);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(rect, radius, radius);
    ring.addRoundedRect(inner, innerRadius, innerRadius);
    p.setBrush(border);
    p.drawPath(ring);
    p.setBrush(fill);
    p.drawRoundedRect(inner, innerRadius, innerRadius);
    return;
  }
  p.setBrush(fill);
  p.drawRoundedRect(rect, radius, radius);
}

// The textures of one window's cards, each made once and shared by every
// node that shows it; a texture no node shows is kept for a while (cards
// come back as a grid scrolls) and dropped once too many wait.
//
// Thread affinity: the window's render thread (the UI thread waiting for it
// while nodes are updated); `lock_` guards the table of windows.
class ChromeTextures {
 public:
  using Painter = std::function<void(QPainter&)>;

  static std::shared_ptr<ChromeTextures> of(QQuickWindow* window) {
    std::lock_guard guard(lock_);
    auto& windows = table();
    auto found = windows.find(window);
    if (found != windows.end()) return found->second;
    auto textures = std::make_shared<ChromeTextures>(window);
    windows.emplace(window, textures);
    QObject::connect(
        window, &QQuickWindow::sceneGraphInvalidated, window, [window] { forget(window); },
        Qt::DirectConnection);
    QObject::connect(window, &QObject::destroyed, [window] { forget(window); });
    return textures;
  }

  explicit ChromeTextures(QQuickWindow* window) : window_(window) {}
  ~ChromeTextures() { clear(); }
  ChromeTextures(const ChromeTextures&) = delete;
  ChromeTextures& operator=(const ChromeTextures&) = delete;

  // The texture of `key`, `logical` px at `dpr`, painted by `paint` when
  // it is not made yet. Every acquire is matched by a release.
  QSGTexture* acquire(const QString& key, QSizeF logical, qreal dpr, const Painter& paint) {
    auto found = entries_.find(key);
    if (found != entries_.end()) {
      if (found->users++ == 0) --idle_;  // shown again: no longer waiting
      return found->texture;
    }
    if (!window_) return nullptr;
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(logical.width() * dpr))),
                       std::max(1, static_cast<int>(std::ceil(logical.height() * dpr))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      paint(p);
    }
    QSGTexture* texture = window_->createTextureFromImage(image);
    if (!texture) return nullptr;
    texture->setFiltering(QSGTexture::Linear);
    entries_.insert(key, Entry{texture, 1, 0});
    return texture;
  }

  void release(const QString& key) {
    auto found = entries_.find(key);
    if (found == entries_.end() || --found->users > 0) return;
    found->idleSince = ++clock_;
    if (++idle_ > kIdleKept) dropOldestIdle();
  }

 private:
  struct Entry {
    QSGTexture* texture;
    int users;
    quint64 idleSince;
  };
  static constexpr int kIdleKept = 96;

  static std::unordered_map<QQuickWindow*, std::shared_ptr<ChromeTextures>>& table() {
    static std::unordered_map<QQuickWindow*, std::shared_ptr<ChromeTextures>> windows;
    return windows;
  }
  // The window's scene graph is gone: its textures go with it, and nodes
  // still holding this table release into an empty one.
  static void forget(QQuickWindow* window) {
    std::shared_ptr<ChromeTextures> textures;
    {
      std::lock_guard guard(lock_);
      auto found = table().find(window);
      if (found == table().end()) return;
      textures = std::move(found->second);
      table().erase(found);
    }
    textures->clear();
    textures->window_ = nullptr;
  }
  void clear() {
    for (const Entry& e : std::as_const(entries_)) delete e.texture;
    entries_.clear();
    idle_ = 0;
  }
  void dropOldestIdle() {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->users == 0 && (oldest == entries_.end() || it->idleSince < oldest->idleSince))
        oldest = it;
    }
    if (oldest == entries_.end()) return;
    delete oldest->texture;
    entries_.erase(oldest);
    --idle_;
  }

  static inline std::mutex lock_;
  QQuickWindow* window_;
  QHash<QString, Entry> entries_;
  quint64 clock_ = 0;
  int idle_ = 0;  // entries no node shows
};

// One drawn piece: a plain fill of `solid` at `rect` when that is valid,
// else the texture of `key` (painted by `paint` at `texture`, or at the
// size of `rect` when that is empty) whose part `source` (all of it when
// empty) is shown at `rect`; cut to `clip` unless that is empty.
struct Piece {
  QString key;
  QRectF rect;
  ChromeTextures::Painter paint;
  QRectF clip;
  QColor solid;
  QSizeF texture;
  QRectF source;
};

// The pieces of one item, one node each, in drawing order.
class PiecesNode : public QSGNode {
 public:
  explicit PiecesNode(std::shared_ptr<ChromeTextures> textures) : textures_(std::move(textures)) {}
  ~PiecesNode() override {
    for (const Slot& s : slots_) textures_->release(s.key);
  }
  PiecesNode(const PiecesNode&) = delete;
  PiecesNode& operator=(const PiecesNode&) = delete;

  // False when a piece needs a node more while this node is in the tree:
  // a software renderer places and reads a node when it is added, so a
  // shown node takes no new children (the caller shows a new node).
  bool show(QQuickWindow* window, const std::vector<Piece>& pieces, qreal dpr) {
    size_t i = 0;
    for (const Piece& piece : pieces) {
      const QRectF shown = piece.clip.isEmpty() ? piece.rect : piece.rect.intersected(piece.clip);
      if (shown.isEmpty()) continue;
      const bool solid = piece.solid.isValid();
      if (i < slots_.size() && slots_[i].solid != solid) dropFrom(i);
      if (i == slots_.size()) {
        if (parent()) return false;
        QSGNode* node = nullptr;
        if (solid) {
          node = window->createRectangleNode();
        } else {
          QSGImageNode* image = window->createImageNode();
          image->setOwnsTexture(false);
          image->setFiltering(QSGTexture::Linear);
          node = image;
        }
        appendChildNode(node);
        slots_.push_back({node, QString(), solid});
      }
      Slot& slot = slots_[i++];
      if (solid) {
        auto* rect = static_cast<QSGRectangleNode*>(slot.node);
        rect->setRect(shown);
        rect->setColor(piece.solid);
        continue;
      }
      auto* image = static_cast<QSGImageNode*>(slot.node);
      const QSizeF logical = piece.texture.isEmpty() ? piece.rect.size() : piece.texture;
      if (slot.key != piece.key) {
        QSGTexture* texture = textures_->acquire(piece.key, logical, dpr, piece.paint);
        if (!slot.key.isEmpty()) textures_->release(slot.key);
        slot.key = texture ? piece.key : QString();
        if (!texture) {
          dropFrom(--i);
          continue;
        }
        image->setTexture(texture);
      }
      const QRectF source = piece.source.isEmpty() ? QRectF(QPointF(), logical) : piece.source;
      const qreal fx = source.width() / piece.rect.width();
      const qreal fy = source.height() / piece.rect.height();
      const QSizeF pixels = image->texture()->textureSize();
      const qreal px = pixels.width() / logical.width();
      const qreal py = pixels.height() / logical.height();
      image->setRect(shown);
      image->setSourceRect(QRectF((source.x() + (shown.x() - piece.rect.x()) * fx) * px,
                                  (source.y() + (shown.y() - piece.rect.y()) * fy) * py,
                                  shown.width() * fx * px, shown.height() * fy * py));
    }
    dropFrom(i);
    return true;
  }

 private:
  struct Slot {
    QSGNode* node;
    QString key;
    bool solid;
  };
  void dropFrom(size_t first) {
    while (slots_.size() > first) {
      Slot& last = slots_.back();
      if (!last.key.isEmpty()) textures_->release(last.key);
      removeChildNode(last.node);
      delete last.node;
      slots_.pop_back();
    }
  }
  std::shared_ptr<ChromeTextures> textures_;
  std::vector<Slot> slots_;
};

// A rounded rectangle of `box` (whole pixels) in `color`: plain fills for its
// middle and edges and the four quarters of one circle texture for its
// corners, so a software renderer fills rather than blends most of it.
void addRoundedRect(std::vector<Piece>& pieces, const char* kind, const QRectF& box, qreal radius,
                    const QColor& color, qreal dpr, const QRectF& clip) {
  const qreal r = std::floor(std::min({radius, box.width() / 2, box.height() / 2}));
  const QString key = QStringLiteral("%1|r%2@%3|%4")
                          .arg(QLatin1String(kind))
                          .arg(r)
                          .arg(dpr)
                          .arg(color.name(QColor::HexArgb));
  const QSizeF circle(2 * r, 2 * r);
  const auto paint = [circle, color](QPainter& p) {
    paintRoundedRect(p, QRectF(QPointF(), circle), circle.width() / 2, color);
  };
  const qreal x = box.x(), y = box.y(), w = box.width(), h = box.height();
  pieces.push_back({QString(), QRectF(x, y + r, w, h - 2 * r), {}, clip, color, {}, {}});
  pieces.push_back({QString(), QRectF(x + r, y, w - 2 * r, r), {}, clip, color, {}, {}});
  pieces.push_back({QString(), QRectF(x + r, y + h - r, w - 2 * r, r), {}, clip, color, {}, {}});
  if (r <= 0) return;
  for (const QPointF corner : {QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(1, 1)}) {
    pieces.push_back({key, QRectF(x + corner.x() * (w - r), y + corner.y() * (h - r), r, r), paint,
                      clip, QColor(), circle, QRectF(corner.x() * r, corner.y() * r, r, r)});
  }
}

QSGNode* showPieces(QQuickItem* item, QSGNode* old, const std::vector<Piece>& pieces) {
  QQuickWindow* window = item->window();
  if (!window || pieces.empty()) {
    delete old;
    return nullptr;
  }
  auto* node = static_cast<PiecesNode*>(old);
  if (!node || !node->show(window, pieces, window->effectiveDevicePixelRatio())) {
    auto* fresh = new PiecesNode(ChromeTextures::of(window));
    fresh->show(window, pieces, window->effectiveDevicePixelRatio());
    delete node;
    node = fresh;
  }
  if (node->childCount() == 0) {
    delete node;
    return nullptr;
  }
  return node;
}

QString keyOf(const char* kind, QSizeF size, qreal dpr, const QString& extra = QString()) {
  return QStringLiteral("%1|%2x%3@%4|%5")
      .arg(QLatin1String(kind))
      .arg(size.width())
      .arg(size.height())
      .arg(dpr)
      .arg(extra);
}

}  // namespace

// The pieces under the picture: the shadow and the rounded background. A
// child item (below every other child), since the chrome's own pieces lie
// over the picture.
class ChannelCardChromeUnderlay : public QQuickItem {
 public:
  explicit ChannelCardChromeUnderlay(ChannelCardChrome* chrome)
      : QQuickItem(chrome), chrome_(chrome) {
    setFlag(ItemHasContents);
    setZ(-1);
    QObject::connect(&Theme::instance(), &ThemeProperties::changed, this, [this] { update(); });
  }

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
    const QRectF box = aligned(QRectF(0, 0, chrome_->width(), chrome_->height()));
    if (box.isEmpty()) {
      delete old;
      return nullptr;
    }
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
    std::vector<Piece> pieces;
    if (chrome_->shadow()) {
      addRoundedRect(pieces, "shadow",
                     aligned(QRectF(-2, 3, chrome_->width() + 4, chrome_->height() + 4)),
                     ChannelCardChrome::kShadowRadius, ChannelCardLook::shadow(), dpr, QRectF());
    }
    // The background grows to whole pixels and is cut to the artwork's box,
    // as a clipping Rectangle draws it.
    addRoundedRect(pieces, "card", box, ChannelCardChrome::kRadius, Theme::instance().card(), dpr,
                   QRectF(0, 0, chrome_->width(), chrome_->height()));
    return showPieces(this, old, pieces);
  }

 private:
  ChannelCardChrome* chrome_;
};

ChannelCardChrome::ChannelCardChrome(QQuickItem* parent)
    : QQuickItem(parent), underlay_(new ChannelCardChromeUnderlay(this)) {
  setFlag(ItemHasContents);
}

void ChannelCardChrome::changedAbove() {
  update();
  emit changed();
}

void ChannelCardChrome::changedUnder() {
  underlay_->update();
  emit changed();
}

void ChannelCardChrome::setShadow(bool shadow) {
  if (shadow_ == shadow) return;
  shadow_ = shadow;
  changedUnder();
}

void ChannelCardChrome::setScrimHeight(qreal height) {
  if (scrimHeight_ == height) return;
  scrimHeight_ = height;
  changedAbove();
}

void ChannelCardChrome::setShowRating(bool show) {
  if (showRating_ == show) return;
  showRating_ = show;
  changedAbove();
}

void ChannelCardChrome::setRatingText(const QString& text) {
  if (ratingText_ == text) return;
  ratingText_ = text;
  changedAbove();
}

void ChannelCardChrome::setRatingBottom(qreal bottom) {
  if (ratingBottom_ == bottom) return;
  ratingBottom_ = bottom;
  changedAbove();
}

void ChannelCardChrome::setHasArtwork(bool has) {
  if (hasArtwork_ == has) return;
  hasArtwork_ = has;
  changedAbove();
}

void ChannelCardChrome::setArtworkStatus(int status) {
  if (artworkStatus_ == status) return;
  artworkStatus_ = status;
  changedAbove();
}

QString ChannelCardChrome::placeholderGlyph() const {
  static const QString channel = lucide::glyph(lucide::tvMinimal);
  static const QString broken = Glyphs().imageOff();
  static const QString loading = lucide::glyph(lucide::clapperboard);
  if (!hasArtwork_) return channel;
  if (artworkStatus_ == kImageReady) return QString();
  return artworkStatus_ == kImageError ? broken : loading;
}

QSizeF ChannelCardChrome::ratingSize(const QString& text) {
  const QSizeF star = starSize();
  const QSizeF rating = textSize(text, ratingFont(), kRatingFontKey);
  return {star.width() + 3 + rating.width() + 10, std::max(star.height(), rating.height()) + 4};
}

QRectF ChannelCardChrome::ratingRect() const {
  if (!showRating_) return {};
  const QSizeF size = ratingSize(ratingText_);
  return {6, height() - ratingBottom_ - size.height(), size.width(), size.height()};
}

void ChannelCardChrome::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) {
    update();
    underlay_->update();
    emit changed();
  }
}

QSGNode* ChannelCardChrome::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) {
    delete old;
    return nullptr;
  }
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
  std::vector<Piece> pieces;
  const QString glyph = placeholderGlyph();
  if (!glyph.isEmpty()) {
    const QSizeF size = textSize(glyph, iconFont(kGlyphPixels), kGlyphFontKey);
    const QRectF at(std::round((width() - size.width()) / 2),
                    std::round((height() - size.height()) / 2), std::ceil(size.width()),
                    size.height());
    pieces.push_back({keyOf("glyph", size, dpr, glyph), at,
                      [glyph](QPainter& p) {
                        const TextLine line = layOut(glyph, iconFont(kGlyphPixels));
                        p.setPen(ChannelCardLook::placeholder());
                        line.layout->draw(&p, QPointF(0, 0));
                      },
                      box});
  }
  if (scrimHeight_ > 0) {
    const QRectF scrim = aligned(QRectF(0, height() - scrimHeight_, width(), scrimHeight_));
    const QSizeF size = scrim.size();
    pieces.push_back({keyOf("scrim", size, dpr), scrim,
                      [size](QPainter& p) {
                        QLinearGradient gradient(QPointF(0, 0), QPointF(0, size.height()));
                        gradient.setColorAt(0, Qt::transparent);
                        gradient.setColorAt(1, ChannelCardLook::scrim());
                        p.fillRect(QRectF(QPointF(), size), gradient);
                      },
                      box});
  }
  if (showRating_) {
    // The pill's box grows to whole pixels, as a Rectangle's does.
    const QRectF layout = ratingRect();
    const QRectF pill(layout.topLeft(), aligned(QRectF(QPointF(), layout.size())).size());
    const QString text = ratingText_;
    const QSizeF size = layout.size();
    pieces.push_back(
        {keyOf("rating", size, dpr, text), pill,
         [size, text](QPainter& p) {
           const QRectF box(QPointF(), size);
           paintRoundedRect(p, aligned(box), kRatingRadius, ChannelCardLook::ratingBackground(),
                            ChannelCardLook::ratingBorder(), 1);
           const QSizeF star = starSize();
           const TextLine starLine = layOut(lucide::glyph(lucide::star), iconFont(kStarPixels));
           p.setPen(ChannelCardLook::star());
           starLine.layout->draw(&p, QPointF(5, std::round((size.height() - star.height()) / 2)));
           const TextLine ratingLine = layOut(text, ratingFont());
           p.setPen(Qt::white);
           ratingLine.layout->draw(
               &p, QPointF(5 + star.width() + 3,
                           std::round((size.height() - ratingLine.size.height()) / 2)));
         },
         box});
  }
  return showPieces(this, old, pieces);
}

}  // namespace ombrix
