// List item pages in the three protocols, hydration and enrichment of
// entries, the order-token reload, covers and followed-list items over the
// stand-in backend and a real temporary database.
#include <gtest/gtest.h>

#include "lists_fixture.h"
#include "providers/custom_list_cover_cells.h"
#include "providers/custom_list_page_cells.h"
#include "providers/custom_list_subscription_cells.h"

namespace ombrix {
namespace {

using nlohmann::json;

// The logo_url key is left out altogether when no logo is given, rather than sent as an empty
// string.
json channelRecord(const std::string& id, const std::string& logo = "") {
  json record = {{"id", id},
                 {"source_id", "s1"},
                 {"name", "Channel " + id},
                 {"type", "live"},
                 {"created_at", "2026-01-01T00:00:00Z"}};
  if (!logo.empty()) record["logo_url"] = logo;
  return record;
}

class CustomListPages : public test::ListsTest {
 protected:
  std::string itemsPath(const std::string& list) const {
    return "/profiles/" + ana + "/lists/" + list + "/items";
  }
  // `body` receives the entry's index and returns its content, so each test decides whether
  // entries carry a full channel, only a name or only a TMDB id.
  std::string listWith(int count, const std::function<json(int)>& body) {
    std::string list = standin::insertCustomList(backend->db(), owner, ana, "L", false);
    for (int i = 0; i < count; ++i) {
      standin::insertCustomListItem(backend->db(), list, "item-" + std::to_string(i), body(i));
    }
    return list;
  }
  // Awaits the provider's present state: after loadMore this is the accumulated page, and after an
  // invalidate it is a fresh read.
  CustomListPage page(const std::string& list) {
    return test::await(container->read(customListPageProvider(list).future()));
  }
  // Lists the `v` of every request for one page number in the order they were made, which shows
  // which protocols were tried and in what sequence.
  std::vector<std::string> versionsAsked(const std::string& list, const std::string& number) {
    std::vector<std::string> out;
    for (const auto& call : callsTo("GET", itemsPath(list))) {
      if (queryOf(call, "page") == number) out.push_back(queryOf(call, "v"));
    }
    return out;
  }
};

// Protocol 4 is tried first and 3 follows for the same page. The answer is remembered while the
// provider's state lasts, so page 2 is asked in protocol 3 at once; invalidating forgets it, and
// page 1 goes through 4 and 3 again.
TEST_F(CustomListPages, AnOlderServerIsAskedInProtocol3UntilTheNextBuild) {
  start();
  standin::setListItemProtocol(backend->db(), standin::ListItemProtocol::v3);
  const std::string list = listWith(60, [](int i) {
    return json{{"channel", channelRecord("c" + std::to_string(i))}};
  });
  keep(customListPageProvider(list));
  const CustomListPage first = page(list);
  EXPECT_EQ(first.items.size(), 50u);
  EXPECT_TRUE(first.hasMore);
  // Protocol 3 answers carry no order token, so a page read this way has none to compare with
  // later pages.
  EXPECT_FALSE(first.orderToken.has_value());
  EXPECT_EQ(versionsAsked(list, "1"), (std::vector<std::string>{"4", "3"}));
  test::await(container->read(customListPageProvider(list).notifier()).loadMore());
  const CustomListPage second = page(list);
  // Further pages are added to what is held: 50 from page 1 and 10 from page 2.
  EXPECT_EQ(second.items.size(), 60u);
  EXPECT_FALSE(second.hasMore);
  EXPECT_EQ(versionsAsked(list, "2"), (std::vector<std::string>{"3"}));
  container->invalidate(customListPageProvider(list));
  page(list);
  EXPECT_EQ(versionsAsked(list, "1"), (std::vector<std::string>{"4", "3", "4", "3"}));
}

// The list holds one entry with a channel and one with only a name. After falling back from 4 to 3
// to 2, only the entry with a channel shows up in `items`, and `entries` stays empty.
TEST_F(CustomListPages, AProtocol3AnswerWithoutVirtualTotalIsAskedAgainAsProtocol2) {
  start();
  standin::setListItemProtocol(backend->db(), standin::ListItemProtocol::v3WithoutVirtualTotal);
  const std::string list = listWith(2, [](int i) {
    return i == 0 ? json{{"channel", channelRecord("c0")}}
                  : json{{"channel_name", "Nowhere"}, {"content_type", "live"}};
  });
  keep(customListPageProvider(list));
  const CustomListPage first = page(list);
  EXPECT_EQ(versionsAsked(list, "1"), (std::vector<std::string>{"4", "3", "2"}));
  ASSERT_EQ(first.items.size(), 1u);
  EXPECT_FALSE(first.hasMore);
  EXPECT_TRUE(first.entries.empty());
}

TEST_F(CustomListPages, BarePlaceholdersAreEnrichedFourAtATime) {
  start();
  const std::string list = listWith(5, [](int i) {
    return json{{"tmdb_id", 100 + i}, {"content_type", "movie"}};
  });
  // The delay keeps requests open long enough to overlap, so the peak tells how many ran together:
  // 1 would mean strictly in turn, 5 no limit at all. With no `times`, the same answer serves all
  // five movies.
  backend->script("GET", "/profiles/" + ana + "/detail/movie/*",
                  standin::Fault{.status = 200,
                                 .body = {{"title", "Heat"},
                                          {"title_fr", "Heat (FR)"},
                                          {"poster_url", "https://img/heat.jpg"}},
                                 .delay = std::chrono::milliseconds(150)});
  keep(customListPageProvider(list));
  const CustomListPage first = page(list);
  ASSERT_EQ(first.items.size(), 5u);
  EXPECT_EQ(backend->peakDelayedRequests(), 4u) << "batches of 4, then 1";
  size_t details = 0;
  for (const auto& call : backend->calls())
    details += call.path.find("/detail/movie/") != std::string::npos;
  EXPECT_EQ(details, 5u);
  // The localized title becomes the displayed name, while the plain one is kept as the base of
  // tmdbTitle. The id is made from the TMDB id, 100 for the first entry.
  EXPECT_EQ(first.items[0].name, "Heat (FR)");
  EXPECT_EQ(first.items[0].tmdbTitle.base, "Heat");
  EXPECT_EQ(first.items[0].id, "tmdb:100");
  // The fifth entry is the one in the second batch, so this also shows that the page waits for the
  // last batch.
  EXPECT_TRUE(first.entries[4].available);
}

// Pages can be joined only while they share one order token. An entry added after page 1 changes
// the token, so page 2 no longer fits; the notifier then discards what it holds and starts over
// instead of mixing two orders.
TEST_F(CustomListPages, AReorderBetweenPagesReloadsFromPage1WithoutAFailure) {
  start();
  const std::string list = listWith(60, [](int i) {
    return json{{"channel", channelRecord("c" + std::to_string(i))}};
  });
  keep(customListPageProvider(list));
  const CustomListPage first = page(list);
  ASSERT_TRUE(first.orderToken.has_value());
  ASSERT_EQ(first.entries.size(), 50u);
  standin::insertCustomListItem(backend->db(), list, "late", {{"channel", channelRecord("late")}});
  // Counted from here: the list's first load may have been asked twice.
  const size_t firstPagesBefore = versionsAsked(list, "1").size();
  const size_t furtherPagesBefore = versionsAsked(list, "2").size();
  auto& notifier = container->read(customListPageProvider(list).notifier());
  // Both calls start before either is awaited, so the second arrives while the first is still
  // under way. It must join or give way rather than request page 2 a second time.
  auto once = notifier.loadMore();
  auto twice = notifier.loadMore();
  test::await(std::move(once));
  test::await(std::move(twice));
  EXPECT_EQ(versionsAsked(list, "2").size() - furtherPagesBefore, 1u)
      << "one further page at a time";
  const CustomListPage reloaded = page(list);
  EXPECT_FALSE(container->read(customListPageProvider(list)).hasError());
  EXPECT_EQ(reloaded.page, 1);
  // The new token shows that the page really was read again after the insertion, not merely reset
  // to what was held before.
  EXPECT_NE(reloaded.orderToken, first.orderToken);
  EXPECT_GE(versionsAsked(list, "1").size() - firstPagesBefore, 1u) << "read again from page 1";
}

TEST_F(CustomListPages, AFailedFurtherPageKeepsWhatWasLoaded) {
  start();
  const std::string list = listWith(60, [](int i) {
    return json{{"channel", channelRecord("c" + std::to_string(i))}};
  });
  keep(customListPageProvider(list));
  page(list);
  // Page 1 has been read already, so the single fault falls on the request for page 2.
  backend->script("GET", itemsPath(list), standin::Fault{.status = 404, .times = 1});
  test::await(container->read(customListPageProvider(list).notifier()).loadMore());
  const CustomListPage kept = page(list);
  EXPECT_EQ(kept.items.size(), 50u);
  EXPECT_TRUE(kept.loadMoreFailed);
  // A failed page does not mark the list as ended: hasMore stays set beside loadMoreFailed, so
  // another attempt remains possible.
  EXPECT_TRUE(kept.hasMore);
}

// Adds a way to watch a card's cover as a widget would, through a provider, to the list helpers of
// the page tests.
class CustomListCovers : public CustomListPages {
 protected:
  // The card's cover once one shows (`expectOne`), else as it stands shortly after.
  std::optional<std::string> coverOf(const CustomList& list, bool expectOne = true) {
    // watchCustomListCover needs a Ref, so it is wrapped in a provider made for this one call.
    const auto cell = state::Provider<std::optional<std::string>>(
        [list](state::Ref& ref) { return watchCustomListCover(ref, list); });
    std::optional<std::string> shown;
    subscriptions.push_back(std::make_unique<state::ProviderSubscription>(container->listen(
        cell, [&shown](const auto&, const std::optional<std::string>& next) { shown = next; },
        true)));
    (void)test::processEventsUntil(
        [&] { return shown.has_value(); },
        expectOne ? std::chrono::seconds(5) : std::chrono::milliseconds(100));
    // Empty when the time ran out. An expected cover gets up to five seconds, while the absence of
    // one can only be judged by waiting a short while, here 100 ms.
    return shown;
  }
};

// A cached cover counts only while its item count matches the card's. The cache says 7 and the
// card says 8, so the old image is passed over and the list is asked for its first entries.
TEST_F(CustomListCovers, AStaleCachedCountIsIgnoredAndAProbeRuns) {
  start();
  const std::string list = listWith(8, [](int i) {
    return json{{"channel", channelRecord("c" + std::to_string(i),
                                          "https://img/" + std::to_string(i) + ".png")}};
  });
  // The cached value is a JSON array holding the item count and then the image address.
  test::await(container->read(localAppMetaRepositoryProvider)
                  ->put(customListCoverCacheKey(ana, list, std::nullopt),
                        json::array({7, "https://img/old.png"}).dump()));
  const CustomList card{.id = list, .name = "L", .itemCount = 8};
  EXPECT_EQ(coverOf(card), "https://img/0.png");
  const auto probes = callsTo("GET", itemsPath(list));
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].query, (std::vector<std::pair<std::string, std::string>>{
                                 {"limit", "3"}, {"page", "1"}, {"v", "4"}}));
  // The probe's result replaces the old value under the same key, now with the count 8, so it
  // matches this card from then on.
  EXPECT_EQ(test::await(container->read(localAppMetaRepositoryProvider)
                            ->get(customListCoverCacheKey(ana, list, std::nullopt))),
            R"([8,"https://img/0.png"])");
}

TEST_F(CustomListCovers, ProbesRunOneAtATime) {
  start();
  const auto withLogo = [](int i) {
    return json{{"channel", channelRecord("c" + std::to_string(i), "https://img/x.png")}};
  };
  const std::string a = listWith(2, withLogo);
  const std::string b = listWith(2, withLogo);
  // Only a delay is set, so the backend still gives its normal answer. The 200 ms leave ample time
  // for a second probe to overlap the first if nothing held it back.
  backend->script("GET", "/profiles/" + ana + "/lists/*",
                  standin::Fault{.delay = std::chrono::milliseconds(200)});
  const CustomList first{.id = a, .name = "A", .itemCount = 2};
  const CustomList second{.id = b, .name = "B", .itemCount = 2};
  // Watching both covers in one provider asks for them in the same build. The value counts the
  // covers present and reaches 2 once both probes have answered.
  const auto cell = state::Provider<int>([first, second](state::Ref& ref) {
    return static_cast<int>(watchCustomListCover(ref, first).has_value()) +
           static_cast<int>(watchCustomListCover(ref, second).has_value());
  });
  int shown = 0;
  keep(cell);
  subscriptions.push_back(std::make_unique<state::ProviderSubscription>(container->listen(
      cell, [&shown](const auto&, int next) { shown = next; }, true)));
  EXPECT_TRUE(test::processEventsUntil([&] { return shown == 2; }));
  EXPECT_EQ(backend->peakDelayedRequests(), 1u);
}

TEST_F(CustomListCovers, AKidsProfileNeverUsesThePreviewImage) {
  ana = standin::insertProfile(backend->db(), owner,
                               {{"name", "Kid"}, {"is_kids", true}, {"kids_age", 8}}, 1002);
  start();
  const CustomList card{
      .id = "none", .name = "L", .itemCount = 0, .previewImageUrl = std::string("https://p")};
  // The kids age is part of the key, so covers stored for different ages are kept apart.
  EXPECT_EQ(customListCoverCacheKey(ana, "l", 8), "cache:custom_list_cover:" + ana + ":l:8");
  EXPECT_FALSE(coverOf(card, false).has_value());
  CustomList adultCard = card;
  adultCard.itemCount = 3;
  select(bob);
  // No list with the id "none" was created, so this cover can only come from the card's own
  // preview address.
  EXPECT_EQ(coverOf(adultCard), "https://p");
}

class FollowedListItems : public CustomListPages {};

// Bob owns the list and Ana follows it. The first entry is found in Ana's catalogue by its source
// and local reference; the second has only a name that matches nothing, so it stays in the page as
// unavailable and without a channel.
TEST_F(FollowedListItems, EntriesResolveAgainstTheFollowersOwnCatalogue) {
  start();
  const std::string list = standin::insertCustomList(backend->db(), owner, bob, "Bob's", false);
  standin::insertCustomListItem(backend->db(), list, "a",
                                {{"source_id", "s1"},
                                 {"source_local_ref", "ref-news"},
                                 {"channel_name", "News"},
                                 {"content_type", "live"}});
  standin::insertCustomListItem(backend->db(), list, "b",
                                {{"channel_name", "Elsewhere"}, {"content_type", "live"}});
  // The row repeats the entry's "s1" and "ref-news", which is what ties the two together. Its own
  // id, "news", is the one the resolved channel reports.
  insertRows({LocalChannelsRowPatch::insert("news", "s1", "ref-news", "live", "News", "news", 1)});
  // The share token is written directly to the backend's database, so that subscribe has something
  // to look the list up by.
  backend->db().run("UPDATE custom_lists SET share_token = 'tok' WHERE id = ?", {list});
  test::await(container->read(collaborativeListActionsProvider)->subscribe("tok"));
  keep(subscriptionItemsProvider(list));
  const SubscriptionItemsPage items =
      test::await(container->read(subscriptionItemsProvider(list).future()));
  ASSERT_EQ(items.items.size(), 2u);
  EXPECT_TRUE(items.items[0].available);
  EXPECT_EQ(items.items[0].channel->id, "news");
  EXPECT_FALSE(items.items[1].available);
  EXPECT_FALSE(items.items[1].channel.has_value());
  EXPECT_FALSE(items.hasMore);
  EXPECT_TRUE(items.orderToken.has_value());
}

// The same rule as for own lists: a changed order token makes the further page unusable, and the
// read begins again.
TEST_F(FollowedListItems, AReorderBetweenPagesReadsTheListAgainFromPage1) {
  start();
  const std::string list = standin::insertCustomList(backend->db(), owner, bob, "Bob's", false);
  for (int i = 0; i < 60; ++i) {
    standin::insertCustomListItem(backend->db(), list, "item-" + std::to_string(i),
                                  {{"channel", channelRecord("c" + std::to_string(i))}});
  }
  backend->db().run("UPDATE custom_lists SET share_token = 'tok' WHERE id = ?", {list});
  test::await(container->read(collaborativeListActionsProvider)->subscribe("tok"));
  keep(subscriptionItemsProvider(list));
  const SubscriptionItemsPage first =
      test::await(container->read(subscriptionItemsProvider(list).future()));
  ASSERT_EQ(first.items.size(), 50u);
  ASSERT_TRUE(first.hasMore);
  // Followed items are requested under the follower's profile and its subscriptions, not under the
  // owner's lists.
  const std::string path = "/profiles/" + ana + "/subscriptions/" + list + "/items";
  const auto firstPages = [&] {
    size_t count = 0;
    for (const auto& call : callsTo("GET", path)) count += queryOf(call, "page") == "1";
    return count;
  };
  // Taken before the insertion, so that the final check counts only the page 1 requests caused by
  // the reload.
  const size_t before = firstPages();
  standin::insertCustomListItem(backend->db(), list, "late", {{"channel", channelRecord("late")}});
  test::await(container->read(subscriptionItemsProvider(list).notifier()).loadMore());
  const SubscriptionItemsPage reloaded =
      test::await(container->read(subscriptionItemsProvider(list).future()));
  EXPECT_FALSE(container->read(subscriptionItemsProvider(list)).hasError());
  EXPECT_EQ(reloaded.page, 1);
  // Appending the page that was read again would give 100 entries; 50 shows that it replaced them.
  EXPECT_EQ(reloaded.items.size(), 50u) << "the first read's items are not kept";
  EXPECT_NE(reloaded.orderToken, first.orderToken);
  EXPECT_EQ(firstPages(), before + 1);
}

}  // namespace
}  // namespace ombrix
