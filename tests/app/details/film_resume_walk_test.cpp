// A film resumed across an evening, in the real application over the
// stand-in backend and a stand-in panel whose films last ten minutes: a film
// opened from Home's recently added row, played and moved on to about 40 %
// with the arrow keys, then left; its page offers to resume there and Home's
// continue watching holds it, also after a restart; resuming plays from
// there; moved past 90 % with a click on the seek bar and left, it counts as
// watched and leaves continue watching. The backend holds what the player
// saved at each step.
#include <gtest/gtest.h>

#include "core/details/detail_page_rules.h"
#include "support/resume_walk.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
using test::seconds;

class FilmResumeWalk : public test::ResumeWalk {};

TEST_F(FilmResumeWalk, LeftAtFortyPercentItResumesAfterARestartAndPastNinetyItIsWatched) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb(
          "FilmResumeWalk.LeftAtFortyPercentItResumesAfterARestartAndPastNinetyItIsWatched",
          "1280x800x24"))
    return;
  // Home's recently added films: the first card, clicked, opens its page.
  const QString page = signUpAndOpenFromHome("film.evening@example.com", "recentMovies");
  ASSERT_FALSE(page.isEmpty());
  const std::string channelId = page.mid(9).toStdString();
  ASSERT_TRUE(playReads("Play"));
  ASSERT_TRUE(tabTo("detailPlayButton"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  PlayerScreenState* screen = playing(test::kRealFilmSeconds);
  ASSERT_TRUE(screen);
  EXPECT_GT(panel.requestCount("movie"), 0u);

  // About 40 % on, by the arrow keys (10 s a step).
  for (int i = 0; i < 24; ++i) tap(Qt::Key_Right);
  ASSERT_TRUE(playsFrom(screen, 235));
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(at(page, 10s));

  // The backend holds the position; the page offers to resume there.
  nlohmann::json saved;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        saved = historyRecord(channelId);
        return saved.is_object() && saved.value("progress_seconds", 0) >= 235;
      },
      10s))
      << saved.dump();
  const int64_t resumeAt = saved["progress_seconds"].get<int64_t>();
  EXPECT_LT(resumeAt, 280);
  EXPECT_NEAR(saved["duration_seconds"].get<double>(), test::kRealFilmSeconds, 2);
  const QString resumeLabel = QString::fromStdString(formatResumeTime(resumeAt));
  ASSERT_TRUE(playReads(resumeLabel));
  // Home's continue watching holds it, at 40 %.
  goHome();
  if (HasFatalFailure()) return;
  std::optional<test::ContinueWatchingCard> card = onlyContinueWatchingCard();
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->title.isEmpty());
  EXPECT_NEAR(card->progress, double(resumeAt) / test::kRealFilmSeconds, 0.02);

  // A restart: both are still there.
  quit();
  openPreferences();
  launch();
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return homeTab() != nullptr; }, 20s)) << homeShown();
  card = onlyContinueWatchingCard();
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->progress, double(resumeAt) / test::kRealFilmSeconds, 0.02);
  content()->router()->push(page);
  ASSERT_TRUE(at(page));
  ASSERT_TRUE(playReads(resumeLabel));

  // Resuming plays from there.
  ASSERT_TRUE(tabTo("detailPlayButton"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  screen = playing(test::kRealFilmSeconds);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(playsFrom(screen, resumeAt - 2));

  // Past 90 %, by a click on the seek bar (a click brings up the controls).
  clickSeekBar(0.93);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        return seconds(screen->progress().effectivePosition()) >= test::kRealFilmSeconds * 0.9;
      },
      10s))
      << seconds(screen->progress().effectivePosition());
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(at(page, 10s));

  // Watched: the backend marks it so and continue watching lets it go.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        saved = historyRecord(channelId);
        return saved.is_object() && saved.value("manually_watched", false);
      },
      10s))
      << saved.dump();
  EXPECT_GE(saved["progress_seconds"].get<int64_t>(), test::kRealFilmSeconds * 9 / 10);
  goHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(processEventsUntil([&] { return continueWatchingCards().empty(); }, 20s))
      << "continue watching still holds the film";
}

}  // namespace
}  // namespace ombrix
