/*
 * Turns an avatar value into a painted picture. Changes of value, hasValue, animate or grid go to
 * resolve(), which loads a bundled SVG at once, settles on the icon tile, or starts fetch() for an
 * address. fetch() waits for the bytes and fills svg_, frame_ or movie_, and paint() draws what it
 * finds there while the phase is Picture. Each replacement of the picture raises generation_, and
 * fetch() compares its own number with it after a wait, so a late result cannot overwrite a newer
 * picture.
 */
#include "app/profiles/profile_avatar_picture.h"

#include <fstream>
#include <sstream>

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include "base/async/async.h"
#include "core/profiles/avatar_bytes.h"
#include "core/profiles/avatar_values.h"
#include "runtime/images/image_cache_manager.h"

namespace ombrix {

namespace {

// An own avatar's SVG from the application's resources; empty when missing.
std::string ownAvatarBytes(const std::string& asset) {
  // The first seven characters of the asset path are cut off and the resource prefix takes their
  // place.
  QFile file(QStringLiteral(":/ombrix/") + QString::fromStdString(asset).mid(7));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The exception crosses back from the background call into fetch(), whose catch turns it into
  // the icon tile.
  if (!in) throw std::runtime_error("Avatar file cannot be read");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

ProfileAvatarPicture::ProfileAvatarPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

// A running fetch() holds a weak pointer to this flag; alive_ is its owner, so the pointer expires
// with the members and the coroutine stops before touching the item.
ProfileAvatarPicture::~ProfileAvatarPicture() { *alive_ = false; }

void ProfileAvatarPicture::setValue(const QString& value) {
  if (value == value_) return;
  value_ = value;
  // Handlers run before resolve(), so they still see the phase of the previous value.
  emit valueChanged();
  resolve();
}

void ProfileAvatarPicture::setHasValue(bool has) {
  if (has == hasValue_) return;
  hasValue_ = has;
  emit valueChanged();
  resolve();
}

void ProfileAvatarPicture::setAnimate(bool animate) {
  if (animate == animate_) return;
  animate_ = animate;
  emit valueChanged();
  resolve();
}

void ProfileAvatarPicture::setGrid(bool grid) {
  if (grid == grid_) return;
  grid_ = grid;
  emit valueChanged();
  // When both grid states lead to the same address, resolve() returns early and the picture stays.
  resolve();
}

void ProfileAvatarPicture::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  // No resolve() here: the name affects the icon tile and the tile colour, not the picture.
  emit valueChanged();
}

void ProfileAvatarPicture::setKids(bool kids) {
  if (kids == kids_) return;
  kids_ = kids;
  emit valueChanged();
}

std::optional<std::string> ProfileAvatarPicture::valueOrNone() const {
  if (!hasValue_) return std::nullopt;
  return value_.toStdString();
}

std::optional<std::string> ProfileAvatarPicture::nameOrNone() const {
  if (name_.isEmpty()) return std::nullopt;
  return name_.toStdString();
}

QString ProfileAvatarPicture::fallbackGlyph() const {
  const char32_t glyph = profileAvatarOptionForValue(valueOrNone(), nameOrNone()).glyph;
  // The glyph is a single code point without a terminator, hence the length 1; one beyond U+FFFF
  // becomes two QChars.
  return QString::fromUcs4(&glyph, 1);
}

QColor ProfileAvatarPicture::fallbackColor() const {
  return QColor::fromRgba(profileAvatarOptionForValue(valueOrNone(), nameOrNone()).colorArgb);
}

QColor ProfileAvatarPicture::tileColor() const {
  return QColor::fromRgba(profileTileColor(valueOrNone(), nameOrNone(), kids_));
}

void ProfileAvatarPicture::setRadius(qreal radius) {
  if (radius == radius_) return;
  radius_ = radius;
  emit radiusChanged();
  // A repaint is enough, because the clip path is built in paint() and svgCache_ depends on the
  // size alone.
  update();
}

void ProfileAvatarPicture::classBegin() {
  QQuickPaintedItem::classBegin();
  // complete_ starts as true, so an item made from C++, for which no QML engine calls this,
  // resolves on every change.
  complete_ = false;
}

void ProfileAvatarPicture::componentComplete() {
  QQuickPaintedItem::componentComplete();
  complete_ = true;
  resolve();
}

void ProfileAvatarPicture::setPhase(Phase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  emit phaseChanged();
}

void ProfileAvatarPicture::clearPicture() {
  svg_.clear();
  svgCache_ = QImage();
  frame_ = QImage();
  // The movie reads from the buffer and the buffer points at animated_, so they go in that order;
  // clearing the bytes first would leave a playing movie reading from changed data.
  movie_.reset();
  animatedBuffer_.reset();
  animated_.clear();
}

bool ProfileAvatarPicture::startMovie(std::string bytes) {
  // The bytes move into a member because QBuffer keeps a pointer to the array and the movie goes
  // on reading while it plays.
  animated_ = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  animatedBuffer_ = std::make_unique<QBuffer>(&animated_);
  animatedBuffer_->open(QIODevice::ReadOnly);
  movie_ = std::make_unique<QMovie>(animatedBuffer_.get());
  // A valid header is not enough: the first frame must also decode, else everything is undone and
  // the caller shows the icon tile.
  if (!movie_->isValid() || !movie_->jumpToFrame(0) || movie_->currentImage().isNull()) {
    movie_.reset();
    animatedBuffer_.reset();
    animated_.clear();
    return false;
  }
  // Connected after the jump to frame 0, so the repaint of the first frame is left to the caller's
  // update().
  connect(movie_.get(), &QMovie::frameChanged, this, [this] { update(); });
  movie_->start();
  return true;
}

void ProfileAvatarPicture::resolve() {
  // A QML item resolves once its properties are all set; a C++ one at once.
  if (!complete_) return;
  const std::string value = value_.toStdString();
  if (hasValue_) {
    if (const auto asset = ombrixAvatarAsset(value)) {
      // Drops a download still under way, and forgetting the address makes a later return to it
      // download again.
      ++generation_;
      imageUrl_.reset();
      clearPicture();
      svg_ = ownAvatarBytes(*asset);
      setPhase(svg_.empty() ? Phase::Fallback : Phase::Picture);
      update();
      return;
    }
  }
  std::optional<std::string> url;
  if (hasValue_) {
    if (grid_) {
      // In the grid a value that does not parse as a generated avatar gets no address and ends in
      // the icon tile.
      if (const auto dice = parseDiceBear(value)) url = diceBearUrl(dice->style, dice->seed);
    } else {
      url = avatarImageUrl(value);
    }
  }
  // The test for a present address matters: going from a bundled avatar to a value without a
  // picture compares none with none, and returning here would leave the old SVG on screen. An
  // address that failed is not tried again until the address or animate changes.
  if (url && url == imageUrl_ && animate_ == resolvedAnimate_) return;
  ++generation_;
  imageUrl_ = url;
  resolvedAnimate_ = animate_;
  clearPicture();
  update();
  if (!url) {
    setPhase(Phase::Fallback);
    return;
  }
  // Does nothing when the item is already loading, so the emit below is what tells bindings about
  // the new count in fetches_.
  setPhase(Phase::Loading);
  ++fetches_;
  emit phaseChanged();
  // The number travels by value: if fetch 4 is waiting when a new address raises generation_ to 5,
  // fetch 4 finds the difference and ends silently.
  detach(fetch(*url, generation_), "avatar");
}

QCoro::Task<void> ProfileAvatarPicture::fetch(std::string url, int generation) {
  std::weak_ptr<bool> alive = alive_;
  const bool fromCache = grid_;
  std::string bytes;
  bool failed = false;
  try {
    if (fromCache) {
      auto getting = ImageCacheManager::instance().getSingleFile(url);
      const std::filesystem::path file = co_await getting;
      // The path is copied into the closure, so the background work shares nothing with the item.
      auto reading = [file] { return readFile(file); };
      bytes = co_await runInBackground(std::move(reading));
    } else {
      auto loading = loadAvatarBytes(avatarHttpClient(), url);
      bytes = co_await loading;
    }
  } catch (const std::exception&) {
    // Only noted here, because the item may be gone by now; the phase is set after the check
    // below.
    failed = true;
  }
  // The flag comes first: generation_ is a member and may be read only while the item exists.
  if (alive.expired() || generation != generation_) co_return;
  if (failed) {
    setPhase(Phase::Fallback);
    co_return;
  }
  // SVG is tested before animate, so an SVG avatar is drawn as a still picture in either mode.
  if (isSvgAvatarBytes(bytes)) {
    if (!isDrawableSvg(bytes)) {
      setPhase(Phase::Fallback);
      co_return;
    }
    svg_ = std::move(bytes);
    setPhase(Phase::Picture);
    update();
    co_return;
  }
  if (resolvedAnimate_) {
    setPhase(startMovie(std::move(bytes)) ? Phase::Picture : Phase::Fallback);
    update();
    co_return;
  }
  QImage frame;
  try {
    auto decode = [data = std::move(bytes)] { return decodeFirstAvatarFrame(data); };
    frame = co_await runInBackground(std::move(decode));
  } catch (const std::exception&) {
    failed = true;
  }
  // Decoding was a second wait, during which the item or its address may have changed again.
  if (alive.expired() || generation != generation_) co_return;
  if (failed) {
    setPhase(Phase::Fallback);
    co_return;
  }
  frame_ = std::move(frame);
  setPhase(Phase::Picture);
  update();
}

void ProfileAvatarPicture::paint(QPainter* painter) {
  if (phase_ != Phase::Picture) return;
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) return;
  const qreal side = std::min(box.width(), box.height());
  // With a negative radius, a 100 × 60 item gets corners of 60 * 0.2 = 12.
  const qreal r = radius_ < 0 ? side * 0.2 : radius_;
  QPainterPath clip;
  clip.addRoundedRect(box, r, r);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipPath(clip);
  if (!svg_.empty()) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (box.size() * dpr).toSize();
    // Rendered in device pixels and kept until that size changes: 48 units at a ratio of 1.5 give
    // 72 pixels, and a move to a screen with another ratio renders again.
    if (svgCache_.size() != pixels) svgCache_ = renderSvgAvatar(svg_, pixels);
    if (svgCache_.isNull()) return;
    painter->drawImage(box, svgCache_);
    return;
  }
  const QImage frame = movie_ ? movie_->currentImage() : frame_;
  if (frame.isNull()) return;
  // Cover the square, centred.
  const QSizeF scaled = QSizeF(frame.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  // A 400 × 200 frame in a 100 × 100 item scales to 200 × 100 and starts at x = -50; the clip path
  // cuts off both sides.
  const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                      scaled.width(), scaled.height());
  painter->drawImage(target, frame);
}

}  // namespace ombrix
