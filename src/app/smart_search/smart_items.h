#pragma once

#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>

#include "app/smart_search/clock_tween.h"
#include "app/smart_search/smart_avatar_painter.h"
#include "app/smart_search/smart_visuals.h"

namespace ombrix {

class SmartAvatarMotion;
class SmartAvatarFlight;

// The painted smart search pieces keep their palette by brightness.
class SmartPaintedItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  // How many times it painted (tests).
  Q_PROPERTY(int paints READ paints NOTIFY painted)

 public:
  explicit SmartPaintedItem(QQuickItem* parent = nullptr);
  bool dark() const { return dark_; }
  void setDark(bool dark);
  const SmartPalette& palette() const { return SmartPalette::of(dark_); }
  int paints() const { return paints_; }

 signals:
  void darkChanged();
  void painted();

 protected:
  void countPaint() {
    ++paints_;
    emit painted();
  }

 private:
  bool dark_ = true;
  int paints_ = 0;
};

// QML: `SmartSearchBackdrop`; repaints only when its size or palette change.
class SmartSearchBackdrop : public SmartPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  using SmartPaintedItem::SmartPaintedItem;
  void paint(QPainter* painter) override;
};

// QML: `SmartGlow`, the soft accent disc behind a place of the assistant.
class SmartGlow : public SmartPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  using SmartPaintedItem::SmartPaintedItem;
  void paint(QPainter* painter) override;
};

// QML: `SmartMark`, the sparkle mark, excluded from accessibility.
class SmartMark : public SmartPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit SmartMark(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

// QML: `SmartAvatarItem`, the assistant drawn from a `SmartAvatarMotion`
// (the page model's `avatar`) into a 144 × 144 square.
class SmartAvatarItem : public SmartPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* motion READ motion WRITE setMotion NOTIFY motionChanged)

 public:
  explicit SmartAvatarItem(QQuickItem* parent = nullptr);
  QObject* motion() const;
  void setMotion(QObject* motion);
  void paint(QPainter* painter) override;

 signals:
  void motionChanged();

 private:
  QPointer<SmartAvatarMotion> motion_;
  QMetaObject::Connection repaint_;
  std::unique_ptr<SmartAvatarPainter> painter_;
};

// QML: `SmartEntrySurface`, the entry tile's surface with its light sweep:
// while the tile is enabled and motion is allowed (no reduced motion,
// ticker mode on, the route current) the first sweep starts 850 ms later,
// then one every 7 s, start to start, each 1050 ms; otherwise no timer and
// no band.
class SmartEntrySurface : public SmartPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool tileEnabled READ tileEnabled WRITE setTileEnabled NOTIFY changed)
  Q_PROPERTY(bool motionAllowed READ motionAllowed WRITE setMotionAllowed NOTIFY changed)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY changed)
  Q_PROPERTY(double sweep READ sweep NOTIFY sweepChanged)

 public:
  static constexpr Millis kFirstSweep{850};
  static constexpr Millis kSweepEvery{7000};
  static constexpr Millis kSweep{1050};

  explicit SmartEntrySurface(QQuickItem* parent = nullptr);
  ~SmartEntrySurface() override;
  // Tests give their clock before the item is shown.
  void setClock(Clock& clock);

  bool tileEnabled() const { return enabled_; }
  void setTileEnabled(bool enabled);
  bool motionAllowed() const { return motionAllowed_; }
  void setMotionAllowed(bool allowed);
  bool rightToLeft() const { return rightToLeft_; }
  void setRightToLeft(bool rtl);
  double sweep() const { return sweep_ ? sweep_->value() : 0; }
  bool sweepScheduled() const { return static_cast<bool>(timer_); }
  void paint(QPainter* painter) override;

 signals:
  void changed();
  void sweepChanged();

 private:
  void updateSweep();
  void scheduleSweep(Millis after);
  ClockTween& sweepTween();

  Clock* clock_ = &Clock::system();
  bool enabled_ = true;
  bool motionAllowed_ = false;
  bool rightToLeft_ = false;
  std::unique_ptr<ClockTween> sweep_;
  std::unique_ptr<ClockTimer> timer_;
  std::unique_ptr<EntrySurfacePainter> painter_;
};

// QML: `SmartSearchEntryGuard`, keeps a second activation of the entry from
// opening a second page while one is open.
class SmartSearchEntryGuard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)

 public:
  using QObject::QObject;
  bool opening() const { return opening_; }
  // Whether this activation may open the page.
  Q_INVOKABLE bool begin();
  // The page was closed (or could not open).
  Q_INVOKABLE void end();

 signals:
  void openingChanged();

 private:
  bool opening_ = false;
};

// QML: `SmartAvatarFlightLayer`: places its `avatar` over the current
// `slot`, measured at every frame, through the page model's `flight`.
class SmartAvatarFlightLayer : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* flight READ flight WRITE setFlight NOTIFY changed)
  Q_PROPERTY(QQuickItem* slot READ slot WRITE setSlot NOTIFY changed)
  Q_PROPERTY(QQuickItem* avatar READ avatar WRITE setAvatar NOTIFY changed)

 public:
  explicit SmartAvatarFlightLayer(QQuickItem* parent = nullptr);
  QObject* flight() const;
  void setFlight(QObject* flight);
  QQuickItem* slot() const { return slot_; }
  void setSlot(QQuickItem* slot);
  QQuickItem* avatar() const { return avatar_; }
  void setAvatar(QQuickItem* avatar);
  // Measures the slot and moves the avatar (each frame).
  Q_INVOKABLE void place();

 signals:
  void changed();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void updatePolish() override;

 private:
  QPointer<SmartAvatarFlight> flight_;
  QPointer<QQuickItem> slot_;
  QPointer<QQuickItem> avatar_;
  QMetaObject::Connection frames_;
  QMetaObject::Connection ticks_;
};

}  // namespace ombrix
