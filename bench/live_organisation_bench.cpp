// The live organisation over a catalogue of 60,000 live channels in 600
// categories. Targets: a profile switch's channel user-state sync (the
// previous profile's 20,000 ordered links saved, the next one's put back,
// every rename and hidden flag cleared, 2,000 backend states written) under
// 500 ms median; the hidden channels of 300 hidden categories (30,000 ids)
// under 20 ms. The baseline is the bare select of those links on one
// connection, without the database layer or the cells.
#include <benchmark/benchmark.h>

#include <string>

#include <QCoreApplication>

#include "bench_support.h"
#include "bench_timing.h"
#include "data/local/app_database.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/local_channel_user_state_repository.h"
#include "providers/hidden_category_cells.h"
#include "support/app_database_override.h"

namespace {

using namespace ombrix;
using ombrix::bench::freshDir;
using ombrix::bench::runToEnd;

constexpr int kChannels = 60000;
constexpr int kCategories = 600;
constexpr int kOrdered = 20000;
constexpr int kStates = 2000;
constexpr int kHiddenCategories = 300;
constexpr const char* kProfiles[] = {"7c9e6679-7425-40de-944b-e07fc1f90ae7",
                                     "0f8fad5b-d9cb-469f-a165-70867728950e"};

std::string categoryOf(int channel) { return "cat" + std::to_string(channel % kCategories); }

// The catalogue, its links (the first kOrdered with a custom position) and
// both profiles' saved positions; the rows carry the first profile.
void seed(AppDatabase& db) {
  runToEnd(db.batch([](db::Connection& c) {
    db::Statement ch = c.prepare(
        "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
        "cleaned_name, search_name, quality, source_order, added_at, live_group_key) VALUES "
        "(?1, ?2, ?1, 'live', ?3, ?3, lower(?3), 'HD', ?4, 0, ?5)");
    db::Statement link = c.prepare(
        "INSERT INTO local_channel_categories (channel_id, category_id, user_order) VALUES (?, "
        "?, ?)");
    db::Statement saved = c.prepare(
        "INSERT INTO local_channel_profile_order (profile_id, channel_id, category_id, "
        "user_order) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kChannels; ++i) {
      const std::string id = "ch" + std::to_string(i);
      const std::string source = "s" + std::to_string(i % 3);
      // Two copies share each group key.
      const std::string group = "g" + std::to_string(i / 2);
      ch.bindText(1, id)
          .bindText(2, source)
          .bindText(3, "Channel " + std::to_string(i))
          .bindInt(4, i)
          .bindText(5, group);
      ch.run();
      link.bindText(1, id).bindText(2, categoryOf(i));
      if (i < kOrdered) {
        link.bindInt(3, i);
      } else {
        link.bindNull(3);
      }
      link.run();
      if (i < kOrdered) {
        saved.bindText(1, kProfiles[1])
            .bindText(2, id)
            .bindText(3, categoryOf(i))
            .bindInt(4, kOrdered - i);
        saved.run();
      }
    }
    c.execute(
        "INSERT INTO local_app_meta (key, value) VALUES (?, ?)",
        std::vector<db::SqlValue>{LocalChannelUserStateRepository::kLastProfileKey, kProfiles[0]});
    return 0;
  }));
}

std::vector<ChannelUserState> statesOf(int profile) {
  std::vector<ChannelUserState> states;
  states.reserve(kStates);
  for (int i = 0; i < kStates; ++i) {
    const int channel = i * (kChannels / kStates);
    ChannelUserState s;
    s.sourceId = "s" + std::to_string(channel % 3);
    s.channelKey = "g" + std::to_string(channel / 2);
    s.isHidden = (i + profile) % 2 == 0;
    if (i % 3 == 0) s.rename = "Renamed " + std::to_string(i);
    states.push_back(std::move(s));
  }
  return states;
}

struct Catalogue {
  std::filesystem::path dir;
  std::unique_ptr<AppDatabase> db;
  explicit Catalogue(const char* name) : dir(freshDir(name)) {
    AppDatabaseOptions o;
    o.documentsDirectory = dir / "data";
    o.temporaryDirectory = dir / "tmp";
    db = std::make_unique<AppDatabase>(o);
    seed(*db);
  }
  ~Catalogue() {
    try {
      runToEnd(db->close());
    } catch (...) {
      // The figures are taken; a failing close changes none of them.
    }
  }
};

// Each iteration is one switch, alternating between the two profiles.
void BM_ProfileSwitchUserStateSync(benchmark::State& state) {
  Catalogue catalogue("ombrix-bench-channel-user-state");
  LocalChannelUserStateRepository repository(*catalogue.db);
  const std::vector<ChannelUserState> states[] = {statesOf(0), statesOf(1)};
  int active = 0;
  for (auto _ : state) {
    const int next = 1 - active;
    const bool changed = runToEnd(repository.synchronize(
        LocalChannelUserStateRepository::ProfileSwap{kProfiles[active], kProfiles[next]},
        states[next]));
    if (!changed) state.SkipWithError("the switch changed nothing");
    active = next;
  }
  const auto ordered = runToEnd(catalogue.db->select(
      "SELECT count(*) FROM local_channel_categories WHERE user_order IS NOT NULL"));
  if (ordered[0][0].asInt() != kOrdered) state.SkipWithError("positions lost in the switches");
}
BENCHMARK(BM_ProfileSwitchUserStateSync)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HiddenChannelIds300Categories(benchmark::State& state) {
  const auto dir = freshDir("ombrix-bench-hidden-channels");
  std::set<std::string> hidden;
  for (int i = 0; i < kHiddenCategories; ++i) hidden.insert(categoryOf(i * 2));
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(dir));
  overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData(hidden));
  auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  seed(*container->read(appDatabaseProvider));
  size_t count = 0;
  for (auto _ : state) {
    container->invalidate(hiddenChannelIdsProvider);
    count = runToEnd(container->read(hiddenChannelIdsProvider.future()))->size();
  }
  if (count != size_t(kChannels / 2)) state.SkipWithError("wrong number of hidden channels");
  runToEnd(container->dispose());
}
BENCHMARK(BM_HiddenChannelIds300Categories)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Baseline: the same links selected on a bare connection.
void BM_BareHiddenLinkSelect(benchmark::State& state) {
  Catalogue catalogue("ombrix-bench-hidden-channels-bare");
  const std::string file = catalogue.db->databaseFile().string();
  std::string in;
  std::vector<db::SqlValue> args;
  for (int i = 0; i < kHiddenCategories; ++i) {
    in += i ? ",?" : "?";
    args.emplace_back(categoryOf(i * 2));
  }
  db::Connection c(file);
  for (auto _ : state) {
    auto rows =
        c.select("SELECT DISTINCT channel_id FROM local_channel_categories WHERE category_id IN (" +
                     in + ")",
                 args);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_BareHiddenLinkSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
