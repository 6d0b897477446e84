// The reorder page, the followed list and shared-list preview, and the
// favourites page, driven headless over the stand-in backend.
#include <gtest/gtest.h>

#include "app/lists/favorites_page_model.h"
#include "app/lists/list_reorder_model.h"
#include "app/lists/shared_list_preview_model.h"
#include "app/lists/subscription_detail_model.h"
#include "app/routes/app_redirect.h"
#include "app/routes/routes.h"
#include "lists_screen_fixture.h"
#include "support/quick_scene.h"

#include <QQmlEngine>
#include "providers/custom_list_cells.h"
#include "providers/custom_list_order_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {
namespace {

using nlohmann::json;
using Button = list_reorder::Button;

// Runs the reorder, followed-list, preview and favourites view models against seeded data and
// checks what they expose and what they send. Where backend data is needed, a test seeds the
// database or scripts an answer, builds a model on services(), starts it, and pumps events with
// waitFor until the state it needs is reached. It then compares the model's view state with the
// requests the backend logged and the visits, messages and plays the fixture recorded.
class ListPages : public test::ListScreensTest {
 protected:
  // Writes straight to the database, so it adds no request to the backend's log. listOf(3) gives
  // the keys k0, k1 and k2, named "Entry 0" to "Entry 2", all live.
  std::string listOf(int count) {
    const std::string list = newList("Films");
    for (int i = 0; i < count; ++i) {
      addEntry(list, "k" + std::to_string(i),
               {{"channel_name", "Entry " + std::to_string(i)}, {"content_type", "live"}});
    }
    return list;
  }
  // Reduces the rows to their ids in display order, so two orders can be compared with one ==.
  std::vector<std::string> rowIds(const ListReorderModel& model) {
    std::vector<std::string> out;
    for (const QVariant& row : model.rows())
      out.push_back(row.toMap()["id"].toString().toStdString());
    return out;
  }
};

TEST_F(ListPages, MoveButtonsKeepTheFocusOnAnEnabledButton) {
  // `had` is the button focused before the move, `to` the index the row lands on, and `focus` the
  // button that should hold the focus afterwards.
  struct Case {
    Button had;
    int to;
    Button focus;
  };
  // Four rows: the last index is 3.
  for (const Case& c : std::vector<Case>{{Button::down, 3, Button::up},
                                         {Button::down, 1, Button::down},
                                         {Button::up, 0, Button::down},
                                         {Button::up, 2, Button::up},
                                         {Button::none, 3, Button::none}}) {
    // With 4 rows, a move down to index 3 leaves nothing below, so the focus must pass to up.
    // Landing on index 1 keeps down. Index 0 mirrors this for up, and a move made with no button
    // focused gives none, even at the end.
    EXPECT_EQ(focusAfterMove(c.had, c.to, 4), c.focus) << static_cast<int>(c.had) << " to " << c.to;
  }
}

// Goes through two saves on one page: the first is refused with a conflict and must bring back the
// service's order, the second is accepted and must close the page.
TEST_F(ListPages, AConflictShowsTheToastAndTheServicesOrderAgain) {
  const std::string list = listOf(3);
  start();
  ListReorderModel screen(services(), list, "Films");
  screen.start();
  waitFor([&] { return screen.phase() == list_reorder::Phase::ready; }, "read");
  const std::vector<std::string> original = rowIds(screen);
  // An unchanged order cannot be saved; the move below is what turns this on.
  EXPECT_FALSE(screen.canSave());
  screen.move(2, 0);
  EXPECT_TRUE(screen.canSave());

  // The refusal is scripted for one request only, so the second save further down gets the
  // backend's own answer.
  backend->script("PUT", "/profiles/" + ana + "/lists/" + list + "/items/reorder",
                  standin::Fault{.status = 409, .times = 1});
  // Drops the first load from the log. Without this the GET check below would be met by that load
  // and would not prove a read after the conflict.
  backend->clearCalls();
  screen.save();
  // Holds before any event has run, so save() itself must set the flag and not the reply.
  EXPECT_TRUE(screen.saving());
  screen.leave();  // back during the save does nothing
  waitFor([&] { return !screen.saving(); }, "save ended");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "This list changed. Reorder it again using the latest order.");
  // Ready alone would prove little, as the page was already ready before the save. canSave()
  // turning false as well shows that the moved order has been dropped.
  waitFor([&] { return screen.phase() == list_reorder::Phase::ready && !screen.canSave(); },
          "read again");
  EXPECT_EQ(rowIds(screen), original);
  EXPECT_FALSE(callsTo("GET", "/profiles/" + ana + "/lists/" + list + "/items").empty());

  int closes = 0;
  QObject::connect(&screen, &ListReorderModel::closeRequested, [&] { ++closes; });
  // The page now holds the order it read again, so a fresh move is needed before there is anything
  // to save.
  screen.move(0, 2);
  screen.save();
  screen.leave();
  // No events have run since save(), so a close at this point could come only from leave().
  EXPECT_EQ(closes, 0) << "back is refused while saving";
  waitFor([&] { return closes == 1; }, "saved and closed");
  EXPECT_EQ(callsTo("PUT", "/profiles/" + ana + "/lists/" + list + "/items/reorder").size(), 2u)
      << "the refused save and the saved one";
}

TEST_F(ListPages, AServiceWithoutOrderedReadsOffersARetry) {
  start();
  // The request succeeds with status 200 but says that ordering is unsupported and carries no
  // token. The model must treat that answer as a failure, not as an empty list.
  backend->script("GET", listsPath(ana),
                  standin::Fault{.status = 200,
                                 .body = {{"lists", json::array()},
                                          {"reorder_supported", false},
                                          {"order_token", nullptr}},
                                 .times = 1});
  // With no list id the page orders the profile's lists themselves, which is why the answer is
  // scripted on the lists path and not on an items path.
  ListReorderModel screen(services(), std::nullopt, "My Lists");
  screen.start();
  waitFor([&] { return screen.phase() == list_reorder::Phase::failed; }, "failed");
  EXPECT_EQ(screen.errorText(), "Reordering is not available yet. Try again later.");
  EXPECT_FALSE(screen.canSave());
  // The scripted answer was good for one request, so this load reaches the backend's normal reply
  // and the same model recovers.
  screen.load();
  waitFor([&] { return screen.phase() == list_reorder::Phase::ready; }, "retried");
}

TEST_F(ListPages, SwitchingProfileClosesThePage) {
  const std::string list = listOf(2);
  start();
  ListReorderModel screen(services(), list, "Films");
  int closes = 0;
  // Connected before start(), so a close at any stage of loading would be counted too.
  QObject::connect(&screen, &ListReorderModel::closeRequested, [&] { ++closes; });
  screen.start();
  waitFor([&] { return screen.phase() == list_reorder::Phase::ready; }, "read");
  // The list belongs to ana. Once bob is selected the page has to close by itself, with no call to
  // leave().
  container->read(selectedProfileIdProvider.notifier()).select(bob);
  waitFor([&] { return closes == 1; }, "closed");
}

// Three entries cover the split: "a" claims to be available but has no channel, "b" is unavailable
// and unnamed, and "c" has a channel. Only "c" may become a card; the missing channel outweighs
// the available flag of "a".
TEST_F(ListPages, AFollowedEntryMarkedAvailableWithoutAChannelIsListedAsUnavailable) {
  start();
  const std::string path = "/profiles/" + ana + "/subscriptions/src/items";
  const json film = {{"id", "m1"},        {"source_id", "s1"},
                     {"name", "Arrival"}, {"type", "movie"},
                     {"stream_url", ""},  {"created_at", "2026-01-01T00:00:00Z"}};
  backend->script("GET", path,
                  standin::Fault{.status = 200,
                                 .body = {{"version", 4},
                                          {"total", 3},
                                          {"order_token", "t"},
                                          {"items",
                                           {{{"item_id", "a"},
                                             {"added_at", "2026-01-01T00:00:00Z"},
                                             {"available", true},
                                             {"channel", nullptr},
                                             {"channel_name", "Ghost"}},
                                            {{"item_id", "b"},
                                             {"added_at", "2026-01-01T00:00:00Z"},
                                             {"available", false},
                                             {"channel", nullptr},
                                             {"channel_name", ""}},
                                            {{"item_id", "c"},
                                             {"added_at", "2026-01-01T00:00:00Z"},
                                             {"available", true},
                                             {"channel", film}}}}}});
  SubscriptionDetailModel screen(services(), "src", "");
  screen.start();
  // The model was given an empty title, so a general one must show even before the read has
  // finished.
  EXPECT_EQ(screen.title(), "List");
  // Waits for the end of loading, not for content, so an error state fails at the next line at
  // once instead of running into the timeout.
  waitFor([&] { return screen.kind() != lists_view::Kind::loading; }, "read");
  ASSERT_EQ(screen.kind(), lists_view::Kind::content);
  const QVariantList unavailable = screen.unavailable();
  ASSERT_EQ(unavailable.size(), 2);
  // The stored channel_name serves as title where there is one; the blank name of "b" gives the
  // general text.
  EXPECT_EQ(unavailable[0].toMap()["title"].toString(), "Ghost");
  EXPECT_EQ(unavailable[1].toMap()["title"].toString(), "Unknown content");
  EXPECT_EQ(screen.unavailableHeading(), "2 unavailable in your sources");
  ASSERT_EQ(screen.cards()->count(), 1);
  EXPECT_EQ(screen.cards()->channels()[0].id, "m1");

  // The second half draws the real screen with the same model, to show that the heading is laid
  // out and not just present in the model.
  QQmlEngine engine;
  test::QuickScene scene(engine, QUrl("qrc:/qt/qml/Ombrix/Lists/SubscriptionDetailScreen.qml"), 800,
                         900, {{"model", QVariant::fromValue(&screen)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.settle();
  scene.frame();
  QQuickItem* heading = scene.find("unavailableHeading");
  ASSERT_TRUE(heading);
  EXPECT_TRUE(heading->isVisible());
  // An item can be visible and still have no height, so visibility alone would not show that the
  // heading takes up room.
  EXPECT_GT(heading->height(), 0);
}

TEST_F(ListPages, APreviewOpensSignedOutAndItsFollowLeadsToSignIn) {
  const std::string list = newList("Shared films");
  // The token is set directly in the database, so the preview can be tested without going through
  // the share request.
  backend->db().run("UPDATE custom_lists SET share_token = 'abc' WHERE id = ?", {list});
  const std::optional<std::string> location = deepLinkLocation("ombrix://l/abc");
  ASSERT_EQ(location, "/l/abc");
  bool routed = false;
  // Checks that the location made from the deep link has a route and that this route leads to the
  // preview page.
  for (const RouteDef& def : ombrixRouteTable()) {
    if (def.path == "/l/:token") routed = def.page == std::string(kSharedListPreviewPage);
  }
  EXPECT_TRUE(routed);

  start();
  // Clearing the selected profile is how this test reaches the state in which following must lead
  // to sign-in.
  container->read(selectedProfileIdProvider.notifier()).clear();
  backend->clearCalls();
  SharedListPreviewModel preview(services(), "abc");
  preview.start();
  waitFor([&] { return preview.kind() == lists_view::Kind::content; }, "preview read");
  EXPECT_EQ(preview.name(), "Shared films");
  EXPECT_EQ(callsTo("GET", "/public/lists/shared/abc").size(), 1u);
  preview.subscribe();
  // No waiting here: subscribe() must navigate before it returns. The ASSERT also guards the
  // visits[0] reads below.
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].how, "go");
  EXPECT_EQ(visits[0].route, "/login");
  // The follow must stop before any request is sent, and must not leave the page marked as busy.
  EXPECT_TRUE(callsTo("POST", "/profiles/" + ana + "/subscriptions/").empty());
  EXPECT_FALSE(preview.busy());
}

TEST_F(ListPages, FollowingFromThePreviewGoesToTheFollowedList) {
  const std::string list = newList("Shared films");
  backend->db().run("UPDATE custom_lists SET share_token = 'tok' WHERE id = ?", {list});
  start();
  SharedListPreviewModel preview(services(), "tok");
  preview.start();
  waitFor([&] { return preview.kind() == lists_view::Kind::content; }, "preview read");
  preview.subscribe();
  // With a profile selected the follow is a real request, so the visit comes only after events
  // have run.
  waitFor([&] { return !visits.empty(); }, "followed");
  EXPECT_EQ(visits[0].how, "go");
  EXPECT_EQ(visits[0].route, "/subscriptions/" + list);
  // The list's name travels as the text payload of the visit, so the next page has a title to
  // show.
  EXPECT_EQ(visits[0].title, "Shared films");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Subscribed to \"Shared films\"");
}

// The id doubles as the name. An empty popularity stands for a channel without a rating, which the
// sort has to place somewhere.
Channel favorite(const std::string& id, const std::string& type, std::optional<double> popularity) {
  Channel c;
  c.id = id;
  c.sourceId = "s1";
  c.name = id;
  c.type = type;
  c.tmdbPopularity = popularity;
  return c;
}

TEST_F(ListPages, TheFavouritesPageSortsItsGridAndListsLiveChannelsWithoutSort) {
  start();
  // One live channel among movies still gives the grid; the live view further down gets live
  // channels only.
  const std::vector<Channel> mixed = {favorite("a", "movie", std::nullopt),
                                      favorite("b", "movie", 3), favorite("live1", "live", 1),
                                      favorite("coming_soon_7", "movie", 9)};
  FavoritesPageModel grid(services(), "Favorites", std::nullopt, mixed);
  grid.start();
  EXPECT_EQ(grid.kind(), favorites_view::Kind::grid);
  EXPECT_EQ(grid.countText(), "4 items");
  EXPECT_EQ(grid.sort()->entryList().front().key, "favorites_order");
  EXPECT_EQ(grid.sort()->entryList().size(), 11u);
  grid.chooseSort("popularity_desc");
  std::vector<std::string> ids;
  for (const Channel& c : grid.shown()) ids.push_back(c.id);
  // The popularities are 9, 3 and 1, and "a" has none, so it goes last instead of counting as a
  // high value.
  EXPECT_EQ(ids, (std::vector<std::string>{"coming_soon_7", "b", "live1", "a"}));
  // A coming-soon item does not open; a live one plays with the live items.
  grid.cards()->tapped(0);
  // Index 0 is coming_soon_7 in the sorted order, while in the order passed in it would be "a".
  // Taps therefore have to be resolved against what is shown.
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(visits.empty());
  grid.cards()->tapped(2);
  ASSERT_EQ(played, std::vector<std::string>{"live1"});
  // Only live1 of the four items is live, so the list handed over for zapping holds just that one.
  EXPECT_EQ(zapping.size(), 1u);
  grid.chooseSort("favorites_order");
  // Choosing this key brings back the order passed in, so sorting must not have overwritten it.
  EXPECT_EQ(grid.shown().front().id, "a");

  FavoritesPageModel live(
      services(), "Favorite Channels", std::nullopt,
      std::vector<Channel>{favorite("l1", "live", 2), favorite("l2", "live", 1)});
  live.start();
  EXPECT_EQ(live.kind(), favorites_view::Kind::live);
  EXPECT_EQ(live.countText(), "2 channels");
  EXPECT_EQ(live.tiles()->count(), 2);

  FavoritesPageModel empty(services(), "Favorite Movies", std::nullopt, std::vector<Channel>{});
  empty.start();
  EXPECT_EQ(empty.kind(), favorites_view::Kind::empty);
}

}  // namespace
}  // namespace ombrix
