// The add-on subtitle cells against local Stremio add-ons served by the
// add-on SDK (or, without Node.js, its cpp-httplib twin) on loopback.
#include <gtest/gtest.h>

#include <atomic>

#include "providers/playback_subtitles_cells.h"
#include "runtime/http/http_client.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

// A subtitle without an id shows as "?", so it still takes its place in the comparison.
std::vector<std::string> ids(const std::vector<StremioSubtitle>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(s.id.value_or("?"));
  return out;
}

class PlaybackSubtitlesCells : public ::testing::Test {
 protected:
  // A container whose profile has `installed` add-ons; every add-on request
  // goes over HTTP and is counted.
  std::unique_ptr<state::ProviderContainer> container(
      const std::vector<std::string>& installed,
      std::optional<PlaybackSubtitleLookups> lookups = std::nullopt) {
    // The add-ons are listed in the order of the names passed in, and the joined result follows
    // it.
    std::vector<SubtitleAddon> addonList;
    for (const auto& name : installed) addonList.push_back(addons.addon(name));
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(subtitleAddonsProvider.overrideWithData(addonList));
    // The real HTTP fetch is wrapped rather than replaced, so answers still cross the network
    // stack while fetches counts the calls. The wrapper holds the fixture's pointer, so a
    // container must not outlive the test.
    overrides.push_back(addonSubtitleFetchProvider.overrideWith([this](state::Ref& ref) {
      AddonSubtitleFetch fetch = addonSubtitleFetchOverHttp(ref);
      return AddonSubtitleFetch(
          [this, fetch](const SubtitleAddon& addon, const StremioSubtitleRequest& request) {
            ++fetches;
            return fetch(addon, request);
          });
    }));
    // Without lookups the default ones stay in place, which give no identity for a local id.
    if (lookups) overrides.push_back(playbackSubtitleLookupsProvider.overrideWithValue(*lookups));
    return std::make_unique<state::ProviderContainer>(std::move(overrides));
  }

  std::vector<StremioSubtitle> await(state::ProviderContainer& c,
                                     const PlaybackSubtitleRequest& request) {
    return test::await(c.read(playbackSubtitlesProvider(request).future()));
  }

  test::LocalSubtitleAddons addons;
  int fetches = 0;
};

PlaybackSubtitleRequest film() {
  // The IMDb id is carried in the channel id itself, so this request needs no lookup to become the
  // movie tt0111161.
  PlaybackSubtitleRequest r;
  r.channelId = "imdb:tt0111161";
  return r;
}

TEST_F(PlaybackSubtitlesCells, JoinsEveryAddonInOrderWebOnlyAndEachUrlAndLanguageOnce) {
  RecordProperty("addons", addons.servedBySdk() ? "stremio-addon-sdk" : "cpp-httplib twin");
  auto c = container({"broken", "subs", "catalog", "mirror"});
  // The subscription keeps the cell alive between the awaits. Without a listener it could be
  // released, and the equal request further down would fetch again.
  auto sub = c->listen(playbackSubtitlesProvider(film()), [](const auto&) {});
  const auto list = await(*c, film());

  // s3 repeats s1's address and language, s5 is ftp, s6 has no host; the
  // mirror's m1 repeats s2; the broken add-on adds nothing; the catalogue
  // add-on is never asked.
  EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2", "s4", "m2"}));
  // The size is asserted because the lines below index into the list.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].url, addons.base("subs") + "/files/en.vtt");
  EXPECT_EQ(list[0].addonName, "Test Subtitles");
  EXPECT_EQ(list[2].lang, "fre");
  EXPECT_EQ(list[3].addonName, "Mirror Subtitles");
  // The calls go to broken, subs and mirror; a failing add-on counts as asked, and the catalogue
  // one is skipped beforehand.
  EXPECT_EQ(fetches, 3);

  // An equal request shares the cell: nothing is fetched again.
  EXPECT_EQ(ids(await(*c, film())), ids(list));
  EXPECT_EQ(fetches, 3);
  // One that differs only in the video size is another title request.
  PlaybackSubtitleRequest sized = film();
  // The size is part of the request's identity, so the three add-ons are asked once more and the
  // count goes from 3 to 6 although the answer is the same.
  sized.videoSize = 1234;
  EXPECT_EQ(ids(await(*c, sized)), ids(list));
  EXPECT_EQ(fetches, 6);
}

TEST_F(PlaybackSubtitlesCells, AnEpisodeResolvedThroughTheLookups) {
  PlaybackSubtitleLookups lookups;
  std::vector<std::string> asked;
  lookups.identity = [&asked](const std::string& id,
                              const std::optional<std::string>& hint) -> QCoro::Task<json> {
    // Each question is noted as id and hint joined by a bar, with "-" for a missing hint.
    asked.push_back(id + "|" + hint.value_or("-"));
    co_return json{{"tmdb_id", 1399}, {"content_type", "series"}};
  };
  lookups.imdb = [](int64_t tmdbId, const std::string& type) -> QCoro::Task<std::string> {
    // A title id comes back only for the exact pair the identity lookup produced, so a wrong id or
    // type would end in an empty list.
    co_return tmdbId == 1399 && type == "series" ? "tt0944947" : "";
  };
  auto c = container({"subs", "mirror"}, lookups);
  PlaybackSubtitleRequest episode;
  episode.channelId = "local-7";
  episode.episodeId = "local-7-s1e3";
  episode.seasonNumber = 1;
  episode.episodeNumber = 3;
  const auto list = await(*c, episode);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"e1"}));
  // The lookup receives the channel's id, not the episode's. The request names no type, so the
  // "series" hint has to follow from its episode fields.
  EXPECT_EQ(asked, (std::vector<std::string>{"local-7|series"}));
  EXPECT_EQ(fetches, 1) << "the mirror serves films only";
}

TEST_F(PlaybackSubtitlesCells, EmptyWithoutAskingAnyAddon) {
  // An add-on without subtitles gives an empty list before a request is made.
  auto catalogOnly = container({"catalog"});
  EXPECT_TRUE(await(*catalogOnly, film()).empty());

  auto c = container({"subs"});
  PlaybackSubtitleRequest live = film();
  // The same film that is fetched in other tests gives nothing once it is marked live.
  live.isLive = true;
  EXPECT_TRUE(await(*c, live).empty());
  PlaybackSubtitleRequest unknown;
  unknown.channelId = "local-1";  // no identity by default
  EXPECT_TRUE(await(*c, unknown).empty());
  // The inner cell also handles an empty title id by itself, without relying on its caller to
  // filter it.
  EXPECT_TRUE(test::await(c->read(stremioSubtitlesProvider({"movie", ""}).future())).empty());
  // The counter belongs to the fixture, so this one check covers both containers and the cases
  // above.
  EXPECT_EQ(fetches, 0);
}

TEST_F(PlaybackSubtitlesCells, ReleasedWithTheLastListener) {
  auto c = container({"subs"});
  // Building the inner cell's handle again from equal arguments, as below, names the same cell,
  // which lets the test look at it from outside.
  const auto member = playbackSubtitlesProvider(film());
  {
    // The subscription ends with this block, and that is what allows both cells to go.
    auto sub = c->listen(member, [](const auto&) {});
    await(*c, film());
    EXPECT_TRUE(c->exists(member));
    EXPECT_TRUE(c->exists(stremioSubtitlesProvider({"movie", "tt0111161"})));
  }
  // Release happens later on the event loop, so the test pumps events instead of checking at once.
  ASSERT_TRUE(test::processEventsUntil([&] { return !c->exists(member); }));
  EXPECT_FALSE(c->exists(member));
  // The outer cell was the inner one's listener, so the inner cell must go with it.
  EXPECT_FALSE(c->exists(stremioSubtitlesProvider({"movie", "tt0111161"})));
  await(*c, film());
  EXPECT_EQ(fetches, 2) << "a new listener fetches again";
}

}  // namespace
}  // namespace ombrix
