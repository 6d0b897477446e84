/*
 * Checks how live discovery turns catalogue rows, viewing history, favourites and guide programmes
 * into candidates, topic hints and a snapshot of rails. The tests with a database open a
 * container, seed rows and load a provider; several then change one input, such as a row, the
 * guide, a share, the profile or the clock, and look at the next result. Rows are written straight
 * to the tables, so a later change is followed by the signal that makes the providers read again:
 * a group invalidation, a publication or a guide revision. Share access is held in a singleton
 * outside the container and is reset after each database test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "base/async/clock.h"
#include "core/sources/source_share_access.h"
#include "live_catalogue_fixture.h"
#include "providers/catalogue_favorite_preview_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/refresh_groups.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

const char* const kProfile = "8c1d2e3f-4a5b-4c6d-8e7f-901a2b3c4d5e";
const char* const kOtherProfile = "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";

// Sets only what identifies a live favourite. openHome also starts its add-on channel from this.
Channel favorite(const std::string& id, const std::string& source) {
  Channel c;
  c.id = id;
  c.sourceId = source;
  c.type = "live";
  return c;
}

// Keeps the sequence of the entries, so a comparison also checks their ranking.
std::vector<std::string> idsOf(const std::vector<LiveDiscoveryEntry>& entries) {
  std::vector<std::string> ids;
  ids.reserve(entries.size());
  for (const auto& e : entries) ids.push_back(e.channel->id);
  return ids;
}

// Every tile of a snapshot.
std::vector<const LiveDiscoveryEntry*> tilesOf(const LiveDiscoverySnapshot& s) {
  // The pointers lead into the snapshot, so the caller has to keep it alive while using them. A
  // channel shown in several rails appears once for each.
  std::vector<const LiveDiscoveryEntry*> out;
  for (const auto* rail : {&s.now, &s.tonight, &s.recent}) {
    for (const auto& e : *rail) out.push_back(&e);
  }
  for (const auto& [topic, rail] : s.groups) {
    for (const auto& e : rail) out.push_back(&e);
  }
  return out;
}

class LiveDiscoveryData : public LiveCatalogueFixture {
 protected:
  void TearDown() override {
    LiveCatalogueFixture::TearDown();
    // Without the reset, a source ended in one test would still be ended in the next.
    SourceShareAccess::instance().reset();
  }

  // One live channel: raw name `raw`, cleaned name "clean-" + id, in
  // `categories`, with a guide id when `tvg` is set.
  void channel(const std::string& id, const std::string& source, const std::string& raw,
               const std::vector<std::string>& categories, bool tvg = true, int certification = 0,
               const std::string& group = "") {
    // Each call takes the next position, so channels of a source stand in the order the tests add
    // them. The named scan relies on this for its dividers.
    const int order = order_++;
    run([=](db::Connection& c) {
      // An empty group and a certification of 0 become NULL through NULLIF, and without a guide id
      // the CASE has no ELSE and gives NULL too. When set, the guide id is the channel id itself,
      // so programme() can be called with a channel id.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, live_group_key, tvg_id, "
          "tmdb_certification_age) VALUES (?1, ?2, ?1, 'live', ?3, 'clean-' || ?1, ?1, 'HD', ?4, "
          "NULLIF(?5, ''), CASE WHEN ?6 THEN ?1 END, NULLIF(?7, 0))");
      ch.bindText(1, id).bindText(2, source).bindText(3, raw).bindInt(4, order);
      ch.bindText(5, group).bindInt(6, tvg ? 1 : 0).bindInt(7, certification);
      ch.run();
      db::Statement link =
          c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
      for (const std::string& category : categories) {
        link.bindText(1, category).bindText(2, id);
        link.run();
      }
    });
  }
  void programme(const std::string& tvg, const std::string& source, const std::string& title,
                 DateTime start, DateTime end) {
    run([=](db::Connection& c) {
      // Times are stored in whole seconds, hence the division by 1,000,000. The row id joins the
      // guide id and the start second, so two programmes of one guide id need different starts.
      db::Statement ep = c.prepare(
          "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
          "VALUES (?1 || '-' || ?4, ?2, ?1, ?3, ?4, ?5)");
      ep.bindText(1, tvg).bindText(2, source).bindText(3, title);
      ep.bindInt(4, start.microsecondsSinceEpoch() / 1'000'000);
      ep.bindInt(5, end.microsecondsSinceEpoch() / 1'000'000);
      ep.run();
    });
  }
  // Records for kProfile whichever profile is current, and needs an open container.
  void watched(const std::string& id, const std::string& source) {
    await(container->read(liveDiscoveryHistoryProvider)->record(id, kProfile, source));
  }
  // The live favourites preview the discovery reads.
  static state::ProviderOverride favorites(std::vector<Channel> list) {
    // Replaces the whole family: the kind "live" gets the list and any other kind an empty
    // preview.
    return catalogueFavoritePreviewProvider.overrideWith(
        state::FutureProvider<HomeFavoritesByType>::family<std::string>(
            [list = std::move(list)](state::Ref&,
                                     std::string kind) -> QCoro::Task<HomeFavoritesByType> {
              HomeFavoritesByType preview;
              if (kind == "live") preview.live = list;
              co_return preview;
            }));
  }

  int order_ = 0;
};

// s1: Sports, News, Kids, Mix (no topic), Secret (hidden); s2: Movies.
class LiveDiscoveryCandidateRows : public LiveDiscoveryData {
 protected:
  // Each channel stands for one rule: dual has two topics, secret and favsecret sit in the hidden
  // category, moved and favok have neither topic nor guide id, adult carries certification 18, and
  // toon and film are plain.
  void seed() {
    category("s1-sports", "s1", "Sports", 0);
    category("s1-news", "s1", "News", 1);
    category("s1-kids", "s1", "Kids", 2);
    category("s1-mix", "s1", "Mix", 3);
    category("s1-secret", "s1", "Secret", 4);
    category("s2-movies", "s2", "Movies", 5);
    channel("dual", "s1", "RAW dual", {"s1-news", "s1-sports"});
    channel("secret", "s1", "RAW secret", {"s1-secret"});
    channel("favsecret", "s1", "RAW favsecret", {"s1-secret"}, false);
    channel("moved", "s1", "RAW moved", {"s1-mix"}, false);
    channel("favok", "s1", "RAW favok", {"s1-mix"}, false);
    channel("adult", "s1", "RAW adult", {"s1-sports"}, true, 18);
    channel("toon", "s1", "RAW toon", {"s1-kids"});
    channel("film", "s2", "RAW film", {"s2-movies"});
  }
};

TEST_F(LiveDiscoveryCandidateRows, FollowTheFilterRules) {
  struct Case {
    const char* name;
    bool separate;
    bool kids;
    std::vector<std::string> recent;
    const char* dualName;
  };
  const Case cases[] = {
      {"plain profile", false, false, {"toon", "dual"}, "clean-dual"},
      {"separate channels carry raw names", true, false, {"toon", "dual"}, "RAW dual"},
      {"kids profile: recent only for kids channels", false, true, {"toon"}, "clean-dual"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDatabase();
    LiveCatalogueSettings settings;
    settings.separate = c.separate;
    settings.hiddenCategories = {"s1-secret"};
    settings.profile = [kids = c.kids] {
      return Profile{.id = kProfile, .name = "P", .isKids = kids, .kidsAge = 12};
    };
    // favsecret sits in a hidden category, moved is stored under s1 but is a favourite under s2,
    // and favok matches its row. Only favok becomes a candidate, so a favourite has to match by
    // source as well as by id.
    settings.overrides.push_back(
        favorites({favorite("favsecret", "s1"), favorite("moved", "s2"), favorite("favok", "s1")}));
    open(settings);
    seed();
    // dual is recorded before toon, so the expected list, toon then dual, is newest first.
    watched("dual", "s1");
    watched("toon", "s1");

    const LiveDiscoveryCandidatesRef result = load(liveDiscoveryCandidatesProvider);
    std::map<std::string, LiveDiscoveryCandidate> byId;
    // The map sorts by id and folds duplicates, so the check below is about which channels came
    // through and not about their order.
    for (const LiveDiscoveryCandidate& cand : result->channels) byId[cand.channel->id] = cand;
    std::vector<std::string> ids;
    ids.reserve(byId.size());
    for (const auto& [id, cand] : byId) ids.push_back(id);
    // The set is the same in all three rounds. adult is therefore left out for a plain profile
    // too, and film needs neither a view nor a favourite to get in.
    EXPECT_EQ(ids, (std::vector<std::string>{"dual", "favok", "film", "toon"}));
    // Two topics: no row topic, the first usable membership.
    EXPECT_EQ(byId["dual"].bouquetTopic, std::nullopt);
    // News was linked first, but Sports has the lower position, 0 against 1, and is taken.
    EXPECT_EQ(byId["dual"].categoryId, "s1-sports");
    EXPECT_EQ(byId["dual"].playbackCategoryId, "s1-sports");
    EXPECT_EQ(byId["dual"].channel->name, c.dualName);
    EXPECT_EQ(byId["toon"].bouquetTopic, LiveDiscoveryTopic::kids);
    EXPECT_EQ(idsOf(result->recent), c.recent);
    EXPECT_EQ(result->kidsProfile, c.kids);
    EXPECT_EQ(result->profileId, kProfile);
    // Raw names are kept by source and id beside the channel, so they can be looked up even when
    // the shown name is the cleaned one.
    EXPECT_EQ(result->rawName.at({"s1", "dual"}), "RAW dual");
    // The favourites are passed on unfiltered: all three are here although only favok became a
    // candidate.
    EXPECT_EQ(result->favorites.size(), 3u);
  }
}

TEST_F(LiveDiscoveryCandidateRows, ChangedChannelStatesReachTheLiveHome) {
  LiveCatalogueSettings settings;
  settings.overrides.push_back(favorites({}));
  open(settings);
  seed();
  // Loads again on every call and prefers the user's rename. "absent" stands for a channel that is
  // no longer a candidate, which is how hiding shows.
  auto nameOfDual = [this] {
    const LiveDiscoveryCandidatesRef result = load(liveDiscoveryCandidatesProvider);
    for (const LiveDiscoveryCandidate& c : result->channels) {
      if (c.channel->id == "dual") return c.channel->userRename.value_or(c.channel->name);
    }
    return std::string("absent");
  };
  EXPECT_EQ(nameOfDual(), "clean-dual");
  run([](db::Connection& c) {
    c.execute("UPDATE local_channels SET user_rename = 'Renamed' WHERE id = 'dual'");
  });
  // What the channel state actions and their sync invalidate.
  container->invalidateGroup(liveChannelRowsRefreshGroup);
  EXPECT_EQ(nameOfDual(), "Renamed");
  run([](db::Connection& c) {
    c.execute("UPDATE local_channels SET is_hidden = 1 WHERE id = 'dual'");
  });
  container->invalidateGroup(liveChannelRowsRefreshGroup);
  EXPECT_EQ(nameOfDual(), "absent");
}

// A generic bouquet of s1 (and one of s2) in source order.
class LiveDiscoveryNamedScan : public LiveDiscoveryData {
 protected:
  // The sequence of these calls matters. A divider such as "===== SPORTS =====" gives its topic to
  // the channels after it until the next divider, so a and b fall under sports and c under news.
  // The dividers themselves get no hint.
  void seed() {
    category("s1-gen", "s1", "Bouquet", 0);
    category("s2-gen", "s2", "Bouquet", 1);
    category("s1-sports", "s1", "Sports", 2);
    channel("d1", "s1", "===== SPORTS =====", {"s1-gen"});
    channel("a", "s1", "Alpha Channel", {"s1-gen"});
    channel("b", "s1", "Beta Channel", {"s1-gen"});
    channel("d2", "s1", "===== NEWS =====", {"s1-gen"});
    channel("c", "s1", "Gamma Channel", {"s1-gen"});
    // The three copies share one live group key. Merged, only cnn1 gets a hint; with separate
    // channels each copy has its own.
    channel("cnn1", "s1", "CNN", {"s1-gen"}, true, 0, "cnn");
    channel("cnn2", "s1", "CNN HD", {"s1-gen"}, true, 0, "cnn");
    channel("cnn3", "s1", "CNN FHD", {"s1-gen"}, true, 0, "cnn");
    // Its category already has a topic of its own, so no case expects a hint for it, although the
    // name would tell one.
    channel("elsewhere", "s1", "Eurosport 1", {"s1-sports"});
    channel("s2-bbc", "s2", "BBC News", {"s2-gen"});
  }
  std::map<std::string, std::optional<LiveDiscoveryTopic>> hints() {
    const LiveDiscoveryNamedChannelsRef named = load(liveDiscoveryNamedChannelsProvider);
    return {named->hints.entries.begin(), named->hints.entries.end()};
  }
};

TEST_F(LiveDiscoveryNamedScan, HintsFollowDividersNamesAndShares) {
  using Hints = std::map<std::string, std::optional<LiveDiscoveryTopic>>;
  // An empty optional is an entry without a section topic. cnn1 gets one although it follows the
  // NEWS divider, and that differs from having no entry at all.
  const std::optional<LiveDiscoveryTopic> byName;
  struct Case {
    const char* name;
    bool separate;
    bool kids;
    bool s2Ended;
    Hints hints;
  };
  const Case cases[] = {
      {"sections and one hint per live group",
       false,
       false,
       false,
       {{"a", LiveDiscoveryTopic::sports},
        {"b", LiveDiscoveryTopic::sports},
        {"c", LiveDiscoveryTopic::news},
        {"cnn1", byName},
        {"s2-bbc", byName}}},
      {"separate channels: every copy",
       true,
       false,
       false,
       {{"a", LiveDiscoveryTopic::sports},
        {"b", LiveDiscoveryTopic::sports},
        {"c", LiveDiscoveryTopic::news},
        {"cnn1", byName},
        {"cnn2", byName},
        {"cnn3", byName},
        {"s2-bbc", byName}}},
      {"a source whose share ended is skipped",
       false,
       false,
       true,
       {{"a", LiveDiscoveryTopic::sports},
        {"b", LiveDiscoveryTopic::sports},
        {"c", LiveDiscoveryTopic::news},
        {"cnn1", byName}}},
      {"a kids profile gets no hints", false, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDatabase();
    // Reset at the start of each round, as the case after the ended share would otherwise inherit
    // it. The share ends before the container opens, so the first scan already sees it.
    SourceShareAccess::instance().reset();
    if (c.s2Ended) SourceShareAccess::instance().end("s2");
    LiveCatalogueSettings settings;
    settings.separate = c.separate;
    settings.profile = [kids = c.kids] {
      return Profile{.id = kProfile, .name = "P", .isKids = kids, .kidsAge = 10};
    };
    open(settings);
    seed();
    EXPECT_EQ(hints(), c.hints);
  }
}

TEST_F(LiveDiscoveryNamedScan, APublishedCatalogueReloadsTheScan) {
  open();
  seed();
  // This read loads the scan once, so the second one tests a reload and not a first load.
  EXPECT_EQ(hints().count("late"), 0u);
  channel("late", "s1", "Eurosport 2", {"s1-gen"});
  // Publishing is the signal the scan reloads on, and settle lets the reload finish before the
  // next read.
  await(container->read(cataloguePublicationRegistryProvider)->publish());
  settle();
  EXPECT_EQ(hints().count("late"), 1u);
}

// The current window starts at the quarter hour rounded down: 19:07 gives 19:00 to 19:15, and
// 00:20 gives 00:15 to 00:30. The evening runs from 18:00 to midnight on the clock's own date, so
// at 00:20 on the 11th it is the evening still to come and not the one just past.
TEST(LiveDiscoveryGuideWindows, CurrentQuarterHourAndTonight) {
  struct Case {
    DateTime clock;
    DateTime currentStart;
    DateTime eveningStart;
    DateTime eveningEnd;
  };
  const Case cases[] = {
      {DateTime::local(2026, 3, 10, 19, 7), DateTime::local(2026, 3, 10, 19, 0),
       DateTime::local(2026, 3, 10, 18), DateTime::local(2026, 3, 11)},
      {DateTime::local(2026, 3, 11, 0, 20), DateTime::local(2026, 3, 11, 0, 15),
       DateTime::local(2026, 3, 11, 18), DateTime::local(2026, 3, 12)},
  };
  for (const Case& c : cases) {
    const LiveDiscoveryGuideWindows w = liveDiscoveryGuideWindows(c.clock);
    EXPECT_EQ(w.currentStart, c.currentStart);
    EXPECT_EQ(w.currentEnd, c.currentStart.add(15min));
    EXPECT_EQ(w.eveningStart, c.eveningStart);
    EXPECT_EQ(w.eveningEnd, c.eveningEnd);
  }
}

// s1 Sports and News with guide ids, s2 Movies, and an add-on sports
// category; the clock stands at 19:07.
class LiveDiscoveryHome : public LiveDiscoveryData {
 protected:
  void openHome(std::function<Profile()> profile = {}) {
    LiveCatalogueSettings settings;
    // The container works on the fixture's own clock, so a test moves time by advancing that
    // member after opening.
    settings.clock = &clock;
    settings.profile = std::move(profile);
    settings.overrides.push_back(favorites({}));
    CategoryWithChannels addon;
    addon.id = "stremio-live:sport";
    addon.name = "Sports";
    addon.type = "live";
    addon.displayOrder = 99;
    Channel addonChannel = favorite("addon-1", "stremio-live:addon");
    addonChannel.name = "Addon Sports One";
    // The add-on channel has a guide id like the others, so a missing id cannot be the reason it
    // stays out of the guide reads.
    addonChannel.tvgId = "addon-1";
    addon.channels.push_back(std::make_shared<const Channel>(addonChannel));
    settings.addons = {addon};
    open(settings);
    category("s1-sports", "s1", "Sports", 0);
    category("s1-news", "s1", "News", 1);
    category("s2-movies", "s2", "Movies", 2);
    channel("sp1", "s1", "Sport One", {"s1-sports"});
    channel("sp2", "s1", "Sport Two", {"s1-sports"});
    channel("nw1", "s1", "News One", {"s1-news"});
    channel("mv1", "s2", "Movie One", {"s2-movies"});
  }
  LiveDiscoverySnapshotRef snapshot() { return load(liveDiscoveryProvider); }

  // 19:07 lies in the current quarter hour and in the evening window alike, so a programme from
  // 19:00 to 21:00 overlaps both.
  FakeClock clock{DateTime::local(2026, 3, 10, 19, 7)};
};

TEST_F(LiveDiscoveryHome, AddonChannelsTakeNoPartInTheGuideReads) {
  openHome();
  const LiveDiscoveryGuideRef guide = load(liveDiscoveryGuideProvider);
  const LiveDiscoveryCandidatesRef candidates = load(liveDiscoveryCandidatesProvider);
  EXPECT_TRUE(std::any_of(candidates->channels.begin(), candidates->channels.end(),
                          [](const auto& c) { return c.channel->id == "addon-1"; }));
  // Both windows are optional and are dereferenced below, so the test stops here if one is
  // missing.
  ASSERT_TRUE(guide->currentWindow && guide->eveningWindow);
  EXPECT_EQ(guide->currentWindow->start, DateTime::local(2026, 3, 10, 19, 0));
  EXPECT_EQ(guide->eveningWindow->end, DateTime::local(2026, 3, 11));
  for (const auto* window : {&*guide->currentWindow, &*guide->eveningWindow}) {
    // The four pairs are sp1, sp2, nw1 and mv1; the add-on channel would be the fifth.
    EXPECT_EQ(window->channels.pairs().size(), 4u);
    for (const EpgGuideChannel& pair : window->channels.pairs()) {
      EXPECT_FALSE(pair.sourceId.starts_with("stremio-live:")) << pair.tvgId;
    }
  }
}

TEST_F(LiveDiscoveryHome, FirstGuideRowsGiveANewSnapshotWithoutTheClock) {
  openHome();
  const LiveDiscoverySnapshotRef before = snapshot();
  EXPECT_FALSE(before->groups.empty());
  // Without guide rows the rails are filled already, but from the channels alone.
  for (const auto* tile : tilesOf(*before)) EXPECT_FALSE(tile->programme) << tile->channel->id;

  // The timer count is taken before the rows go in. If it is the same at the end, the new snapshot
  // came from the guide revision and not from a clock tick.
  const size_t fired = clock.firedTimers();
  programme("sp1", "s1", "Champions League Final", DateTime::local(2026, 3, 10, 19),
            DateTime::local(2026, 3, 10, 21));
  programme("nw1", "s1", "Evening News Special", DateTime::local(2026, 3, 10, 19),
            DateTime::local(2026, 3, 10, 20));
  guideRevision();
  // Waits for another snapshot object, whatever it contains. `before` keeps the old one alive, so
  // the two cannot share an address.
  ASSERT_TRUE(processEventsUntil([&] {
    const auto current = container->read(liveDiscoveryProvider).valueOrNull();
    return current && *current != before;
  }));
  const LiveDiscoverySnapshotRef after = snapshot();
  const auto tiles = tilesOf(*after);
  EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(),
                          [](const auto* t) { return t->programme && t->channel->id == "sp1"; }));
  EXPECT_EQ(clock.firedTimers(), fired);
}

TEST_F(LiveDiscoveryHome, ANewGuideReachesAKeptSnapshotWhenTheHomeIsShownAgain) {
  openHome();
  programme("sp1", "s1", "Early Match", DateTime::local(2026, 3, 10, 19),
            DateTime::local(2026, 3, 10, 21));
  guideRevision();
  // Looks at the value at hand without waiting for a load, so it gives false while there is none.
  // It also asks for a programme on the tile, since channels are listed without one too.
  auto listed = [this](const char* channelId) {
    const auto current = container->read(liveDiscoveryProvider).valueOrNull();
    if (!current || !*current) return false;
    const auto tiles = tilesOf(**current);
    return std::any_of(tiles.begin(), tiles.end(), [channelId](const auto* t) {
      return t->programme && t->channel->id == channelId;
    });
  };
  // Held in an optional so that the test can drop the listener midway and listen again later.
  std::optional<state::ProviderSubscription> home =
      container->listen(liveDiscoveryProvider, [](const auto&) {});
  ASSERT_TRUE(processEventsUntil([&] { return listed("sp1"); }));

  // The home is left: its snapshot stays kept and reads no new guide.
  home.reset();
  programme("nw1", "s1", "Evening News Special", DateTime::local(2026, 3, 10, 19),
            DateTime::local(2026, 3, 10, 20));
  guideRevision();
  // Gives a rebuild its chance to happen, so that the false below means the new guide was left
  // unread and not merely unfinished.
  settle();
  EXPECT_FALSE(listed("nw1"));

  // Shown again within the cache time, it reads the refreshed guide.
  home = container->listen(liveDiscoveryProvider, [](const auto&) {});
  ASSERT_TRUE(processEventsUntil([&] { return listed("nw1"); }));
  EXPECT_TRUE(listed("sp1"));
}

TEST_F(LiveDiscoveryHome, AnEndedShareLeavesEveryRail) {
  openHome();
  auto hasS2 = [](const LiveDiscoverySnapshot& s) {
    const auto tiles = tilesOf(s);
    return std::any_of(tiles.begin(), tiles.end(),
                       [](const auto* t) { return t->channel->sourceId == "s2"; });
  };
  const LiveDiscoverySnapshotRef before = snapshot();
  // Without a tile of s2 at the start, its absence at the end would prove nothing.
  ASSERT_TRUE(hasS2(*before));
  // The test invalidates nothing itself; ending the share has to bring the new snapshot about.
  SourceShareAccess::instance().end("s2");
  ASSERT_TRUE(processEventsUntil([&] {
    const auto current = container->read(liveDiscoveryProvider).valueOrNull();
    return current && *current != before;
  }));
  EXPECT_FALSE(hasS2(*snapshot()));
}

TEST_F(LiveDiscoveryHome, ASnapshotKeepsTheProfileItWasReadFor) {
  Profile current{.id = kProfile, .name = "P"};
  // Captured by reference, so the assignment below changes what the profile function returns, and
  // the invalidation has the provider ask again.
  openHome([&current] { return current; });
  const LiveDiscoverySnapshotRef first = snapshot();
  EXPECT_EQ(first->profileId, kProfile);

  current = Profile{.id = kOtherProfile, .name = "Q"};
  container->invalidate(currentProfileProvider);
  // During the switch the provider may be loading while it still shows the old value, so the wait
  // asks for a finished load and for the new profile id.
  ASSERT_TRUE(processEventsUntil([&] {
    const auto shown = container->read(liveDiscoveryProvider);
    return !shown.isLoading() && shown.valueOrNull() &&
           (*shown.valueOrNull())->profileId == kOtherProfile;
  }));
  // A snapshot already handed out stays as it was; the switch produces another one.
  EXPECT_EQ(first->profileId, kProfile);
  EXPECT_EQ(container->read(liveDiscoveryCandidatesProvider).valueOrNull().value()->profileId,
            kOtherProfile);
}

TEST_F(LiveDiscoveryHome, TheClockRebuildsTheSnapshotEveryTenMinutes) {
  openHome();
  const LiveDiscoverySnapshotRef first = snapshot();
  // The snapshot carries the clock time of its build: 19:07 here, and 19:17 after exactly ten
  // minutes.
  EXPECT_EQ(first->time, DateTime::local(2026, 3, 10, 19, 7));
  clock.advance(10min);
  // The advance moves the clock, but the rebuild still has to run through the event loop before
  // the next read.
  settle();
  const LiveDiscoverySnapshotRef next = snapshot();
  EXPECT_EQ(next->time, DateTime::local(2026, 3, 10, 19, 17));
  // At least one and not exactly one, since other timers on this clock may fire as well.
  EXPECT_GE(clock.firedTimers(), 1u);
}

}  // namespace
}  // namespace ombrix::test
