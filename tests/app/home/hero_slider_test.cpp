// The home hero's pager rules on a fake clock: when it advances, how each
// move runs, the loop page, the settles, and the sizes it is laid out by.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/home/hero_slider_controller.h"
#include "app/kit/responsive.h"
#include "base/async/clock.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using HeroCurve = HeroSliderController::Curve;

struct RequestedMove {
  int page = 0;
  int durationMs = 0;
  HeroCurve curve = HeroCurve::standard;
  int token = 0;
};

// The view's side: carries out the controller's moves and jumps and feeds
// the page back, as the pager does.
struct HeroPagerStandIn {
  explicit HeroPagerStandIn(HeroSliderController& c) : controller(c) {
    QObject::connect(&c, &HeroSliderController::moveRequested,
                     [this](int page, int ms, HeroCurve curve, int token) {
                       moves.push_back({page, ms, curve, token});
                       controller.setPagerScrolling(true);
                     });
    QObject::connect(&c, &HeroSliderController::jumpRequested, [this](int page) {
      jumps.push_back(page);
      controller.setPagerPage(page);
    });
    QObject::connect(&c, &HeroSliderController::holdRequested, [this] {
      ++holds;
      controller.setPagerScrolling(false);
    });
    controller.setPagerAttached(true);
    controller.setPagerPage(0);
  }
  // The last animation runs to its page (through `via` first) and stops.
  void finish(std::optional<double> via = std::nullopt) {
    ASSERT_FALSE(moves.empty());
    const RequestedMove move = moves.back();
    if (via) controller.setPagerPage(*via);
    controller.setPagerPage(move.page);
    controller.setPagerScrolling(false);
    controller.moveEnded(move.token);
  }

  HeroSliderController& controller;
  std::vector<RequestedMove> moves;
  std::vector<int> jumps;
  int holds = 0;
};

class HeroSlider : public ::testing::Test {
 protected:
  void open(int count, qreal width = 1280, HeroSliderController::Options options = {}) {
    controller = std::make_unique<HeroSliderController>(clock, options, count);
    controller->setViewport(width, 800, 1);
    pager = std::make_unique<HeroPagerStandIn>(*controller);
  }
  // Moves to `index` through the user's path and lets the animation end.
  void showIndex(int index) {
    controller->goToPage(index);
    if (!pager->moves.empty() && pager->moves.back().page == index) pager->finish();
    ASSERT_EQ(controller->currentIndex(), index);
  }

  FakeClock clock;
  std::unique_ptr<HeroSliderController> controller;
  std::unique_ptr<HeroPagerStandIn> pager;
};

TEST_F(HeroSlider, AdvancesEveryEightSecondsOnlyWhileEveryConditionHolds) {
  struct Blocker {
    std::string name;
    std::function<void(HeroSliderController&)> apply, undo;
  };
  const std::vector<Blocker> blockers = {
      {"hover", [](auto& c) { c.setHovered(true); }, [](auto& c) { c.setHovered(false); }},
      {"focus within", [](auto& c) { c.setFocusWithin(true); },
       [](auto& c) { c.setFocusWithin(false); }},
      {"pointer down", [](auto& c) { c.pointer(3, true); }, [](auto& c) { c.pointer(3, false); }},
      {"pushed route", [](auto& c) { c.setRouteCurrent(false); },
       [](auto& c) { c.setRouteCurrent(true); }},
      {"other tab", [](auto& c) { c.setTabActive(false); }, [](auto& c) { c.setTabActive(true); }},
      {"inactive window", [](auto& c) { c.setWindowActive(false); },
       [](auto& c) { c.setWindowActive(true); }},
      {"feed scroll",
       [](auto& c) {
         c.setFeedAttached(true);
         c.setFeedScrolling(true);
       },
       [](auto& c) { c.setFeedScrolling(false); }},
      {"feed scrolled away",
       [](auto& c) {
         c.setFeedAttached(true);
         c.setFeedOffset(0.78 * 528);
       },
       [](auto& c) { c.setFeedOffset(0.78 * 528 - 1); }},
      {"side rail expanded", [](auto& c) { c.setSideNavExpanded(true); },
       [](auto& c) { c.setSideNavExpanded(false); }},
      {"pager dragged", [](auto& c) { c.setPagerScrolling(true); },
       [](auto& c) { c.setPagerScrolling(false); }},
  };
  for (const Blocker& b : blockers) {
    SCOPED_TRACE(b.name);
    open(3);
    clock.advance(5s);
    b.apply(*controller);
    EXPECT_FALSE(controller->armed());
    clock.advance(20s);
    EXPECT_TRUE(pager->moves.empty()) << "blocked for 20 s";
    b.undo(*controller);
    clock.advance(7900ms);
    EXPECT_TRUE(pager->moves.empty()) << "the count starts again";
    clock.advance(100ms);
    ASSERT_EQ(pager->moves.size(), 1u);
    EXPECT_EQ(pager->moves[0].page, 1);
    EXPECT_EQ(pager->moves[0].durationMs, 440);
    EXPECT_EQ(pager->moves[0].curve, HeroCurve::easeInOutCubic);
    EXPECT_NE(pager->moves[0].token, 0) << "an automatic move is marked";
  }
}

TEST_F(HeroSlider, OneTitleNeverAdvancesAndHasNoLoopPage) {
  open(1);
  EXPECT_FALSE(controller->hasLoopPage());
  EXPECT_EQ(controller->pageCount(), 1);
  clock.advance(60s);
  EXPECT_TRUE(pager->moves.empty());
}

TEST_F(HeroSlider, WideLastTitleMovesForwardToTheLoopPageThenStandsOnPageZero) {
  open(3);
  EXPECT_EQ(controller->pageCount(), 4);
  showIndex(2);
  clock.advance(8s);
  ASSERT_EQ(pager->moves.size(), 2u);
  EXPECT_EQ(pager->moves.back().page, 3) << "forward to the loop page";
  controller->setPagerPage(2.6);
  EXPECT_EQ(controller->currentIndex(), 0) << "the indicators already show the first title";
  pager->finish();
  EXPECT_EQ(pager->jumps, (std::vector<int>{0})) << "settled on page 0 once the pager stopped";
  EXPECT_EQ(controller->displayPage(), 0);
  EXPECT_EQ(controller->currentIndex(), 0);
  EXPECT_TRUE(controller->armed());
  // The user's move from the last title also goes forward.
  showIndex(2);
  controller->goToPage(0);
  EXPECT_EQ(pager->moves.back().page, 3);
  EXPECT_EQ(pager->moves.back().durationMs, 260);
  EXPECT_EQ(pager->moves.back().curve, HeroCurve::standard);
  EXPECT_EQ(pager->moves.back().token, 0);
}

TEST_F(HeroSlider, LoopPageWaitsForThePointerToLift) {
  open(2);
  showIndex(1);
  controller->goToPage(0);
  controller->pointer(1, true);
  pager->finish();
  EXPECT_TRUE(pager->jumps.empty()) << "a pointer still holds the pager";
  controller->pointer(1, false);
  EXPECT_EQ(pager->jumps, (std::vector<int>{0}));
}

TEST_F(HeroSlider, CompactDesktopJumpsFromTheLastOfThreeAndSlidesBackFromTheSecondOfTwo) {
  open(3, 500);
  EXPECT_FALSE(controller->hasLoopPage());
  controller->goToPage(2);
  EXPECT_TRUE(pager->moves.empty()) << "two pages at once is a jump";
  EXPECT_EQ(pager->jumps, (std::vector<int>{2}));
  clock.advance(8s);
  EXPECT_EQ(pager->jumps, (std::vector<int>{2, 0})) << "the last jumps straight to the first";
  EXPECT_TRUE(pager->moves.empty());

  open(2, 500);
  showIndex(1);
  clock.advance(8s);
  ASSERT_EQ(pager->moves.size(), 2u);
  EXPECT_EQ(pager->moves.back().page, 0);
  EXPECT_EQ(pager->moves.back().durationMs, 300);
  EXPECT_EQ(pager->moves.back().token, 0) << "no automatic mark off the wide layout";
}

TEST_F(HeroSlider, ReducedMotionStopsAutoAdvanceAndTheLoopPageAndJumpsEveryMove) {
  open(3);
  controller->setReducedMotion(true);
  EXPECT_FALSE(controller->hasLoopPage());
  clock.advance(60s);
  EXPECT_TRUE(pager->moves.empty());
  controller->goToPage(1);
  EXPECT_EQ(pager->jumps, (std::vector<int>{1}));
  EXPECT_TRUE(pager->moves.empty());
  EXPECT_EQ(controller->currentIndex(), 1);
}

TEST_F(HeroSlider, MobileMovesTakeLongerWithDistanceAndMobileMotionNeedsThePlatform) {
  open(8, 390, {.mobilePlatform = true, .mobileMotion = true});
  EXPECT_TRUE(controller->hasLoopPage()) << "the phone's loop page in the compact layout";
  for (const auto& [page, ms] : std::vector<std::pair<int, int>>{{1, 350}, {3, 420}, {7, 525}}) {
    controller->goToPage(page);
    EXPECT_EQ(pager->moves.back().durationMs, ms) << page;
    EXPECT_EQ(pager->moves.back().curve, HeroCurve::easeInOutCubic);
  }
  open(3, 390, {.mobilePlatform = false, .mobileMotion = true});
  EXPECT_FALSE(controller->mobileMotion());
  EXPECT_FALSE(controller->hasLoopPage());
}

TEST_F(HeroSlider, ProfileSwitchShorterListAndResizeSettle) {
  open(5);
  showIndex(4);
  controller->setCount(3);
  EXPECT_EQ(controller->currentIndex(), 2) << "the current title becomes the last one";
  EXPECT_EQ(pager->jumps.back(), 2);

  controller->restart();
  EXPECT_EQ(controller->currentIndex(), 0);
  EXPECT_EQ(controller->displayPage(), 0);

  // Wide to compact during an automatic move: the nearest whole page.
  showIndex(1);
  clock.advance(8s);
  ASSERT_EQ(pager->moves.back().page, 2);
  controller->setPagerPage(1.7);
  controller->setViewport(500, 800, 1);
  EXPECT_FALSE(controller->hasLoopPage());
  EXPECT_EQ(pager->jumps.back(), 2);
  EXPECT_EQ(controller->currentIndex(), 2);
  EXPECT_EQ(controller->autoToken(), 0);
}

TEST_F(HeroSlider, AnAutomaticMoveFreezesWhileHiddenAndSettlesAfter) {
  open(3);
  clock.advance(8s);
  ASSERT_EQ(pager->moves.size(), 1u);
  controller->setPagerPage(0.3);
  controller->setTabActive(false);
  EXPECT_EQ(pager->holds, 1);
  EXPECT_TRUE(controller->autoHeld());
  controller->setTabActive(true);
  EXPECT_FALSE(controller->autoHeld());
  ASSERT_EQ(pager->moves.size(), 2u);
  EXPECT_EQ(pager->moves.back().page, 0) << "the nearest page";
}

TEST_F(HeroSlider, FocusArrivingDuringAnAutomaticWideMoveEndsItOnTheCurrentTitle) {
  open(3);
  clock.advance(8s);
  controller->setPagerPage(0.2);
  controller->setFocusWithin(true);
  EXPECT_EQ(pager->jumps, (std::vector<int>{0}));
  EXPECT_EQ(controller->autoToken(), 0);
}

TEST_F(HeroSlider, OnTvItAdvancesOnlyWhileItHoldsTheFocus) {
  open(3, 1280, {.tv = true});
  EXPECT_TRUE(controller->wide());
  clock.advance(20s);
  EXPECT_TRUE(pager->moves.empty());
  controller->setSliderFocused(true);
  clock.advance(8s);
  EXPECT_EQ(pager->moves.size(), 1u);
}

TEST_F(HeroSlider, CompactDesktopDoesNotObserveTheFeed) {
  open(3, 500);
  controller->setFeedAttached(true);
  controller->setFeedOffset(5000);
  controller->setFeedScrolling(true);
  EXPECT_TRUE(controller->heroInView());
  EXPECT_TRUE(controller->armed());
}

TEST(HeroSizes, Formulas) {
  EXPECT_DOUBLE_EQ(responsive::wideFeaturedHeight(1000, 700, 1, false), 462);
  EXPECT_DOUBLE_EQ(responsive::wideFeaturedHeight(500, 400, 1, false), 344);
  EXPECT_DOUBLE_EQ(responsive::wideFeaturedHeight(1920, 1080, 1, true), 0.78 * 1080);
  EXPECT_NEAR(responsive::compactFeaturedHeight(390, 844), 599.24, 1e-9);
  EXPECT_DOUBLE_EQ(responsive::compactFeaturedHeight(100, 300), 330);
  EXPECT_DOUBLE_EQ(responsive::featuredTextExtraHeight(1), 0);
  EXPECT_NEAR(responsive::featuredTextExtraHeight(1.5), 2.2 * 17 + 4 * 6.5, 1e-9);
  EXPECT_DOUBLE_EQ(responsive::featuredTextExtraHeight(0.8), 0);
  EXPECT_NEAR(responsive::wideFeaturedHeight(1000, 700, 1.5, false), 462 + 2.2 * 18 + 5 * 8, 1e-9);
  EXPECT_DOUBLE_EQ(responsive::wideFeaturedActionHeight(1, false), 50);
  EXPECT_DOUBLE_EQ(responsive::wideFeaturedActionHeight(2, true), 42 + 1.3 * 15);
  EXPECT_DOUBLE_EQ(responsive::wideFeaturedGutter({.width = 1280}), 16 + 32 + 88);
  EXPECT_DOUBLE_EQ(responsive::wideFeaturedGutter({.width = 1280, .isTv = true}), 104);
  EXPECT_TRUE(responsive::usesWideFeaturedHero(600, false));
  EXPECT_FALSE(responsive::usesWideFeaturedHero(599, false));
  EXPECT_TRUE(responsive::usesWideFeaturedHero(400, true));
}

}  // namespace
}  // namespace ombrix
