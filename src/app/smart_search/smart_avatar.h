#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include "app/smart_search/clock_tween.h"
#include "app/smart_search/smart_avatar_painter.h"

namespace ombrix {

// The assistant's motion: its expression, moved between two faces by
// timed transitions; the 12 s idle loop (breathing, sway, glances,
// blinks); the relaxing of a success or error face. Everything runs on the
// injected clock. The inputs come from the page (`configure`) and from the
// view's surroundings (`setEnvironment`); `frame` is what to paint now and
// `repaint` asks for it.
//
// Thread affinity: the UI thread.
class SmartAvatarMotion : public QObject {
  Q_OBJECT

 public:
  static constexpr Millis kLife{12000};
  static constexpr Millis kGazeTransition{220};

  SmartAvatarMotion(Clock& clock, SmartAvatarPose pose, QPointF gaze, QObject* parent = nullptr);
  ~SmartAvatarMotion() override;

  // New inputs: the pose, the gaze, whether the assistant may move (shown
  // and not scrolled away) and the reveal (null: always complete). Not
  // owned; it must outlive its use here.
  void configure(SmartAvatarPose pose, QPointF gaze, bool active, ClockTween* reveal);
  // Ticker mode and the route (`routeActive`), reduced motion.
  void setEnvironment(bool routeActive, bool reducedMotion);

  SmartAvatarPose pose() const { return pose_; }
  bool visible() const;
  bool animated() const { return visible() && !reducedMotion_; }
  SmartExpression current() const;
  const SmartExpression& target() const { return to_; }
  bool lifeRunning() const { return life_.looping(); }
  bool relaxPending() const { return static_cast<bool>(relax_); }
  double revealValue() const { return reveal_ ? reveal_->value() : 1; }
  SmartAvatarFrame frame() const;
  // The transition's duration from `from` to `to`.
  static Millis poseTransition(SmartAvatarPose from, SmartAvatarPose to);

 signals:
  void repaint();

 private:
  void transitionTo(const SmartExpression& e, Millis duration);
  void syncMotion();
  void watchReveal(ClockTween* reveal);

  Clock& clock_;
  SmartAvatarPose pose_;
  QPointF gaze_;
  bool active_ = true;
  bool routeActive_ = false;
  bool reducedMotion_ = false;
  QPointer<ClockTween> reveal_;
  bool revealDismissed_ = false;
  SmartExpression from_;
  SmartExpression to_;
  ClockTween expression_;
  ClockTween life_;
  double laughPhase_ = 0;
  std::unique_ptr<ClockTimer> relax_;
  QMetaObject::Connection revealTicks_;
};

// The flight of the one assistant between the page's slots: where it is
// drawn for a measured destination, and the 380 ms (into the loading slot)
// or 480 ms flight that starts when the target slot changes.
//
// Thread affinity: the UI thread.
class SmartAvatarFlight : public QObject {
  Q_OBJECT

 public:
  static constexpr Millis kIntoLoading{380};
  static constexpr Millis kOther{480};

  explicit SmartAvatarFlight(Clock& clock, QObject* parent = nullptr);

  // The target slot (none: no assistant) and the pose it goes there with.
  void setTarget(std::optional<int> slot, SmartAvatarPose pose, bool reducedMotion);
  void setReducedMotion(bool reduced);
  // Where to draw for the slot's rectangle now (none when it has no box,
  // which is recorded as nothing painted).
  std::optional<QRectF> place(std::optional<QRectF> dest);

  std::optional<int> target() const { return target_; }
  bool flying() const { return start_.has_value() && flight_.value() < 1; }
  double progress() const { return flight_.value(); }
  Millis duration() const { return duration_; }
  const std::optional<QRectF>& start() const { return start_; }
  const std::optional<QRectF>& lastPainted() const { return lastPainted_; }

 signals:
  void ticked();

 private:
  ClockTween flight_;
  std::optional<int> target_;
  std::optional<QRectF> start_;
  std::optional<QRectF> lastPainted_;
  Millis duration_{0};
};

}  // namespace ombrix
