/*
 * Works out which face the assistant shows and where it is drawn as time passes. The motion half
 * blends two expressions with one tween and loops idle life with another; changed inputs pass
 * through syncMotion, which starts or stops the loop and the relax timer. It stays still until
 * setEnvironment reports an active route. The flight half keeps the last painted rectangle, so a
 * change of slot can start from there.
 */
#include "app/smart_search/smart_avatar.h"

#include <cmath>

#include "app/smart_search/smart_visuals.h"

namespace ombrix {

// The tween starts at 1 and both faces are equal, so the first pose shows without a transition.
SmartAvatarMotion::SmartAvatarMotion(Clock& clock, SmartAvatarPose pose, QPointF gaze,
                                     QObject* parent)
    : QObject(parent),
      clock_(clock),
      pose_(pose),
      gaze_(gaze),
      from_(SmartExpression::forPose(pose, gaze)),
      to_(from_),
      expression_(clock, 1),
      life_(clock, 0) {
  connect(&expression_, &ClockTween::ticked, this, &SmartAvatarMotion::repaint);
  connect(&life_, &ClockTween::ticked, this, &SmartAvatarMotion::repaint);
}

SmartAvatarMotion::~SmartAvatarMotion() {
  disconnect(revealTicks_);
  relax_.reset();
}

bool SmartAvatarMotion::visible() const {
  return active_ && routeActive_ && !(reveal_ && reveal_->dismissed());
}

SmartExpression SmartAvatarMotion::current() const {
  const double t = expression_.value();
  if (t >= 1) return to_;
  return SmartExpression::lerp(from_, to_, easeInOutCubic(t));
}

SmartAvatarFrame SmartAvatarMotion::frame() const {
  return {current(), life_.value(), laughPhase_, life_.looping(), revealValue()};
}

// The order decides overlaps: laughing to error takes 320 ms, not 260, because leaving a laugh is
// tested first.
Millis SmartAvatarMotion::poseTransition(SmartAvatarPose from, SmartAvatarPose to) {
  if (to == SmartAvatarPose::laughing) return Millis(230);
  if (from == SmartAvatarPose::laughing) return Millis(320);
  if (to == SmartAvatarPose::greeting) return Millis(240);
  if (to == SmartAvatarPose::error) return Millis(260);
  return Millis(340);
}

void SmartAvatarMotion::watchReveal(ClockTween* reveal) {
  disconnect(revealTicks_);
  reveal_ = reveal;
  revealDismissed_ = reveal && reveal->dismissed();
  if (!reveal) return;
  // A status change of the reveal (leaving or reaching its start, its end)
  // synchronises the motion; every tick repaints.
  revealTicks_ = connect(reveal, &ClockTween::ticked, this, [this] {
    const bool dismissed = reveal_ && reveal_->dismissed();
    // Only crossing the start of the reveal changes visibility, so ordinary ticks skip the
    // synchronising.
    if (dismissed != revealDismissed_) {
      revealDismissed_ = dismissed;
      syncMotion();
    }
    emit repaint();
  });
}

void SmartAvatarMotion::configure(SmartAvatarPose pose, QPointF gaze, bool active,
                                  ClockTween* reveal) {
  const bool revealChanged = reveal != reveal_.data();
  const bool poseChanged = pose != pose_;
  const bool activeChanged = active != active_;
  const bool gazeChanged = gaze != gaze_;
  if (revealChanged) watchReveal(reveal);
  // Set before any transition, because transitionTo asks animated(), which depends on it.
  active_ = active;
  gaze_ = gaze;
  if (!poseChanged && gazeChanged) {
    // Builds on the current target instead of the pose, so a face that has already relaxed does
    // not return to its reaction.
    transitionTo(to_.withGaze(gaze), kGazeTransition);
  } else if (poseChanged) {
    // A timer left from the old pose would make syncMotion keep its deadline for the new one.
    relax_.reset();
    if (pose == SmartAvatarPose::laughing) laughPhase_ = life_.value();
    // Needs the old pose, so it comes before pose_ is overwritten.
    const Millis d = poseTransition(pose_, pose);
    pose_ = pose;
    transitionTo(SmartExpression::forPose(pose, gaze), d);
  }
  if (revealChanged || poseChanged || activeChanged) syncMotion();
  emit repaint();
}

void SmartAvatarMotion::setEnvironment(bool routeActive, bool reducedMotion) {
  routeActive_ = routeActive;
  reducedMotion_ = reducedMotion;
  syncMotion();
  emit repaint();
}

void SmartAvatarMotion::transitionTo(const SmartExpression& e, Millis duration) {
  // Taken before to_ changes: an interrupted transition goes on from the blend now shown, without
  // a jump.
  from_ = current();
  to_ = e;
  if (animated())
    expression_.run(0, duration);
  else
    expression_.setValue(1);
}

void SmartAvatarMotion::syncMotion() {
  if (animated()) {
    // A loop already running is left alone, so a pose change does not restart the idle phase.
    if (!life_.looping()) life_.loop(kLife);
  } else {
    expression_.setValue(1);
    life_.setValue(0);
  }
  const bool errorShown = to_.error > 0;
  // An error face relaxes even under reduced motion, while a success face does so only when
  // animated. Hiding cancels the wait, and showing again starts it in full.
  if (!visible() || (!errorShown && (!animated() || to_.success == 0))) {
    relax_.reset();
    return;
  }
  if (relax_) return;
  relax_ = clock_.schedule(Millis(errorShown ? 2300 : 1900), [this, errorShown] {
    relax_.reset();
    // Uses the target at firing time, so gaze changes made during the wait are kept.
    transitionTo(SmartExpression::afterReaction(to_), Millis(errorShown ? 340 : 460));
    emit repaint();
  });
}

SmartAvatarFlight::SmartAvatarFlight(Clock& clock, QObject* parent)
    : QObject(parent), flight_(clock, 1) {
  connect(&flight_, &ClockTween::ticked, this, &SmartAvatarFlight::ticked);
}

void SmartAvatarFlight::setTarget(std::optional<int> slot, SmartAvatarPose pose,
                                  bool reducedMotion) {
  if (slot == target_) return;
  // Without a previous slot or a painted rectangle there is no starting place, and the assistant
  // appears at its destination at once.
  start_ = target_ ? lastPainted_ : std::nullopt;
  target_ = slot;
  if (slot && start_ && !reducedMotion) {
    duration_ = pose == SmartAvatarPose::thinking ? kIntoLoading : kOther;
    flight_.run(0, duration_);
  } else {
    flight_.setValue(1);
  }
}

void SmartAvatarFlight::setReducedMotion(bool reduced) {
  if (reduced) flight_.setValue(1);
}

std::optional<QRectF> SmartAvatarFlight::place(std::optional<QRectF> dest) {
  const auto finite = [](const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
  };
  if (!target_ || !dest || !finite(*dest) || dest->isEmpty()) {
    // Forgetting the rectangle keeps a later flight from leaving a place where nothing was drawn.
    lastPainted_.reset();
    return std::nullopt;
  }
  // The destination is passed in afresh on each call, so a flight follows a slot that moves. The
  // result is also the start of the next flight if the target changes midway.
  lastPainted_ = smartAvatarFlightRect(start_, *dest, flight_.value());
  return lastPainted_;
}

}  // namespace ombrix
