/*
 * Draws the smart search pieces and moves the assistant's avatar. The painted items take their
 * colours from the palette of their brightness flag; a change of that flag repaints them, and
 * those that keep a painter drop it first. The entry surface is driven by a clock timer that
 * re-arms itself, whose tween feeds `paint`. The flight layer paints nothing: signals from the
 * window and the flight ask for a polish, and the polish places another item.
 */
#include "app/smart_search/smart_items.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>

#include "app/smart_search/smart_avatar.h"

namespace ombrix {

SmartPaintedItem::SmartPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void SmartPaintedItem::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  emit darkChanged();
  update();
}

void SmartSearchBackdrop::paint(QPainter* painter) {
  countPaint();
  paintSmartSearchBackdrop(*painter, size(), palette());
}

void SmartGlow::paint(QPainter* painter) {
  countPaint();
  const double r = std::min(width(), height()) / 2;
  if (r <= 0) return;
  const QColor accent = palette().accent;
  QRadialGradient g(QPointF(width() / 2, height() / 2), r);
  // The accent fades to nothing at the rim, so the disc has no edge: on a 200 × 120 item, r is 60
  // and the alpha factor is 0.065 at 21 from the centre.
  g.setColorAt(0, SmartPalette::withOpacity(accent, 0.13));
  g.setColorAt(0.35, SmartPalette::withOpacity(accent, 0.065));
  g.setColorAt(0.68, SmartPalette::withOpacity(accent, 0.014));
  g.setColorAt(1, SmartPalette::withOpacity(accent, 0));
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(g);
  painter->drawEllipse(QPointF(width() / 2, height() / 2), r, r);
}

SmartMark::SmartMark(QQuickItem* parent) : SmartPaintedItem(parent) {}

void SmartMark::paint(QPainter* painter) {
  countPaint();
  paintSmartMark(*painter, size(), palette());
}

SmartAvatarItem::SmartAvatarItem(QQuickItem* parent) : SmartPaintedItem(parent) {
  setImplicitSize(144, 144);
  // The painter keeps the palette it was built with, so a change of brightness drops it and the
  // next paint builds another.
  connect(this, &SmartPaintedItem::darkChanged, this, [this] { painter_.reset(); });
}

QObject* SmartAvatarItem::motion() const { return motion_.data(); }

void SmartAvatarItem::setMotion(QObject* motion) {
  auto* m = qobject_cast<SmartAvatarMotion*>(motion);
  if (m == motion_) return;
  disconnect(repaint_);
  motion_ = m;
  if (m) repaint_ = connect(m, &SmartAvatarMotion::repaint, this, [this] { update(); });
  emit motionChanged();
  update();
}

void SmartAvatarItem::paint(QPainter* painter) {
  if (!motion_) return;
  countPaint();
  if (!painter_) painter_ = std::make_unique<SmartAvatarPainter>(palette());
  painter_->paint(*painter, size(), motion_->frame());
}

SmartEntrySurface::SmartEntrySurface(QQuickItem* parent) : SmartPaintedItem(parent) {
  connect(this, &SmartPaintedItem::darkChanged, this, [this] { painter_.reset(); });
}

SmartEntrySurface::~SmartEntrySurface() { timer_.reset(); }

void SmartEntrySurface::setClock(Clock& clock) {
  timer_.reset();
  sweep_.reset();
  clock_ = &clock;
  updateSweep();
}

// Made on the first sweep, with the clock of that moment; this is why `setClock` drops the tween.
ClockTween& SmartEntrySurface::sweepTween() {
  if (!sweep_) {
    sweep_ = std::make_unique<ClockTween>(*clock_, 0);
    connect(sweep_.get(), &ClockTween::ticked, this, [this] {
      emit sweepChanged();
      update();
    });
    connect(sweep_.get(), &ClockTween::finished, this, [this] { sweep_->setValue(0); });
  }
  return *sweep_;
}

void SmartEntrySurface::setTileEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  painter_.reset();
  emit changed();
  updateSweep();
  update();
}

void SmartEntrySurface::setMotionAllowed(bool allowed) {
  if (allowed == motionAllowed_) return;
  motionAllowed_ = allowed;
  emit changed();
  updateSweep();
}

void SmartEntrySurface::setRightToLeft(bool rtl) {
  if (rtl == rightToLeft_) return;
  rightToLeft_ = rtl;
  painter_.reset();
  emit changed();
  update();
}

void SmartEntrySurface::updateSweep() {
  if (!enabled_ || !motionAllowed_) {
    timer_.reset();
    if (sweep_ && sweep_->value() != 0) sweep_->setValue(0);
    return;
  }
  // A timer already waiting is left alone, so a repeated call doesn't restart the delay.
  if (!timer_) scheduleSweep(kFirstSweep);
}

// The callback sets the next timer as its own sweep begins, which keeps the period start to start:
// 850, 7850, 14850 ms.
void SmartEntrySurface::scheduleSweep(Millis after) {
  timer_ = clock_->schedule(after, [this] {
    sweepTween().run(0, kSweep);
    scheduleSweep(kSweepEvery);
  });
}

void SmartEntrySurface::paint(QPainter* painter) {
  countPaint();
  if (!painter_ || painter_->shouldRepaint(palette(), enabled_, rightToLeft_))
    painter_ = std::make_unique<EntrySurfacePainter>(palette(), enabled_, rightToLeft_);
  const double v = sweep();
  // Both ends of the sweep are painted as 0, the resting surface.
  painter_->paint(*painter, size(), v > 0 && v < 1 ? v : 0);
}

// True only for the first call; later ones fail until `end` has run.
bool SmartSearchEntryGuard::begin() {
  if (opening_) return false;
  opening_ = true;
  emit openingChanged();
  return true;
}

void SmartSearchEntryGuard::end() {
  if (!opening_) return;
  opening_ = false;
  emit openingChanged();
}

SmartAvatarFlightLayer::SmartAvatarFlightLayer(QQuickItem* parent) : QQuickItem(parent) {}

QObject* SmartAvatarFlightLayer::flight() const { return flight_.data(); }

void SmartAvatarFlightLayer::setFlight(QObject* flight) {
  auto* f = qobject_cast<SmartAvatarFlight*>(flight);
  if (f == flight_) return;
  disconnect(ticks_);
  flight_ = f;
  // A polish rather than a direct `place`: several ticks before a frame lead to one placement.
  if (f) ticks_ = connect(f, &SmartAvatarFlight::ticked, this, [this] { polish(); });
  emit changed();
  place();
}

void SmartAvatarFlightLayer::setSlot(QQuickItem* slot) {
  if (slot == slot_) return;
  slot_ = slot;
  emit changed();
  place();
}

void SmartAvatarFlightLayer::setAvatar(QQuickItem* avatar) {
  if (avatar == avatar_) return;
  avatar_ = avatar;
  emit changed();
  place();
}

void SmartAvatarFlightLayer::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change != ItemSceneChange) return;
  disconnect(frames_);
  // The destination is measured at every frame, so the assistant follows
  // its slot while the content scrolls or relayouts.
  if (data.window)
    frames_ = connect(data.window, &QQuickWindow::afterAnimating, this, [this] { polish(); });
  polish();
}

// Every frame polishes before it is drawn (a grabbed one too), so the
// assistant is placed for the layout that frame shows.
void SmartAvatarFlightLayer::updatePolish() { place(); }

void SmartAvatarFlightLayer::place() {
  if (!avatar_ || !flight_) return;
  std::optional<QRectF> dest;
  // A slot that is hidden, empty or outside a window gives no destination; the flight then decides
  // whether the avatar still shows.
  if (slot_ && slot_->isVisible() && slot_->width() > 0 && slot_->height() > 0 && window())
    dest = slot_->mapRectToItem(this, QRectF(0, 0, slot_->width(), slot_->height()));
  const std::optional<QRectF> rect = flight_->place(dest);
  avatar_->setVisible(rect.has_value());
  if (!rect) return;
  // The rectangle is reached by scale, not by size: an avatar 144 wide bound for a rectangle 72
  // wide gets a scale of 0.5.
  const double base = avatar_->width() > 0 ? avatar_->width() : 144;
  // Scaled about its centre, the avatar would miss the rectangle's corner set next.
  avatar_->setTransformOrigin(QQuickItem::TopLeft);
  avatar_->setPosition(rect->topLeft());
  avatar_->setScale(rect->width() / base);
  // Asks for the next frame while in flight, since that frame's polish moves the avatar on.
  if (flight_->flying() && window()) window()->update();
}

}  // namespace ombrix
