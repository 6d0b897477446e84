// Opening a live channel: the route payload of a live request with a
// 2,000-channel zapping list encoded and decoded (target: under 20 ms
// median each), and the copy choice by a saved quality in a merged
// category of 3 sources over a real catalogue database (target: under
// 10 ms median).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/live/live_tv_navigation.h"
#include "core/player/channel_route_extra_codec.h"
#include "core/preferences/token_storage.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace {

using namespace ombrix;
using bench::runToEnd;

// Channels are dealt to three sources in turn: channel 7 belongs to `src-1`. The optional texts
// are filled in too, so the list entries aren't nearly empty.
Channel listed(int i) {
  Channel c{.id = "ch-" + std::to_string(i),
            .sourceId = "src-" + std::to_string(i % 3),
            .name = "Channel number " + std::to_string(i),
            .streamUrl = "http://panel.example:8080/live/user/pass/" + std::to_string(i) + ".ts",
            .type = "live",
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0, true)};
  c.logoUrl = "http://img.example/logo/" + std::to_string(i) + ".png";
  c.groupTitle = "News";
  c.tvgId = "channel" + std::to_string(i) + ".example";
  c.liveGroupKey = "group-" + std::to_string(i);
  c.quality = "FHD";
  return c;
}

// Needs at least 8 channels, since entry 7 is read without a check as the channel being opened.
PlaybackRequest liveRequest(int channels) {
  std::vector<Channel> list;
  list.reserve(static_cast<size_t>(channels));
  for (int i = 0; i < channels; ++i) list.push_back(listed(i));
  PlaybackRequest request;
  request.set("streamUrl", list[7].streamUrl);
  request.set("title", list[7].name);
  request.set("channelId", list[7].id);
  request.set("sourceId", list[7].sourceId);
  request.set("liveGroupKey", *list[7].liveGroupKey);
  request.set("isLive", true);
  // The list is moved into the request, so everything read from `list[7]` has to be set before
  // this. The index below points at that same entry.
  request.set("liveChannels", std::move(list));
  request.set("liveInitialIndex", int64_t{7});
  request.set("liveCategoryId", std::string("cat-0,cat-1,cat-2"));
  return request;
}

// The request is built once, before the loop, so that only the encoding is timed.
void BM_EncodeLiveRequest(benchmark::State& state) {
  // The map the player route is pushed with.
  const std::any extra = liveRequest(static_cast<int>(state.range(0))).toExtra();
  for (auto _ : state) benchmark::DoNotOptimize(ChannelRouteExtraCodec::encode(extra));
}
BENCHMARK(BM_EncodeLiveRequest)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The input is made by the encoder itself before the loop, so decoding works on the same form that
// encoding gives, and only the decoding is timed.
void BM_DecodeLiveRequest(benchmark::State& state) {
  const nlohmann::json plain =
      ChannelRouteExtraCodec::encode(liveRequest(static_cast<int>(state.range(0))).toExtra());
  for (auto _ : state) benchmark::DoNotOptimize(ChannelRouteExtraCodec::decode(plain));
}
BENCHMARK(BM_DecodeLiveRequest)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 3 sources of 2,000 live channels each, every channel in all three with a
// category of its own per source; the saved quality points at source 2.
void BM_ResolveSavedQualityMerged(benchmark::State& state) {
  // Declared before the container and the database, so the folder is removed only after both are
  // gone.
  test::TempDir dir;
  // In-memory stores keep the saved quality out of any real preferences. They must be configured
  // before the preference is saved below.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(dir.path()));
  state::ProviderContainer container(std::move(overrides));
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  runToEnd(db->batch([](db::Connection& c) {
    // Numbered parameters are reused: `?1` fills both the id and the source's own reference, `?3`
    // all three names. Seven binds thus fill ten of the twelve columns; the type and the added
    // time are fixed.
    db::Statement ch = c.prepare(
        "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
        "cleaned_name, search_name, quality, source_order, added_at, live_group_key, stream_url) "
        "VALUES (?1, ?2, ?1, 'live', ?3, ?3, ?3, ?4, ?5, 0, ?6, ?7)");
    db::Statement link =
        c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
    for (int s = 0; s < 3; ++s) {
      for (int i = 0; i < 2000; ++i) {
        // Two qualities for each channel in each source give 3 × 2,000 × 2 = 12,000 channels, with
        // one category link each. The group key has no source in it, so `group-700` ties six
        // copies together: FHD and HD in each of three sources.
        for (const char* quality : {"FHD", "HD"}) {
          const std::string id = "s" + std::to_string(s) + "-" + std::to_string(i) + "-" + quality;
          ch.bindText(1, id)
              .bindText(2, "src-" + std::to_string(s))
              .bindText(3, "Channel " + std::to_string(i))
              .bindText(4, quality)
              .bindInt(5, i)
              .bindText(6, "group-" + std::to_string(i))
              .bindText(7, "http://panel.example/live/" + id + ".ts");
          ch.run();
          link.bindText(1, "cat-" + std::to_string(s)).bindText(2, id);
          link.run();
        }
      }
    }
    return 0;
  }));
  // The quality is saved in lower case while the rows hold `FHD`; the check in the loop expects
  // the two to match.
  runToEnd(TokenStorage::saveLiveQualityPreference("group-700", "fhd", "src-2"));
  // Apart from the database, the services answer at once from memory: three active sources,
  // nothing hidden, no priorities, every source usable. The time is therefore that of the choice
  // and its database reads. `database` is a raw pointer, so `db` has to stay alive through the
  // loop.
  LiveQualityServices services;
  services.database = db.get();
  services.sources = []() -> QCoro::Task<std::vector<Source>> {
    std::vector<Source> sources;
    sources.reserve(3);
    for (int s = 0; s < 3; ++s) {
      sources.push_back(Source{.id = "src-" + std::to_string(s),
                               .name = "Panel " + std::to_string(s),
                               .isActive = true});
    }
    co_return sources;
  };
  services.hiddenChannelIds = []() -> QCoro::Task<std::shared_ptr<const std::set<std::string>>> {
    co_return std::make_shared<const std::set<std::string>>();
  };
  services.sourcePriorities = []() -> QCoro::Task<SourcePriorityMap> { co_return {}; };
  // Answers with no choice, so a run can't wait for a user.
  services.showPicker = [](LiveQualityPickerRequest) -> QCoro::Task<std::optional<QualityVariant>> {
    co_return std::nullopt;
  };
  services.canUseSource = [](const std::string&) { return true; };
  LocalChannelRepository repository(*db);
  // The row was inserted above, so the result is dereferenced without a check. The variant count
  // of 6 agrees with the six copies that share this group key.
  Channel opened = channelFromLocal(*runToEnd(repository.findById("s0-700-FHD")))
                       .copyWith({.qualityVariantCount = 6});
  // A bare object is enough as the view here; the context holds only a pointer to it, so it must
  // outlive the loop.
  QObject view;
  LaunchContext context;
  context.view = &view;
  for (auto _ : state) {
    std::optional<Channel> chosen = runToEnd(
        resolveLiveQualityChannel(context, services, std::string("cat-0,cat-1,cat-2"), opened));
    // The opened copy is from source 0, so getting `s2-700-FHD` shows that the saved source and
    // quality decided. Any other answer, or none, is reported as an error instead of a time.
    if (!chosen || chosen->id != "s2-700-FHD") state.SkipWithError("wrong copy");
  }
  // The local reference is given up before the container is disposed, and the disposal runs to its
  // end while the folder still exists. `services` and `repository` must not be used after this.
  db.reset();
  runToEnd(container.dispose());
}
BENCHMARK(BM_ResolveSavedQualityMerged)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
