#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <set>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "base/async/clock.h"

namespace ombrix {

// The home hero's pager rules: when it may advance by itself (every 8 s, on
// `clock`), how a move runs (animated or a jump, its length and curve), the
// loop page that lets the last title move forward to the first, and the
// nearest-page settle after the loop page goes away.
//
// The view is the pager: it reports its page (fractional, the loop page
// counted), whether it scrolls, the pointers, hover, focus and the feed,
// and carries out `moveRequested`, `jumpRequested` and `holdRequested`. An
// automatic move in flight is frozen by a hold while autoplay may not show
// and settles on the nearest page when it may again.
//
// Thread affinity: the UI thread.
class HeroSliderController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the home hero")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
  Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChanged)
  Q_PROPERTY(bool hasLoopPage READ hasLoopPage NOTIFY pageCountChanged)
  // The pager's page, or the current index while it has none.
  Q_PROPERTY(qreal displayPage READ displayPage NOTIFY displayPageChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool mobilePlatform READ mobilePlatform CONSTANT)
  Q_PROPERTY(bool mobileMotion READ mobileMotion CONSTANT)
  Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY layoutChanged)
  Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)

  Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY inputsChanged)
  Q_PROPERTY(bool tabActive READ tabActive WRITE setTabActive NOTIFY inputsChanged)
  Q_PROPERTY(bool routeCurrent READ routeCurrent WRITE setRouteCurrent NOTIFY inputsChanged)
  Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY inputsChanged)
  Q_PROPERTY(bool focusWithin READ focusWithin WRITE setFocusWithin NOTIFY inputsChanged)
  Q_PROPERTY(bool sliderFocused READ sliderFocused WRITE setSliderFocused NOTIFY inputsChanged)
  Q_PROPERTY(
      bool sideNavExpanded READ sideNavExpanded WRITE setSideNavExpanded NOTIFY inputsChanged)
  Q_PROPERTY(bool pagerScrolling READ pagerScrolling WRITE setPagerScrolling NOTIFY inputsChanged)
  Q_PROPERTY(bool feedScrolling READ feedScrolling WRITE setFeedScrolling NOTIFY inputsChanged)

 public:
  enum class Curve { standard, easeInOutCubic };
  Q_ENUM(Curve)

  static constexpr Millis kAutoInterval{8000};

  struct Options {
    bool tv = false;
    bool mobilePlatform = false;
    // The loop page and the backdrop zoom of phones; never without
    // `mobilePlatform`.
    bool mobileMotion = false;
  };

  HeroSliderController(Clock& clock, Options options, int count, QObject* parent = nullptr);
  ~HeroSliderController() override;

  int count() const { return count_; }
  int currentIndex() const { return currentIndex_; }
  int pageCount() const { return count_ + (hasLoopPage() ? 1 : 0); }
  bool hasLoopPage() const;
  qreal displayPage() const { return pagerPage_ ? *pagerPage_ : currentIndex_; }
  bool tv() const { return options_.tv; }
  bool mobilePlatform() const { return options_.mobilePlatform; }
  bool mobileMotion() const { return options_.mobileMotion; }
  bool wide() const { return wide_; }
  bool reducedMotion() const { return reducedMotion_; }
  // The 8 s countdown runs.
  bool armed() const { return timer_ != nullptr; }
  bool canShowAutoplay() const;
  bool canScrollAutomatically() const;
  bool onLoopPage() const;
  bool heroInView() const { return heroInView_; }
  qreal feedThreshold() const { return feedThreshold_; }
  // The token of the automatic move in flight (0: none) and the hold.
  int autoToken() const { return autoToken_; }
  bool autoHeld() const { return autoHold_; }

  bool windowActive() const { return windowActive_; }
  bool tabActive() const { return tabActive_; }
  bool routeCurrent() const { return routeCurrent_; }
  bool hovered() const { return hovered_; }
  bool focusWithin() const { return focusWithin_; }
  bool sliderFocused() const { return sliderFocused_; }
  bool sideNavExpanded() const { return sideNavExpanded_; }
  bool pagerScrolling() const { return pagerScrolling_; }
  bool feedScrolling() const { return feedScrolling_; }

  // The lifecycle: a window that goes inactive forgets its pressed pointers.
  void setWindowActive(bool active);
  void setTabActive(bool active);
  void setRouteCurrent(bool current);
  void setReducedMotion(bool reduced);
  void setHovered(bool hovered);
  // Focus inside the slider; arriving during an automatic move of the wide
  // layout ends that move on the current title.
  void setFocusWithin(bool within);
  void setSliderFocused(bool focused);
  void setSideNavExpanded(bool expanded);
  void setPagerScrolling(bool scrolling);
  void setFeedScrolling(bool scrolling);

  // The screen, the text scale and the top inset: the layout (wide from
  // 600 or on TV), the feed threshold.
  Q_INVOKABLE void setViewport(qreal width, qreal height, qreal textScale, qreal topInset = 0);
  // Whether a vertical feed holds the slider, and its offset from its
  // start (not a number while it has no dimensions).
  Q_INVOKABLE void setFeedAttached(bool attached);
  Q_INVOKABLE void setFeedOffset(qreal offset);
  // The pager: attached once it knows its size; its fractional page.
  Q_INVOKABLE void setPagerAttached(bool attached);
  Q_INVOKABLE void setPagerPage(qreal page);
  Q_INVOKABLE void pointer(int id, bool down);
  // A move the user asked for (indicators, arrows, the remote).
  Q_INVOKABLE void goToPage(int page) { goToPageImpl(page, false); }
  // The view's animation of `token` ended (completed or interrupted).
  Q_INVOKABLE void moveEnded(int token);

  // A new number of titles: the current one stays, at most the new last.
  void setCount(int count);
  // A new profile: start again at the first title.
  void restart();

 signals:
  void countChanged();
  void currentIndexChanged();
  void pageCountChanged();
  void displayPageChanged();
  void layoutChanged();
  void inputsChanged();
  void armedChanged();
  // Animate the pager to `page` in `durationMs` with `curve`; `token`
  // comes back through `moveEnded` (0 for a move of the user).
  void moveRequested(int page, int durationMs, ombrix::HeroSliderController::Curve curve,
                     int token);
  void jumpRequested(int page);
  // Stop the animation in flight where it is.
  void holdRequested();

 private:
  void goToPageImpl(int page, bool automatic);
  void scheduleAutoScroll();
  void pageChanged(int page);
  void onPagerActivity();
  void onFeedOffsetChange();
  void dependenciesChanged(bool wasLoop);
  void settleAfterRemovingLoopPage();
  void jump(int page);
  bool feedObserved() const { return options_.mobilePlatform || wide_; }
  void setArmed(std::unique_ptr<ClockTimer> timer);

  Clock& clock_;
  Options options_;
  int count_ = 0;
  int currentIndex_ = 0;
  int lastRoundedPage_ = 0;
  std::unique_ptr<ClockTimer> timer_;
  // The timer whose callback runs (dropped on the next arming, never
  // inside its own callback).
  std::unique_ptr<ClockTimer> firedTimer_;
  bool firing_ = false;
  int autoToken_ = 0;
  int nextToken_ = 0;
  bool autoHold_ = false;
  bool pagerAttached_ = false;
  std::optional<qreal> pagerPage_;
  bool feedAttached_ = false;
  std::optional<qreal> feedOffset_;
  qreal feedThreshold_ = std::numeric_limits<qreal>::infinity();
  bool heroInView_ = true;
  std::set<int> pointers_;
  qreal width_ = 0;
  qreal height_ = 0;
  qreal textScale_ = 1;
  qreal topInset_ = 0;
  bool wide_ = false;
  bool reducedMotion_ = false;
  bool windowActive_ = true;
  bool tabActive_ = true;
  bool routeCurrent_ = true;
  bool hovered_ = false;
  bool focusWithin_ = false;
  bool sliderFocused_ = false;
  bool sideNavExpanded_ = false;
  bool pagerScrolling_ = false;
  bool feedScrolling_ = false;
};

}  // namespace ombrix
