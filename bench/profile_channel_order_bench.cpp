// Copying a profile's device channel order to a new profile: 20,000 ordered
// rows, under the catalogue write mutex in one transaction (target: under
// 100 ms), applied from the live catalogue and copied from stored rows. The
// baseline is the same INSERT … SELECT run directly on one connection,
// without the database layer, the mutex or the transaction.
#include <benchmark/benchmark.h>

#include <string>

#include <QCoreApplication>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/profiles/profile_duplication.h"
#include "data/local/app_database.h"
#include "data/local/db/connection.h"

namespace {

using namespace ombrix;
using ombrix::bench::freshDir;
using ombrix::bench::runToEnd;

constexpr int kRows = 20000;
constexpr const char* kSource = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kNew = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// A database whose live catalogue has kRows ordered links (and as many
// without order), and whose source profile has kRows stored order rows.
std::unique_ptr<AppDatabase> seeded(const std::filesystem::path& dir, bool applied) {
  AppDatabaseOptions o;
  o.documentsDirectory = dir / "data";
  o.temporaryDirectory = dir / "tmp";
  auto db = std::make_unique<AppDatabase>(o);
  runToEnd(db->write([applied](db::Connection& c) {
    c.executeScript("BEGIN");
    for (int i = 0; i < 2 * kRows; ++i) {
      const std::string channel = "ch" + std::to_string(i);
      const std::string category = "cat" + std::to_string(i % 300);
      c.execute(
          "INSERT INTO local_channel_categories (channel_id, category_id, user_order) "
          "VALUES (?, ?, ?)",
          std::vector<db::SqlValue>{channel, category,
                                    i < kRows ? db::SqlValue(int64_t(i)) : db::SqlValue()});
      if (i < kRows) {
        c.execute(
            "INSERT INTO local_channel_profile_order (profile_id, channel_id, category_id, "
            "user_order) VALUES (?, ?, ?, ?)",
            std::vector<db::SqlValue>{kSource, channel, category, int64_t(i)});
      }
    }
    c.execute("INSERT INTO local_app_meta (key, value) VALUES ('last_channel_state_profile', ?)",
              std::vector<db::SqlValue>{applied ? kSource : "someone-else"});
    c.executeScript("COMMIT");
    return 0;
  }));
  return db;
}

void BM_CopyDeviceChannelOrder20k(benchmark::State& state) {
  const bool applied = state.range(0) != 0;
  const auto dir = freshDir("ombrix-bench-profile-order");
  auto db = seeded(dir, applied);
  for (auto _ : state) {
    runToEnd(copyDeviceChannelOrder(*db, kSource, kNew));
  }
  const auto copied = runToEnd(db->select(
      "SELECT count(*) FROM local_channel_profile_order WHERE profile_id = ?", db::args(kNew)));
  if (copied[0][0].asInt() != kRows) state.SkipWithError("wrong number of rows copied");
  state.SetItemsProcessed(state.iterations() * kRows);
  runToEnd(db->close());
}
BENCHMARK(BM_CopyDeviceChannelOrder20k)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("applied")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Baseline: the same delete and copy on a bare connection, autocommit.
void BM_BareInsertSelect20k(benchmark::State& state) {
  const auto dir = freshDir("ombrix-bench-profile-order-bare");
  auto db = seeded(dir, true);
  const std::string file = db->databaseFile().string();
  runToEnd(db->close());
  db::Connection c(file);
  for (auto _ : state) {
    c.execute("DELETE FROM local_channel_profile_order WHERE profile_id = ?",
              std::vector<db::SqlValue>{kNew});
    c.execute(
        "INSERT INTO local_channel_profile_order (profile_id, channel_id, category_id, "
        "user_order) SELECT ?, channel_id, category_id, user_order FROM "
        "local_channel_categories WHERE user_order IS NOT NULL",
        std::vector<db::SqlValue>{kNew});
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareInsertSelect20k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
