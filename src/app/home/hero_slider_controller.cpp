/*
 * Runs the hero's automatic paging and decides when it must pause. The view reports pager, focus,
 * pointer, feed and window state through the setters, and the controller answers with signals that
 * ask for a move, a jump or a hold. Most inputs end in scheduleAutoScroll, which drops the pending
 * timer and arms a new one only if every condition holds. The current index follows the reported
 * pager position, not the request. Where a loop page exists, the pager runs forward onto a copy of
 * the first title and then jumps unseen to page 0.
 */
#include "app/home/hero_slider_controller.h"

#include <algorithm>
#include <cmath>

#include "app/kit/responsive.h"

namespace ombrix {

namespace {

constexpr int kWideMoveMs = 260;
constexpr int kAutomaticMoveMs = 440;
constexpr int kCompactMoveMs = 300;
constexpr int kMobileMoveMs = 350;
constexpr double kLoopEpsilon = 0.001;

}  // namespace

HeroSliderController::HeroSliderController(Clock& clock, Options options, int count,
                                           QObject* parent)
    : QObject(parent), clock_(clock), options_(options), count_(std::max(0, count)) {
  // Mobile motion needs the mobile platform as well. Until setViewport reports a width, only TV
  // counts as wide.
  options_.mobileMotion = options_.mobileMotion && options_.mobilePlatform;
  wide_ = options_.tv;
}

HeroSliderController::~HeroSliderController() = default;

// Reduced motion takes the loop page away from the wide layout but not from mobile motion. A
// single item never has one.
bool HeroSliderController::hasLoopPage() const {
  return (options_.mobileMotion || (wide_ && !reducedMotion_)) && count_ >= 2;
}

// Losing one of these conditions freezes an automatic move already under way; the further ones in
// canScrollAutomatically only keep the next move from starting.
bool HeroSliderController::canShowAutoplay() const {
  const bool routeVisible = !reducedMotion_ && routeCurrent_;
  return windowActive_ && tabActive_ && routeVisible && heroInView_;
}

bool HeroSliderController::canScrollAutomatically() const {
  if (!canShowAutoplay()) return false;
  if (wide_ && sideNavExpanded_) return false;
  // On TV the hero advances only while it holds the focus, elsewhere only
  // while the focus is somewhere else.
  if (options_.tv ? !sliderFocused_ : focusWithin_) return false;
  if (hovered_) return false;
  if (!pointers_.empty()) return false;
  if (count_ <= 1) return false;
  if (!pagerAttached_ || pagerScrolling_) return false;
  if (feedObserved() && feedAttached_ && feedScrolling_) return false;
  return true;
}

bool HeroSliderController::onLoopPage() const {
  // An unreported position counts as page 0, which is never the loop page because that needs at
  // least two items.
  return hasLoopPage() && pagerPage_.value_or(0) >= count_ - kLoopEpsilon;
}

void HeroSliderController::setArmed(std::unique_ptr<ClockTimer> timer) {
  const bool was = armed();
  timer_ = std::move(timer);
  if (was != armed()) emit armedChanged();
}

void HeroSliderController::scheduleAutoScroll() {
  if (!canShowAutoplay() && autoToken_ != 0) {
    // The token is cleared before the hold is requested, so a later end report of the frozen move
    // finds nothing to match.
    autoToken_ = 0;
    if (pagerAttached_) {
      autoHold_ = true;
      emit holdRequested();
    }
  } else if (canShowAutoplay() && autoHold_) {
    // Released: the frozen move settles on the nearest page.
    autoHold_ = false;
    // A move frozen at 1.4 goes back to page 1, one frozen at 1.6 goes on to page 2. Token 0 marks
    // this as no automatic move.
    const int nearest = static_cast<int>(std::lround(displayPage()));
    if (std::abs(displayPage() - nearest) >= kLoopEpsilon) {
      emit moveRequested(nearest, kCompactMoveMs, Curve::standard, 0);
    }
  }
  // Every call starts the full interval again, because the old timer goes first.
  setArmed(nullptr);
  if (!canScrollAutomatically()) return;
  setArmed(clock_.schedule(kAutoInterval, [this] {
    firing_ = true;
    // The timer whose callback is running is moved aside, since goToPageImpl can come back into
    // scheduleAutoScroll and replace timer_. firing_ keeps it alive until the callback is over; a
    // later call that arms a timer releases it.
    firedTimer_ = std::move(timer_);
    emit armedChanged();
    // Conditions are checked again at the moment of firing. After the last of 5 items, (4 + 1) % 5
    // gives 0, which goToPageImpl turns into the loop page if there is one.
    if (canScrollAutomatically()) goToPageImpl((currentIndex_ + 1) % count_, true);
    firing_ = false;
  }));
  if (!firing_) firedTimer_.reset();
}

void HeroSliderController::goToPageImpl(int page, bool automatic) {
  if (!pagerAttached_ || count_ == 0) return;
  const qreal from = pagerPage_.value_or(currentIndex_);
  int target = std::clamp(page, 0, std::max(0, pageCount() - 1));
  // Going from the last title to the first runs one page forward instead of back across the whole
  // row: with 5 items the target becomes 5. This holds for requested moves as well as automatic
  // ones.
  if (hasLoopPage() && page == 0 && currentIndex_ == count_ - 1) target = count_;
  const qreal distance = std::abs(target - from);
  if (distance < kLoopEpsilon) return;
  // A new move replaces the one under way, so the old token is void. 0 means that no automatic
  // move is tracked.
  autoToken_ = 0;
  if (automatic && (options_.mobilePlatform || wide_)) autoToken_ = ++nextToken_;
  // The compact layout off mobile animates only to a neighbouring page: 0 to 1 glides, 0 to 3
  // jumps. The other layouts animate any distance unless motion is reduced.
  if (!reducedMotion_ && (options_.mobilePlatform || wide_ || distance <= 1.001)) {
    int duration = kCompactMoveMs;
    Curve curve = Curve::standard;
    if (wide_) {
      duration = automatic ? kAutomaticMoveMs : kWideMoveMs;
      if (automatic) curve = Curve::easeInOutCubic;
    }
    // Comes after the wide case and overrides it. A requested move takes 350 ms plus 35 for each
    // page beyond the first, at most five: 3 pages take 420 ms, 6 or more take 525.
    if (options_.mobilePlatform) {
      duration = automatic ? kAutomaticMoveMs
                           : static_cast<int>(std::lround(kMobileMoveMs +
                                                          35 * std::clamp(distance - 1, 0.0, 5.0)));
      curve = Curve::easeInOutCubic;
    }
    emit moveRequested(target, duration, curve, autoToken_);
    return;
  }
  jump(target);
  scheduleAutoScroll();
}

void HeroSliderController::moveEnded(int token) {
  // A replaced move still reports its old token; it does not match and leaves the newer move
  // tracked.
  if (token != 0 && autoToken_ == token) autoToken_ = 0;
}

void HeroSliderController::jump(int page) {
  emit jumpRequested(page);
  // A view that did not report the page yet: the jump's page is the page.
  if (!pagerPage_ || std::abs(*pagerPage_ - page) >= kLoopEpsilon) setPagerPage(page);
}

void HeroSliderController::pageChanged(int page) {
  if (count_ == 0) return;
  // The second modulo is for negative pages, as % keeps the sign in C++: with 5 items, page -1
  // gives 4 and loop page 5 gives 0.
  const int k = ((page % count_) + count_) % count_;
  if (k != currentIndex_) {
    currentIndex_ = k;
    emit currentIndexChanged();
  }
  scheduleAutoScroll();
}

void HeroSliderController::setPagerPage(qreal page) {
  if (!pagerAttached_ || !std::isfinite(page)) return;
  if (pagerPage_ && *pagerPage_ == page) return;
  pagerPage_ = page;
  emit displayPageChanged();
  const int rounded = static_cast<int>(std::lround(page));
  // Only a new rounded page goes on, so the fractions within a page do not restart the timer on
  // every frame. The index changes halfway: 1.4 is still page 1, 1.5 is page 2.
  if (rounded != lastRoundedPage_) {
    lastRoundedPage_ = rounded;
    pageChanged(rounded);
  }
}

void HeroSliderController::setPagerAttached(bool attached) {
  if (attached == pagerAttached_) return;
  pagerAttached_ = attached;
  if (!attached) {
    // Position, token and hold belong to the pager that went away; currentIndex_ is kept.
    pagerPage_.reset();
    autoToken_ = 0;
    autoHold_ = false;
    emit displayPageChanged();
  }
  scheduleAutoScroll();
}

void HeroSliderController::setPagerScrolling(bool scrolling) {
  if (scrolling == pagerScrolling_) return;
  pagerScrolling_ = scrolling;
  emit inputsChanged();
  onPagerActivity();
}

void HeroSliderController::onPagerActivity() {
  // A finger on the hero puts off the jump to page 0. pointer() calls this again on release, so
  // the jump is made then.
  if (pagerAttached_ && !pagerScrolling_ && onLoopPage() && pointers_.empty()) {
    // Page 0 shows the same title as the loop page: the jump is not seen.
    jump(0);
    scheduleAutoScroll();
  }
  scheduleAutoScroll();
}

void HeroSliderController::pointer(int id, bool down) {
  if (!(options_.mobilePlatform || wide_)) return;
  if (down) {
    pointers_.insert(id);
  } else {
    pointers_.erase(id);
  }
  onPagerActivity();
}

void HeroSliderController::setWindowActive(bool active) {
  if (active == windowActive_) return;
  windowActive_ = active;
  // An id left in the set would block automatic moves until its release was reported.
  if (!active) pointers_.clear();
  emit inputsChanged();
  scheduleAutoScroll();
}

void HeroSliderController::setTabActive(bool active) {
  if (active == tabActive_) return;
  tabActive_ = active;
  emit inputsChanged();
  scheduleAutoScroll();
}

void HeroSliderController::setRouteCurrent(bool current) {
  if (current == routeCurrent_) return;
  routeCurrent_ = current;
  emit inputsChanged();
  scheduleAutoScroll();
}

void HeroSliderController::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  // Taken before the flag changes, because hasLoopPage depends on it; dependenciesChanged needs
  // both states to notice that the loop page went.
  const bool wasLoop = hasLoopPage();
  reducedMotion_ = reduced;
  emit layoutChanged();
  dependenciesChanged(wasLoop);
}

void HeroSliderController::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  emit inputsChanged();
  scheduleAutoScroll();
}

void HeroSliderController::setFocusWithin(bool within) {
  if (within == focusWithin_) return;
  focusWithin_ = within;
  emit inputsChanged();
  // Focus entering a wide hero in the middle of an automatic move ends the move on the page of the
  // current index, so the title in focus does not slide away.
  if (within && wide_ && autoToken_ != 0) {
    autoToken_ = 0;
    jump(currentIndex_);
  }
  scheduleAutoScroll();
}

void HeroSliderController::setSliderFocused(bool focused) {
  if (focused == sliderFocused_) return;
  sliderFocused_ = focused;
  emit inputsChanged();
  scheduleAutoScroll();
}

void HeroSliderController::setSideNavExpanded(bool expanded) {
  if (expanded == sideNavExpanded_) return;
  sideNavExpanded_ = expanded;
  emit inputsChanged();
  scheduleAutoScroll();
}

void HeroSliderController::setFeedScrolling(bool scrolling) {
  if (scrolling == feedScrolling_) return;
  feedScrolling_ = scrolling;
  emit inputsChanged();
  scheduleAutoScroll();
}

void HeroSliderController::setFeedAttached(bool attached) {
  if (attached == feedAttached_) return;
  feedAttached_ = attached;
  if (!attached) feedOffset_.reset();
  onFeedOffsetChange();
  scheduleAutoScroll();
}

void HeroSliderController::setFeedOffset(qreal offset) {
  // An infinite or NaN offset is treated as unknown, and an unknown offset leaves the hero in
  // view.
  feedOffset_ = std::isfinite(offset) ? std::optional<qreal>(offset) : std::nullopt;
  onFeedOffsetChange();
}

void HeroSliderController::onFeedOffsetChange() {
  bool inView = true;
  if (feedObserved() && feedAttached_ && feedOffset_) inView = *feedOffset_ < feedThreshold_;
  // Only crossing the threshold goes further, so scrolling the feed does not restart the timer
  // with each new offset.
  if (inView == heroInView_) return;
  heroInView_ = inView;
  scheduleAutoScroll();
}

void HeroSliderController::setViewport(qreal width, qreal height, qreal textScale, qreal topInset) {
  // Both are taken before wide_ is computed anew, since the loop page depends on it.
  const bool wasLoop = hasLoopPage();
  const bool wasWide = wide_;
  width_ = width;
  height_ = height;
  textScale_ = textScale;
  topInset_ = topInset;
  wide_ = responsive::usesWideFeaturedHero(width, options_.tv);
  if (wide_ != wasWide) emit layoutChanged();
  dependenciesChanged(wasLoop);
}

void HeroSliderController::dependenciesChanged(bool wasLoop) {
  if (wasLoop != hasLoopPage()) emit pageCountChanged();
  // When the loop page goes, the pager may stand on or beyond a page that no longer exists, or an
  // automatic move may be heading there.
  if (wasLoop && !hasLoopPage() &&
      (autoToken_ != 0 || autoHold_ || pagerPage_.value_or(0) > count_ - 1)) {
    settleAfterRemovingLoopPage();
  }
  if (wide_) {
    // The wide hero counts as out of view once 78 percent of its height is scrolled away: at a
    // height of 500, from offset 390.
    feedThreshold_ =
        0.78 * responsive::wideFeaturedHeight(width_, height_, textScale_, options_.tv);
  } else if (options_.mobilePlatform && width_ < 600) {
    feedThreshold_ = std::max(0.0, responsive::compactFeaturedHeight(width_, height_) +
                                       responsive::featuredTextExtraHeight(textScale_) - topInset_);
  } else {
    // Any finite offset lies below infinity, so in this layout scrolling never takes the hero out
    // of view.
    feedThreshold_ = std::numeric_limits<qreal>::infinity();
  }
  onFeedOffsetChange();
  scheduleAutoScroll();
}

void HeroSliderController::settleAfterRemovingLoopPage() {
  if (count_ == 0) return;
  const int rounded = pagerPage_ ? static_cast<int>(std::lround(*pagerPage_)) : currentIndex_;
  // The modulo maps the former loop page to the first title: with 5 items, 4.6 rounds to 5 and
  // gives 0.
  const int target = std::min(rounded % count_, count_ - 1);
  autoToken_ = 0;
  autoHold_ = false;
  jump(target);
  // Called directly because the jump reports nothing when the rounded page stays the same.
  pageChanged(target);
}

void HeroSliderController::setCount(int count) {
  count = std::max(0, count);
  if (count == count_) return;
  const bool wasLoop = hasLoopPage();
  count_ = count;
  emit countChanged();
  if (wasLoop != hasLoopPage()) emit pageCountChanged();
  // Shrinking from 5 items to 3 moves index 4 to 2, and a pager beyond the new end follows by a
  // jump. At a count of 0 the index and pager stay as they are.
  if (count_ > 0 && currentIndex_ > count_ - 1) {
    currentIndex_ = count_ - 1;
    emit currentIndexChanged();
  }
  if (count_ > 0 && pagerPage_.value_or(0) >= count_) jump(currentIndex_);
  scheduleAutoScroll();
}

void HeroSliderController::restart() {
  autoToken_ = 0;
  autoHold_ = false;
  // The index is set before the jump, so the report of page 0 finds it unchanged and does not
  // signal again.
  if (currentIndex_ != 0) {
    currentIndex_ = 0;
    emit currentIndexChanged();
  }
  if (pagerAttached_) jump(0);
  // Set by hand for the detached case, where no position is taken in and the old rounded page
  // would remain.
  lastRoundedPage_ = 0;
  scheduleAutoScroll();
}

}  // namespace ombrix
