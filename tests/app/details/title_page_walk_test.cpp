// The title page in the real application over the stand-in backend and the
// stand-in panel: a film of the synced panel opened from its link, Tab to
// its play control and Enter opens the player with the film's request; then
// the same under the TV flag, where the play control holds the focus, Select
// plays and back on a first route goes home.
#include <gtest/gtest.h>

#include "core/api/backend_client.h"
#include "core/player/playback_request.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "runtime/http/http_request.h"
#include "runtime/router/router.h"
#include "support/app_walk.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class TitlePageWalk : public test::AppWalk {
 protected:
  // The first film of the synced panel, once the first import wrote it.
  std::optional<LocalChannel> firstFilm() {
    return firstLocal([](const LocalChannel& row) { return row.type == "movie"; });
  }
  void recordProgress(const std::string& channelId, int64_t seconds, int64_t duration) {
    const auto profiles = backend->db().query("SELECT id FROM profiles", {});
    ASSERT_EQ(profiles.size(), 1u);
    await(content()
              ->container()
              .read(backendClientProvider)
              ->send(http::HttpRequest::post(
                  "/profiles/" + profiles[0][0].text + "/history/" + channelId,
                  nlohmann::json{{"progress_seconds", seconds}, {"duration_seconds", duration}})));
  }
  std::optional<PlaybackRequest> playerRequest() {
    const RouterState& state = content()->appRouter().router().state();
    return PlaybackRequest::fromExtra(state.extra);
  }
  bool playReads(const QString& label) {
    const bool shown = processEventsUntil(
        [&] {
          // Enabled as well: the page's push transition has ended and the
          // control takes the focus.
          QQuickItem* play = visible("detailPlayButton");
          return play && play->isEnabled() && play->property("text").toString() == label;
        },
        20s);
    if (!shown) ADD_FAILURE() << "the play control never read " << label.toStdString();
    return shown;
  }
};

TEST_F(TitlePageWalk, AFilmOpensTheTabbedPlayControlResumesAndTheTvPageGoesHome) {
  launch();
  signUpAndOnboard("title.viewer@example.com", panel);
  if (HasFatalFailure()) return;
  const std::optional<LocalChannel> film = firstFilm();
  ASSERT_TRUE(film) << "the panel's films were imported";
  recordProgress(film->id, 3725, 7200);
  ASSERT_FALSE(HasFatalFailure());

  content()->router()->push(QString::fromStdString("/channel/" + film->id));
  ASSERT_TRUE(at(QString::fromStdString("/channel/" + film->id)));
  ASSERT_TRUE(playReads("1h 02min"));
  ASSERT_TRUE(tabTo("detailPlayButton"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  std::optional<PlaybackRequest> request = playerRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->channelId(), film->id);
  EXPECT_FALSE(request->streamUrl().empty());
  EXPECT_NE(request->streamUrl().find("/movie/"), std::string::npos);
  EXPECT_EQ(request->integer("resumeSeconds"), 3725);

  // The TV form, after a restart with the TV flag: the link as the first
  // route; the play control holds the focus, Select plays.
  quit();
  test::TvModeOverride tv;
  openPreferences();
  launch({1920, 1080});
  ASSERT_TRUE(at("/home", 30s));
  const QString link = QString::fromStdString("/channel/" + film->id);
  content()->router()->go(link);
  ASSERT_TRUE(at(link));
  ASSERT_TRUE(focusOn("detailPlayButton", 20s));
  ASSERT_TRUE(playReads("1h 02min"));
  tap(Qt::Key_Select);
  ASSERT_TRUE(at("/player"));
  request = playerRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->integer("resumeSeconds"), 3725);

  // Back leaves the full-screen player (it is in front of the page and takes
  // the backs) for the deep-linked first page; back there goes home rather
  // than nowhere. The stand-in film does not play: once the player gives up
  // its controls stay up, and take a back of their own.
  closePlayer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(at(link, 10s));
  ASSERT_EQ(content()->router()->depth(), 1);
  ASSERT_TRUE(focusOn("detailPlayButton", 20s));
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/home"));
}

}  // namespace
}  // namespace ombrix
