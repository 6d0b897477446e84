// The application's opening of live channels from the live tab's feeds and
// its home: an add-on channel with several streams asks which one plays,
// the choice plays, a dismissal plays nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/kit/live_addon_stream_picker.h"
#include "app/kit/live_quality_picker.h"
#include "app/live/live_home_model.h"
#include "app/live/live_tab_feed_model.h"
#include "app/live/live_tab_hosts.h"
#include "core/player/playback_request.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router.h"
#include "support/live_addon_world.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::processEventsUntil;

// Two bare routes under fixed names: played() tells from the route's name alone whether playback
// has begun.
RouterConfig livePages() {
  RouterConfig c;
  c.routes = {{.path = "/home", .name = "home", .page = "Home.qml"},
              {.path = "/player", .name = "player", .page = "Player.qml"}};
  c.initialLocation = "/home";
  c.errorPage = "Error.qml";
  return c;
}

class LiveOpeningHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    tv = test::liveAddon("i1", "org.tv");
    world.addons = {tv};
    // The order of the answers is the order of the picker's rows, so row 1 is the SD stream.
    // "i1/tv/solo" below has one stream, the case that plays without a question.
    world.answers["i1/tv/news"] = {test::liveStream(tv, "http://a.test/news-hd.m3u8", "HD"),
                                   test::liveStream(tv, "http://a.test/news-sd.m3u8", "SD")};
    world.answers["i1/tv/solo"] = {test::liveStream(tv, "http://a.test/solo.m3u8", "HD")};
    container = world.container();
    // The services get the addresses of the two pickers, which the tests then watch and answer in
    // the user's place.
    services = appLiveTabServices(*container, router, &quality, &streams);
  }
  void TearDown() override {
    // A picker a test left open is closed, and the events this leaves are run, before the
    // container goes.
    streams.dismiss();
    QCoreApplication::processEvents();
    test::await(container->dispose());
  }
  // Empty until the router stands on the player; from then on the request is read back from the
  // route's extra, so a test checks what the player page would get.
  std::optional<PlaybackRequest> played() {
    if (router.state().name != "player") return std::nullopt;
    return PlaybackRequest::fromExtra(router.state().extra);
  }

  test::LiveAddonWorld world;
  StremioAddonEntry tv;
  std::unique_ptr<state::ProviderContainer> container;
  // Declared before the services, as are the pickers: members are destroyed in reverse order, so
  // the services go first.
  Router router{livePages()};
  LiveQualityPicker quality;
  LiveAddonStreamPicker streams;
  LiveTabModel::Services services;
  QObject view;
};

TEST_F(LiveOpeningHosts, AFeedsAddonChannelOfTwoStreamsAsksWhichOnePlays) {
  const Channel news = test::addonChannel("news", "org.tv");
  services.feedServices().openChannel(&view, news, {news}, "News", std::nullopt);
  // The streams arrive asynchronously. The wait is for the list view, not just for a shown picker,
  // because the row count below needs the answers.
  ASSERT_TRUE(processEventsUntil([&] {
    return streams.shown() && streams.picker()->view() == StremioStreamPickerModel::View::List;
  }));
  EXPECT_EQ(streams.picker()->title(), QString::fromStdString(tv.name));
  EXPECT_EQ(streams.picker()->rowCount(), 2);
  streams.picker()->choose(1);
  ASSERT_TRUE(processEventsUntil([&] { return played().has_value(); }));
  // Rows count from zero: choose(1) takes the second answer, news-sd.
  EXPECT_EQ(played()->streamUrl(), "http://a.test/news-sd.m3u8");
  EXPECT_FALSE(streams.shown());
}

TEST_F(LiveOpeningHosts, TheHomesAddonChannelAsksTooAndADismissalPlaysNothing) {
  const Channel news = test::addonChannel("news", "org.tv");
  QObject homeView;
  LiveHomeServices home = services.homeServices(&homeView);
  home.openChannel(LiveHomeOpening{.channel = news, .channels = {news}, .title = "News"});
  ASSERT_TRUE(processEventsUntil([&] { return streams.shown(); }));
  streams.dismiss();
  // That nothing plays can only be shown by waiting: the player's route gets 300 ms to appear and
  // must not.
  EXPECT_FALSE(
      processEventsUntil([&] { return played().has_value(); }, std::chrono::milliseconds(300)));
  // One stream plays without asking.
  const Channel solo = test::addonChannel("solo", "org.tv");
  home.openChannel(LiveHomeOpening{.channel = solo, .channels = {solo}, .title = "Solo"});
  ASSERT_TRUE(processEventsUntil([&] { return played().has_value(); }));
  EXPECT_EQ(played()->streamUrl(), "http://a.test/solo.m3u8");
}

}  // namespace
}  // namespace ombrix
