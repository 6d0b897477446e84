/*
 * Drives the guide progress toast's model with hand-made load states and a fake clock, without any
 * view. Each step passes two things to updateProgress(): the progress entry of each source and the
 * state of the whole run, which together decide the text, the fraction and whether the card shows.
 * The model keeps its state between calls, so the updates in a test form a sequence and their
 * order matters. Time moves only through clock.advance(), which drives both the creeping estimate
 * and the hiding of a finished card.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/sync/epg_progress_toast.h"
#include "runtime/l10n/app_localizations.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// The defaults describe a foreground load with nothing received, an unknown total and nothing
// imported, so a test states just what it is about.
EpgLoadProgress entry(const std::string& id, EpgLoadPhase phase, int64_t received = 0,
                      std::optional<int64_t> total = std::nullopt, int64_t imported = 0,
                      bool background = false) {
  return EpgLoadProgress{id, phase, received, total, imported, background};
}

// The run's phase is given apart from the phases of its sources, because one source can fail while
// the run is still loading.
EpgRefreshState run(EpgRefreshPhase phase, std::vector<std::string> ids,
                    std::map<std::string, EpgRefreshPhase> phases) {
  EpgRefreshState s;
  s.phase = phase;
  s.runSourceIds = std::move(ids);
  s.sourcePhases = std::move(phases);
  return s;
}

class ProgressToast : public ::testing::Test {
 protected:
  FakeClock clock{DateTime::utc(2024, 1, 1, 12, 0)};
  // Built on the clock above, which must therefore be declared first.
  EpgProgressToastModel toast{clock};
  const AppLocalizations& texts = AppLocalizations::instance();
};

TEST_F(ProgressToast, FollowsOneSourceFromDownloadToDoneAndHidesAfterThreeSeconds) {
  const auto loading = run(EpgRefreshPhase::loading, {"s1"}, {{"s1", EpgRefreshPhase::loading}});
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::downloading, 50, 100)}}, loading);
  ASSERT_TRUE(toast.showing());
  EXPECT_EQ(toast.title(), texts.epgProgressTitle());
  EXPECT_EQ(toast.subtitle(), texts.epgProgressDownloading());
  EXPECT_NEAR(toast.fraction(), 0.335, 1e-9);

  // The estimate creeps once a second while the phase lasts, and never falls.
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::preparing)}}, loading);
  EXPECT_DOUBLE_EQ(toast.fraction(), 0.70);
  clock.advance(std::chrono::seconds(1));
  // One second adds 0.0024 to the 0.70 at which the phase starts, without any new progress from
  // the source.
  EXPECT_NEAR(toast.fraction(), 0.7024, 1e-9);
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::importing, 0, {}, 10'000)}}, loading);
  // With 10,000 entries imported the curve gives 0.80 + 0.17 × 0.632, about 0.907. The total is
  // unknown, so the value nears 0.97 without reaching it.
  EXPECT_NEAR(toast.fraction(), 0.80 + 0.17 * (1 - std::exp(-1.0)), 1e-9);
  EXPECT_EQ(toast.subtitle(), texts.epgProgressImporting());

  const auto done = run(EpgRefreshPhase::ready, {"s1"}, {{"s1", EpgRefreshPhase::ready}});
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::ready)}}, done);
  EXPECT_TRUE(toast.done());
  EXPECT_EQ(toast.subtitle(), texts.done());
  EXPECT_DOUBLE_EQ(toast.fraction(), 1.0);
  EXPECT_EQ(toast.percentText(), QStringLiteral("≈100%"));
  // One millisecond short of three seconds the card still shows; the next one hides it, which pins
  // the limit exactly.
  clock.advance(std::chrono::milliseconds(2999));
  EXPECT_TRUE(toast.showing());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(toast.showing());
}

TEST_F(ProgressToast, BackgroundRefreshesStaySilentAndHideAShownCard) {
  const auto loading = run(EpgRefreshPhase::loading, {"s1"}, {{"s1", EpgRefreshPhase::loading}});
  // The last argument marks the load as a background one; the same phase without it shows the card
  // below.
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::downloading, 0, {}, 0, true)}}, loading);
  EXPECT_FALSE(toast.showing());

  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::downloading)}}, loading);
  ASSERT_TRUE(toast.showing());
  // It turns out to have had a usable guide: gone at once, no summary.
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::importing, 0, {}, 5, true)}}, loading);
  EXPECT_FALSE(toast.showing());
}

TEST_F(ProgressToast, AFailedSourceOfTheRunEndsWithTheFailureText) {
  const auto twoLoading = run(EpgRefreshPhase::loading, {"s1", "s2"},
                              {{"s1", EpgRefreshPhase::loading}, {"s2", EpgRefreshPhase::loading}});
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::downloading)}}, twoLoading);
  const auto firstFailed = run(EpgRefreshPhase::loading, {"s1", "s2"},
                               {{"s1", EpgRefreshPhase::error}, {"s2", EpgRefreshPhase::loading}});
  // Between the two sources the card keeps reading as updating.
  toast.updateProgress({{"s1", entry("s1", EpgLoadPhase::error)}}, firstFailed);
  // s1 has failed and s2 has not reported yet, so the card shows a preparing phase in place of the
  // error while the run goes on.
  EXPECT_EQ(toast.shownProgress()->phase, EpgLoadPhase::preparing);
  const double before = toast.fraction();

  toast.updateProgress(
      {{"s1", entry("s1", EpgLoadPhase::error)}, {"s2", entry("s2", EpgLoadPhase::importing)}},
      firstFailed);
  // s2 starts importing with nothing imported yet, and the fraction still must not drop below what
  // was shown before.
  EXPECT_GE(toast.fraction(), before);
  // One failed source is enough to fail the whole run, although s2 ended ready.
  const auto ended = run(EpgRefreshPhase::error, {"s1", "s2"},
                         {{"s1", EpgRefreshPhase::error}, {"s2", EpgRefreshPhase::ready}});
  toast.updateProgress(
      {{"s1", entry("s1", EpgLoadPhase::error)}, {"s2", entry("s2", EpgLoadPhase::ready)}}, ended);
  EXPECT_TRUE(toast.failed());
  EXPECT_EQ(toast.subtitle(), texts.epgProgressFailed());
  // A failure does not fill the bar, unlike the successful end, which sets it to exactly 1.
  EXPECT_LT(toast.fraction(), 1.0);
}

}  // namespace
}  // namespace ombrix
