/*
 * Plays the view's part by hand to drive a startup gate through its life: preparation, content,
 * first frame, fade. Events are pumped until the preparation coroutine has ended, then the tests
 * report frames and the end of the fade in the order a scene would. The startup sequence is run on
 * its own with steps that suspend or throw, to see which errors stop it and when. The splash
 * colour tests go through the process-wide TokenStorage, so they reset it around each use.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "app/startup_gate.h"
#include "app/startup_sequence.h"
#include "core/preferences/token_storage.h"
#include "models/profile_id.h"
#include "runtime/platform/async_gate.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// The co_return makes this lambda a coroutine; it hands back a task that has already ended, so the
// gate meets no delay of the preparation's own.
StartupGate::Initialize succeeding() {
  return []() -> QCoro::Task<void> { co_return; };
}

TEST(StartupGate, ContentAppearsThenSplashLeavesAfterTheFirstFrame) {
  int deferred = 0;
  StartupGate gate(
      succeeding(), [&] { ++deferred; }, QColor(Qt::black), std::nullopt);
  gate.setContentBuilder([](StartupGate&) { return new QObject; });
  gate.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return gate.contentReady(); }));
  EXPECT_NE(gate.content(), nullptr);
  EXPECT_TRUE(gate.showSplash());
  EXPECT_FALSE(gate.exiting());
  gate.contentFrameShown();
  // Content being ready is not enough to start the deferred work: it runs with the first frame
  // report, the same call that begins the exit.
  EXPECT_EQ(deferred, 1);
  EXPECT_TRUE(gate.exiting());
  EXPECT_TRUE(gate.showSplash());  // fading
  gate.fadeFinished();
  EXPECT_FALSE(gate.showSplash());
  // A second frame report must not start the deferred work again.
  gate.contentFrameShown();
  EXPECT_EQ(deferred, 1);
}

TEST(StartupGate, FailedPreparationShowsTheErrorAndStartsNothing) {
  int deferred = 0;
  StartupGate gate(
      []() -> QCoro::Task<void> {
        throw std::runtime_error("cache broken");
        // Never reached, but it keeps the lambda a coroutine: the exception is then stored in the
        // task and comes out at the co_await, not at the call.
        co_return;
      },
      [&] { ++deferred; }, QColor(Qt::black), std::nullopt);
  gate.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return gate.failed(); }));
  EXPECT_FALSE(gate.showSplash());
  EXPECT_FALSE(gate.contentReady());
  gate.contentFrameShown();
  EXPECT_EQ(deferred, 0);
}

TEST(StartupGate, GateDisposedDuringPreparationDoesNothing) {
  auto release = std::make_shared<AsyncGate>();
  bool built = false;
  {
    StartupGate gate(
        [release]() -> QCoro::Task<void> {
          // The lambda's captures die with the lambda, while this local lives in the coroutine
          // frame, so the wait does not depend on the closure.
          std::shared_ptr<AsyncGate> r = release;
          auto waiting = waitFor(r);
          co_await waiting;
        },
        nullptr, QColor(Qt::black), std::nullopt);
    gate.setContentBuilder([&](StartupGate&) {
      built = true;
      return new QObject;
    });
    gate.start();
  }
  // The StartupGate is already destroyed here; whatever still waits on the release must not reach
  // the builder.
  release->open();
  EXPECT_FALSE(built);
}

TEST(StartupGate, HoldKeepsTheSplashUntilReleased) {
  StartupGate gate(succeeding(), nullptr, QColor(Qt::black), std::nullopt);
  gate.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return gate.contentReady(); }));
  QObject home;
  QObject early;
  gate.holdContent(&early);
  gate.releaseContent(&early);  // mounted and removed before the first frame
  gate.holdContent(&home);
  gate.contentFrameShown();
  EXPECT_FALSE(gate.exiting());
  int attempts = 0;
  QObject::connect(&gate, &StartupGate::exitAttemptRequested, [&] { ++attempts; });
  // Giving back the last hold does not start the exit by itself. It emits one request, and the
  // exit begins when the frame after the release is reported.
  gate.releaseContent(&home);
  EXPECT_EQ(attempts, 1);
  gate.frameAfterRelease();
  EXPECT_TRUE(gate.exiting());
  QObject late;
  gate.holdContent(&late);  // the splash is leaving: ignored
  EXPECT_EQ(gate.holdCount(), 0u);
}

TEST(StartupGate, ReducedMotionRemovesTheSplashWithoutFade) {
  StartupGate gate(succeeding(), nullptr, QColor(Qt::black), std::nullopt);
  gate.setReducedMotion(true);
  gate.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return gate.contentReady(); }));
  // With reduced motion the first frame drops the splash directly, so no fadeFinished call is
  // needed.
  gate.contentFrameShown();
  EXPECT_FALSE(gate.showSplash());

  StartupGate fading(succeeding(), nullptr, QColor(Qt::black), std::nullopt);
  fading.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return fading.contentReady(); }));
  fading.contentFrameShown();
  EXPECT_TRUE(fading.showSplash());
  fading.setReducedMotion(true);  // turned on during the fade
  EXPECT_FALSE(fading.showSplash());
}

TEST(InitializeApp, RunsPreparationsTogetherAndRaisesAfterAllFinished) {
  std::vector<std::string> order;
  auto release = std::make_shared<AsyncGate>();
  StartupPreparations p;
  p.enterEdgeToEdge = [&]() -> QCoro::Task<void> {
    order.push_back("edge");
    co_return;
  };
  p.probeTv = [&]() -> QCoro::Task<void> {
    order.push_back("tv");
    throw std::runtime_error("probe failed");
    co_return;
  };
  p.loadStartupCache = [&, release]() -> QCoro::Task<void> {
    order.push_back("cache:start");
    std::shared_ptr<AsyncGate> r = release;
    auto waiting = waitFor(r);
    co_await waiting;
    order.push_back("cache:end");
  };
  p.initNotifications = []() -> QCoro::Task<void> {
    throw std::runtime_error("no notifications");
    co_return;
  };
  p.addMemoryPressureObserver = [&] { order.push_back("observer"); };
  auto running = initializeApp(p);
  // No event loop has run yet: QCoro tasks start eagerly, so each step has gone as far as its
  // first suspension, and the cache step waits although the probe has already thrown.
  EXPECT_EQ(order, (std::vector<std::string>{"edge", "tv", "cache:start"}));
  release->open();
  // The error that comes out is the probe's: the run below shows that failing notifications alone
  // do not fail the sequence.
  EXPECT_THROW(test::await(std::move(running)), std::runtime_error);
  EXPECT_EQ(order.back(), "cache:end");  // the observer is never added

  StartupPreparations ok;
  bool observed = false;
  ok.initNotifications = p.initNotifications;  // printed only
  ok.addMemoryPressureObserver = [&] { observed = true; };
  test::await(initializeApp(ok));
  EXPECT_TRUE(observed);
}

class SplashColour : public ::testing::Test {
 protected:
  // Can be called several times in one test: each call drops the earlier storage and starts again
  // from `values`.
  void configure(std::map<std::string, std::string> values) {
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(std::move(values)),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }
  // One fixed date for each lookup, so two colours compared in a test cannot differ because of the
  // day.
  const DateTime date = DateTime::local(2026, 6, 10);
};

TEST_F(SplashColour, DefaultWithoutAValidProfile) {
  configure({});
  EXPECT_EQ(test::await(loadStartupSplashBackground(true, date)).rgba(), kDefaultSplashBackground);
  configure({{"default_profile_id", "not-a-uuid"}});
  EXPECT_EQ(test::await(loadStartupSplashBackground(true, date)).rgba(), kDefaultSplashBackground);
}

TEST_F(SplashColour, ThemeModeChoosesThePalette) {
  const std::string id = "123e4567-e89b-12d3-a456-426614174000";
  configure({{"default_profile_id", id}, {"profile_pref." + id + ".theme_mode", "light"}});
  const QColor light = test::await(loadStartupSplashBackground(true, date));
  configure({{"default_profile_id", id}, {"profile_pref." + id + ".theme_mode", "system"}});
  // In system mode the first argument decides: false gives the light palette, true the dark one.
  EXPECT_EQ(test::await(loadStartupSplashBackground(false, date)), light);
  const QColor dark = test::await(loadStartupSplashBackground(true, date));
  EXPECT_NE(dark, light);
  // An unknown mode falls back to dark, even with false as the first argument.
  configure({{"default_profile_id", id}, {"profile_pref." + id + ".theme_mode", "weird"}});
  EXPECT_EQ(test::await(loadStartupSplashBackground(false, date)), dark);
}

TEST(ProfileIds, OnlyUuidsAreValid) {
  EXPECT_TRUE(isValidProfileId("123e4567-e89b-12d3-a456-426614174000"));
  EXPECT_FALSE(isValidProfileId("123e4567e89b12d3a456426614174000"));
  // The last group has 11 digits instead of 12.
  EXPECT_FALSE(isValidProfileId("123e4567-e89b-12d3-a456-42661417400"));
  EXPECT_FALSE(isValidProfileId(""));
}

}  // namespace
}  // namespace ombrix
