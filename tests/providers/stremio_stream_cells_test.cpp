// Streams across the local add-ons of tools/stremio-subtitle-addon, their
// series metadata and their live channels.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/stremio/stremio_addon_client.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_live_cells.h"
#include "providers/stremio_stream_cells.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

// Each test fetches real manifests from local add-ons with entry(), fixes the enabled list with
// open(), then reads the cells, whose requests go to the same local server.
class StremioStreamCells : public ::testing::Test {
 protected:
  // Waits for the manifest, so the server must already be running. The installation id
  // ("inst-streams") is made up here, while addonId comes from the manifest; the cells tell the
  // two apart.
  StremioAddonEntry entry(const std::string& name, int64_t priority) {
    StremioAddonEntry e;
    e.transportUrl = addons.base(name) + "/manifest.json";
    e.manifest =
        StremioManifest::fromJson(await(StremioAddonClient().fetchManifestJson(e.transportUrl)));
    e.id = "inst-" + name;
    e.addonId = e.manifest.id;
    e.name = e.manifest.name;
    e.priorityOrder = priority;
    return e;
  }
  // Replaces the stored add-on list with fixed data. The order of the vector need not follow the
  // priorities.
  void open(std::vector<StremioAddonEntry> enabled) {
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        stremioAddonsProvider.overrideWithData(std::move(enabled))});
  }
  // Gives lines such as "inst-streams A 1080p": the installation, then the stream's name, else its
  // title, else "-".
  std::vector<std::string> names(const std::vector<StremioStreamEntry>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& e : entries)
      out.push_back(e.addonEntryId + " " + e.stream.name.value_or(e.stream.title.value_or("-")));
    return out;
  }
  // A test that stops before open() has no container to dispose.
  void TearDown() override {
    if (container) await(container->dispose());
  }

  // Declared before the container so that the server outlives it.
  LocalSubtitleAddons addons;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(StremioStreamCells, MergedByPriorityWithBingeGroupsOfOneAddon) {
  // The priority-1 add-on answers at once, the priority-0 one 300 ms later.
  open({entry("mirrorstreams", 0), entry("streams", 1), entry("tmdbstreams", 0), entry("subs", 0)});
  const auto streams = await(container->read(
      stremioStreamsProvider(StremioStreamRequest{"tt1234567", "movie", std::nullopt}).future()));
  // Priority decides the order, not arrival: the slower priority-0 add-on still comes first. The
  // other two priority-0 add-ons contribute no streams.
  EXPECT_EQ(names(streams),
            (std::vector<std::string>{"inst-mirrorstreams Mirror A", "inst-streams A 1080p",
                                      "inst-streams Plain", "inst-streams Torrent"}));
  EXPECT_EQ(streams[2].stream.behaviorHints.requestHeaders.at("Referer"), "https://ref.example/");

  // Asked of one installation, the add-on's explanations come too.
  const auto one = await(container->read(
      stremioStreamsProvider(StremioStreamRequest{"tt1234567", "movie", "inst-streams"}).future()));
  // The three streams listed above plus one explanation, which comes last and is left out of the
  // merged list.
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one.back().stream.unavailableMessage(), "Not cached");

  // An empty id gives an empty list, not an error.
  EXPECT_TRUE(
      await(container->read(
                stremioStreamsProvider(StremioStreamRequest{"", "movie", std::nullopt}).future()))
          .empty());
}

TEST_F(StremioStreamCells, EpisodesKeepEveryStreamOfTheAnswer) {
  open({entry("streams", 0), entry("mirrorstreams", 0)});
  const auto streams = await(container->read(
      stremioEpisodeStreamsProvider(StremioEpisodeStreamRequest{"tt1234567", 2, 3, std::nullopt})
          .future()));
  // Unlike the merged movie list, an entry without a source stays in the result.
  EXPECT_EQ(names(streams), (std::vector<std::string>{"inst-streams S2E3",
                                                      "inst-streams Episode without a source"}));
  EXPECT_TRUE(await(container->read(stremioEpisodeStreamsProvider(
                                        StremioEpisodeStreamRequest{"", 2, 3, std::nullopt})
                                        .future()))
                  .empty());
}

// A failing add-on must not fail the cell: the next one is asked, and an id that none answers
// gives no value.
TEST_F(StremioStreamCells, SeriesMetaFromTheFirstAddonThatAnswers) {
  // "catalogue" declares series metadata but fails it; "streams" answers.
  open({entry("catalogue", 0), entry("streams", 1)});
  const auto meta = await(container->read(
      stremioSeriesMetaProvider(StremioSeriesMetaRequest{"tt1234567", "series"}).future()));
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->name, "Test Series");
  EXPECT_EQ(meta->videos.at(0).season, 2);
  EXPECT_FALSE(await(container->read(
      stremioSeriesMetaProvider(StremioSeriesMetaRequest{"tt7654321", "series"}).future())));
}

TEST_F(StremioStreamCells, LiveChannelsTakeTheFirstTypeWithAPlayableStream) {
  const StremioAddonEntry live = entry("live", 0);
  open({live, entry("collections", 0)});
  Channel channel;
  channel.id = "ch1";
  // Built from the manifest's add-on id, not from the installation id.
  channel.sourceId = stremioLiveSourceId(live.addonId);
  // "tv" offers only a torrent, "live" a URL.
  auto entries = await(resolveStremioLiveStreams(*container, channel));
  // Only the chosen type's answer is returned; the torrent found under "tv" is not merged in.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].stream.name, "Live HLS");
  channel.id = "ch2";
  entries = await(resolveStremioLiveStreams(*container, channel));
  ASSERT_FALSE(entries.empty());
  EXPECT_TRUE(entries[0].stream.isPlayable());
  EXPECT_EQ(entries[0].stream.url, addons.base("live") + "/files/ch2.ts");
  channel.id = "ch9";
  entries = await(resolveStremioLiveStreams(*container, channel));
  // Checks for playable streams instead of emptiness, since unplayable entries may still be
  // returned when no type has anything better.
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(),
                           [](const StremioStreamEntry& e) { return e.stream.isPlayable(); }));

  EXPECT_TRUE(hasLiveProvidingAddon({live}));
  EXPECT_FALSE(hasLiveProvidingAddon({entry("collections", 0)}));
  EXPECT_FALSE(shouldShowLiveNavigation({entry("streams", 0)}, false));
  // The flag alone is enough to show live navigation, even with no add-ons.
  EXPECT_TRUE(shouldShowLiveNavigation({}, true));
  EXPECT_TRUE(isStremioLiveCatalogType("direct"));
  // Type names are matched with their case, so "TV" is not a live type.
  EXPECT_FALSE(isStremioLiveCatalogType("TV"));
}

}  // namespace
}  // namespace ombrix::test
