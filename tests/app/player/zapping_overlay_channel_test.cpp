#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/player/zapping_overlay_channel.h"
#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/stores/m3u_playback_store.h"
#include "providers/api_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

const DateTime kZapNow = DateTime::utc(2024, 5, 1, 12).toLocal();

Source zapSource(std::string id, SourceKind kind, std::string url) {
  Source s;
  s.id = std::move(id);
  s.name = "Source " + s.id;
  s.url = std::move(url);
  s.sourceType = kind;
  s.isActive = true;
  return s;
}

// The handler over a real database and the profile's sources: "xt" (an
// Xtream panel), "m3u-x" (a playlist exported by a panel) and "m3u".
class ZappingOverlay : public ::testing::Test {
 protected:
  ZappingOverlay() : clock(kZapNow) {
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(backendClientProvider.overrideWithValue(std::shared_ptr<BackendClient>()));
    overrides.push_back(
        xtreamUrlBuilderProvider.overrideWithValue(std::shared_ptr<XtreamUrlBuilder>()));
    // No backend here: nothing is hidden and copies merge.
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
    overrides.push_back(
        separateLiveChannelsProvider.overrideWithValue(state::AsyncValue<bool>::data(false)));
    overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
        std::nullopt,
        {zapSource("xt", SourceKind::xtream, "http://panel.test"),
         zapSource("m3u-x", SourceKind::m3u,
                   "http://panel.test/get.php?username=u&password=p&type=m3u_plus&extra=1"),
         zapSource("m3u", SourceKind::m3u, "http://lists.test/tv.m3u")})));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    ZappingOverlayChannel::Reads reads;
    reads.categoryChannels = [this](std::string id) -> QCoro::Task<std::vector<Channel>> {
      asked.push_back(id);
      std::vector<Channel> list = category;
      co_return list;
    };
    reads.xtreamCredentials = [](std::string sourceId) -> QCoro::Task<XtreamCredentials> {
      if (sourceId != "m3u-x") throw std::runtime_error("no credentials");
      co_return XtreamCredentials{"http://panel.test", "u", "p", ""};
    };
    zapping = std::make_unique<ZappingOverlayChannel>(*container, std::move(reads));
    zapping->install();
  }
  ~ZappingOverlay() override {
    zapping.reset();
    await(container->dispose());
    TokenStorage::resetForTesting();
  }

  // A message from the native side, through the installed channel.
  nlohmann::ordered_json call(const std::string& method, nlohmann::json arguments) {
    auto& channel = static_cast<DetachedMethodChannel&>(zapping->channel());
    const nlohmann::json reply = await(channel.receive(method, std::move(arguments)));
    return nlohmann::ordered_json::parse(reply.get<std::string>());
  }
  void storeRows(const std::string& sourceId, std::vector<LocalChannelsRowPatch> rows) {
    await(container->read(localChannelRepositoryProvider)->diffApply(std::move(rows), sourceId));
  }

  test::TempDir dir;
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ZappingOverlayChannel> zapping;
  std::vector<Channel> category;
  std::vector<std::string> asked;
};

TEST_F(ZappingOverlay, UnknownMethodsAreUnimplementedAndAGuideWithoutGuideIdIsEmpty) {
  auto& channel = static_cast<DetachedMethodChannel&>(zapping->channel());
  try {
    await(channel.receive("openSettings", nlohmann::json::object()));
    FAIL() << "an unknown method answered";
  } catch (const NativeMethodError& e) {
    EXPECT_EQ(e.code(), "UNIMPLEMENTED");
    EXPECT_STREQ(e.what(), "Method openSettings not implemented");
  }
  EXPECT_EQ(call("loadChannelDayEpg", {{"sourceId", "xt"}}).dump(), R"({"programs":[]})");
  EXPECT_EQ(call("loadChannelDayEpg", {{"tvgId", "one.tv"}}).dump(), R"({"programs":[]})");
  // A call without its required text fails.
  EXPECT_THROW(await(channel.receive("getQualityVariants", nlohmann::json::object())),
               std::invalid_argument);
}

TEST_F(ZappingOverlay, TheDayGuideReachesSevenDaysBackUnlessToldAndTwoDaysAhead) {
  auto at = [](int hours) { return kZapNow.add(std::chrono::hours(hours)); };
  std::vector<LocalEpgProgramsRowPatch> rows;
  // Programmes of one hour starting at these offsets, in no particular order.
  for (int h : {24 * 3 - 1, -24 * 8, -24 * 6, -24 * 2 - 12, 24 + 3, 24 * 2 + 1}) {
    auto row = LocalEpgProgramsRowPatch::insert("p" + std::to_string(h), "xt", "one.tv",
                                                "At " + std::to_string(h), at(h), at(h + 1));
    if (h == -24 * 6) row.description = "The oldest one shown";
    rows.push_back(std::move(row));
  }
  await(container->read(localEpgRepositoryProvider)->bulkUpsert(std::move(rows)));

  struct Case {
    nlohmann::json days;
    std::vector<std::string> ids;
  } cases[] = {
      {0, {"p-144", "p-60", "p27"}},
      {nullptr, {"p-144", "p-60", "p27"}},
      {3, {"p-60", "p27"}},
      {2.9, {"p27"}},  // read as 2 days
  };
  for (const Case& c : cases) {
    nlohmann::json arguments{{"sourceId", "xt"}, {"tvgId", "one.tv"}};
    if (!c.days.is_null()) arguments["tvArchiveDays"] = c.days;
    const auto reply = call("loadChannelDayEpg", arguments);
    std::vector<std::string> ids;
    for (const auto& program : reply["programs"]) ids.push_back(program["id"]);
    EXPECT_EQ(ids, c.ids) << c.days.dump();
  }
  const auto first = call("loadChannelDayEpg", {{"sourceId", "xt"}, {"tvgId", "one.tv"}});
  EXPECT_EQ(first["programs"][0].dump(),
            nlohmann::ordered_json({{"id", "p-144"},
                                    {"title", "At -144"},
                                    {"description", "The oldest one shown"},
                                    {"startMs", at(-144).millisecondsSinceEpoch()},
                                    {"endMs", at(-143).millisecondsSinceEpoch()}})
                .dump());
}

TEST_F(ZappingOverlay, QualityVariantsNeedTwoCopiesAndCarryTheirPlayableAddress) {
  auto live = [](const std::string& id, const std::string& source, std::string group,
                 std::string url) {
    auto row = LocalChannelsRowPatch::insert(id, source, "ref-" + id, "live", id, id, 0);
    row.liveGroupKey = Field<std::string>::of(group);
    row.streamUrl = Field<std::string>::of(url);
    row.quality = id == "a" ? "FHD" : "HD";
    return row;
  };
  storeRows("xt", {live("a", "xt", "news", "http://panel.test/live/a.ts"),
                   live("solo", "xt", "solo", "http://panel.test/live/solo.ts")});
  storeRows("m3u", {live("b", "m3u", "news", "http://lists.test/b.m3u8|User-Agent=Box")});

  EXPECT_EQ(call("getQualityVariants", {{"channelId", "solo"}}).dump(), R"({"variants":[]})");

  const auto reply = call("getQualityVariants", {{"channelId", "b"}});
  ASSERT_EQ(reply["variants"].size(), 2u);
  const auto& a = reply["variants"][0];
  const auto& b = reply["variants"][1];
  std::vector<std::string> keys;
  for (const auto& [key, value] : b.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"channelId", "quality", "name", "sourceId",
                                            "sourceName", "tvArchive", "tvArchiveDuration",
                                            "streamUrl", "streamHeaders", "isCurrent"}));
  EXPECT_EQ(a["channelId"], "a");
  EXPECT_EQ(a["quality"], "FHD");
  EXPECT_EQ(a["sourceName"], "Source xt");
  EXPECT_EQ(a["isCurrent"], false);
  EXPECT_EQ(b["isCurrent"], true);
  EXPECT_EQ(b["streamUrl"], "http://lists.test/b.m3u8");
  EXPECT_EQ(b["streamHeaders"].dump(), R"({"User-Agent":"Box"})");
}

TEST_F(ZappingOverlay, CategoryChannelsCarryTheirHeadersCatchUpAndXtreamAccount) {
  M3uPlaybackOptions referer;
  referer.headers = StreamHeaders{{"Referer", "http://options.test/"}, {"X-Option", "1"}};
  referer.catchup = "http://lists.test/archive/{utc}.ts";
  referer.days = 0;  // a template without days is no catch-up
  M3uPlaybackOptions archive;
  archive.catchup = "http://panel.test/timeshift/{utc}.ts";
  archive.correction = -60;
  archive.days = 3;
  M3uPlaybackStore store(*container->read(xtreamUrlBuilderStoresProvider).appMeta);
  await(store.save("m3u", {{m3uPlaybackKey("live", "r1"), referer}}));
  await(store.save("m3u-x", {{"r2", archive}}));

  Channel headed{.id = "c1",
                 .sourceId = "m3u",
                 .sourceLocalRef = "r1",
                 .name = "One",
                 .streamUrl = "http://lists.test/1.ts|Referer=http://url.test/&User-Agent=UA",
                 .type = "live"};
  headed.logoUrl = "http://img.test/1.png";
  Channel exported{.id = "c2",
                   .sourceId = "m3u-x",
                   .sourceLocalRef = "r2",
                   .name = "Two",
                   .streamUrl = "http://panel.test/u/p/2.ts",
                   .type = "live"};
  exported.tvArchive = true;
  exported.tvArchiveDuration = 3;
  exported.tvgId = "two.tv";
  Channel panel{.id = "c3",
                .sourceId = "xt",
                .name = "Three",
                .streamUrl = "http://panel.test/live/u/p/3.ts",
                .type = "live"};
  panel.tvArchive = true;
  panel.xtreamId = 3;
  category = {headed, exported, panel};

  const auto reply = call("loadCategoryChannels", {{"categoryId", "cat-1"}});
  EXPECT_EQ(asked, (std::vector<std::string>{"cat-1"}));
  ASSERT_EQ(reply["channels"].size(), 3u);
  const auto& one = reply["channels"][0];
  EXPECT_EQ(one["streamUrl"], "http://lists.test/1.ts");
  // Options replace the channel's headers and the URL's own replace those.
  EXPECT_EQ(one["streamHeaders"].dump(),
            R"({"Referer":"http://url.test/","X-Option":"1","User-Agent":"UA"})");
  EXPECT_FALSE(one.contains("catchupUrlTemplate"));
  EXPECT_EQ(one["logoUrl"], "http://img.test/1.png");
  EXPECT_FALSE(one.contains("xtreamHost"));

  const auto& two = reply["channels"][1];
  std::vector<std::string> keys;
  for (const auto& [key, value] : two.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "id", "name", "liveGroupKey", "streamUrl", "streamHeaders",
                      "catchupUrlTemplate", "catchupCorrectionSeconds", "tvArchive",
                      "tvArchiveDuration", "sourceId", "tvgId", "xtreamHost", "xtreamUsername",
                      "xtreamPassword", "xtreamStreamId", "catchupUrlMode"}));
  EXPECT_EQ(two["catchupCorrectionSeconds"], -60);
  EXPECT_EQ(two["xtreamStreamId"], "");
  EXPECT_EQ(two["catchupUrlMode"], "xtream_path");
  EXPECT_EQ(two["xtreamUsername"], "u");
  // A source whose account cannot be fetched only loses the Xtream keys.
  EXPECT_FALSE(reply["channels"][2].contains("xtreamHost"));
  EXPECT_EQ(reply["channels"][2]["streamUrl"], "http://panel.test/live/u/p/3.ts");
}

}  // namespace
}  // namespace ombrix
