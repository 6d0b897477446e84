// A series watched in part, in the real application over the stand-in
// backend and a stand-in panel whose episodes last three minutes: the
// series opened from Home's recently added row, its first episode played
// from the page, "Next episode" in the player (by the keyboard, then the
// mouse) moving on in place, the episode then moved past its first 30 s and
// left; the page then offers to resume that episode where it was left, and
// Home's continue-watching card names the episode with its progress. The
// backend holds the episode and its position.
#include <gtest/gtest.h>

#include "core/details/detail_page_rules.h"
#include "support/resume_walk.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
using test::seconds;

class SeriesResumeWalk : public test::ResumeWalk {
 protected:
  // The episode the shown player plays ("S1E2" as season and number).
  std::pair<int64_t, int64_t> playingEpisode(PlayerScreenState* screen) const {
    const PlayerContent& content = screen->content();
    return {content.episodeSeason.value_or(0), content.episodeNumber.value_or(0)};
  }
};

TEST_F(SeriesResumeWalk, NextMovesOnAndTheEpisodeLeftPartWayIsOfferedAgain) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("SeriesResumeWalk.NextMovesOnAndTheEpisodeLeftPartWayIsOfferedAgain",
                           "1280x800x24"))
    return;
  // The series' page, from Home; its play control starts the first episode.
  const QString page = signUpAndOpenFromHome("series.evening@example.com", "recentSeries");
  ASSERT_FALSE(page.isEmpty());
  const std::string seriesId = page.mid(9).toStdString();
  ASSERT_TRUE(playReads(QString::fromStdString(detailEpisodeLabel(1, 1, std::nullopt))));
  ASSERT_TRUE(tabTo("detailPlayButton"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  PlayerScreenState* screen = playing(test::kRealEpisodeSeconds);
  ASSERT_TRUE(screen);
  EXPECT_EQ(playingEpisode(screen), std::make_pair(int64_t{1}, int64_t{1}));
  const size_t episodeRequests = panel.requestCount("series");
  EXPECT_GT(episodeRequests, 0u);

  // "Next episode", by the keyboard: the controls up, Tab to the pill,
  // Enter. The second episode plays in place.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        if (!visible("playerNextEpisodePill")) click(visible("playerRootFocus"));
        return visible("playerNextEpisodePill") != nullptr;
      },
      10s));
  ASSERT_TRUE(tabTo("playerNextEpisodePill"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil(
      [&] {
        return playingEpisode(screen) == std::make_pair(int64_t{1}, int64_t{2}) &&
               screen->isPlaying();
      },
      20s));
  EXPECT_GT(panel.requestCount("series"), episodeRequests) << "the next episode's file";

  // Part way through it (80 s, past its first 30 s) by the arrow keys, then
  // left.
  for (int i = 0; i < 8; ++i) tap(Qt::Key_Right);
  ASSERT_TRUE(playsFrom(screen, 75));
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(at(page, 10s));

  // The backend holds the second episode and its position; the page offers
  // to resume it there.
  nlohmann::json saved;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        saved = historyRecord(seriesId);
        return saved.is_object() && saved.value("last_episode", 0) == 2 &&
               saved.value("progress_seconds", 0) >= 75;
      },
      10s))
      << saved.dump();
  EXPECT_EQ(saved.value("last_season", 0), 1);
  const int64_t resumeAt = saved["progress_seconds"].get<int64_t>();
  ASSERT_TRUE(playReads(QString::fromStdString(detailEpisodeLabel(1, 2, resumeAt))));

  // Home's continue-watching card names the episode and its progress.
  goHome();
  if (HasFatalFailure()) return;
  std::optional<test::ContinueWatchingCard> card = onlyContinueWatchingCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->episodeTag, "S01E02");
  EXPECT_NEAR(card->progress, double(resumeAt) / test::kRealEpisodeSeconds, 0.03);

  // The mouse: resumed from its page, the episode plays on from there, and
  // a click on "Next episode" moves on to the third.
  content()->router()->push(page);
  ASSERT_TRUE(at(page));
  ASSERT_TRUE(processEventsUntil([&] { return visible("detailPlayButton") != nullptr; }));
  click(visible("detailPlayButton"));
  ASSERT_TRUE(at("/player"));
  screen = playing(test::kRealEpisodeSeconds);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(playsFrom(screen, resumeAt - 2));
  ASSERT_TRUE(processEventsUntil(
      [&] {
        if (!visible("playerNextEpisodePill")) click(visible("playerRootFocus"));
        return visible("playerNextEpisodePill") != nullptr;
      },
      10s));
  click(visible("playerNextEpisodePill"));
  ASSERT_TRUE(processEventsUntil(
      [&] { return playingEpisode(screen) == std::make_pair(int64_t{1}, int64_t{3}); }, 20s));
  closePlayer();
}

}  // namespace
}  // namespace ombrix
