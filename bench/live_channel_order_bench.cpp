// The live channel order over a catalogue of 60,000 channels in 300
// categories: applying 20,000 remote references over 100 categories in one
// transaction (target: under 300 ms), and a 3-letter search page of the
// channel management screen over a merged selection of 20,000 channels
// (target: each page of 100 under 20 ms median). The baselines, in the same
// run: the same 20,000 positions written by channel id on a bare connection
// (no references to hash and match), and the first page without a search.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "bench_timing.h"
#include "core/live/channel_management_rules.h"
#include "core/live/live_channel_order.h"
#include "data/local/app_database.h"
#include "data/local/db/connection.h"
#include "data/local/repositories/local_live_channel_repository.h"

namespace {

using namespace ombrix;
using ombrix::bench::freshDir;
using ombrix::bench::runToEnd;

constexpr int kChannels = 60000;
constexpr int kCategories = 300;
constexpr int kPerCategory = kChannels / kCategories;  // 200
constexpr int kOrdered = 100;                          // categories with a remote order

const char* const kWords[] = {"Sport", "News", "Movies", "Kids", "Music"};

std::string categoryId(int i) { return "cat" + std::to_string(i); }
std::string sourceOf(int category) { return "s" + std::to_string(category % 3); }

std::unique_ptr<AppDatabase> seeded(const std::filesystem::path& dir) {
  AppDatabaseOptions o;
  o.documentsDirectory = dir / "data";
  o.temporaryDirectory = dir / "tmp";
  auto db = std::make_unique<AppDatabase>(o);
  runToEnd(db->write([](db::Connection& c) {
    c.executeScript("BEGIN");
    db::Statement category = c.prepare(
        "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, "
        "?, 'live', 0)");
    db::Statement channel = c.prepare(
        "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
        "cleaned_name, search_name, quality, source_order, added_at) VALUES (?1, ?2, ?3, 'live', "
        "?4, ?4, lower(?4), 'HD', ?5, 0)");
    db::Statement link =
        c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
    for (int k = 0; k < kCategories; ++k) {
      category.bindText(1, categoryId(k)).bindText(2, sourceOf(k)).bindText(3, categoryId(k));
      category.run();
      for (int i = 0; i < kPerCategory; ++i) {
        const int n = k * kPerCategory + i;
        const std::string id = "ch" + std::to_string(n);
        const std::string name = std::string(kWords[n % 5]) + " " + std::to_string(n);
        channel.bindText(1, id).bindText(2, sourceOf(k)).bindText(3, "ref-" + id);
        channel.bindText(4, name).bindInt(5, i);
        channel.run();
        link.bindText(1, categoryId(k)).bindText(2, id);
        link.run();
      }
    }
    c.executeScript("COMMIT");
    return 0;
  }));
  return db;
}

// 100 orders of 200 references each (every channel of the category, reversed).
std::vector<ChannelOrder> remoteOrders() {
  std::vector<ChannelOrder> orders;
  for (int k = 0; k < kOrdered; ++k) {
    ChannelOrder order{sourceOf(k), categoryId(k), {}};
    for (int i = kPerCategory - 1; i >= 0; --i) {
      order.channelRefs.push_back(
          stableChannelRef("ref-ch" + std::to_string(k * kPerCategory + i)));
    }
    orders.push_back(std::move(order));
  }
  return orders;
}

void BM_ApplyRemoteOrders20kRefs(benchmark::State& state) {
  const auto dir = freshDir("ombrix-bench-live-order-apply");
  auto db = seeded(dir);
  const std::vector<ChannelOrder> orders = remoteOrders();
  bench::timeEachRun(
      state,
      [&] {
        return db->batch(
            [&orders](db::Connection& c) {
              return applyRemoteChannelOrdersOn(c, orders, {}).ordersApplied;
            },
            db::tables("local_channel_categories"));
      },
      [](int applied) { return applied == kOrdered ? nullptr : "orders not applied"; });
  runToEnd(db->close());
}
BENCHMARK(BM_ApplyRemoteOrders20kRefs)->Apply(bench::fiveRunsInMilliseconds);

// Baseline: the clear and the same 20,000 positions by channel id, on a bare
// connection in one transaction.
void BM_BarePositionsByChannelId20k(benchmark::State& state) {
  const auto dir = freshDir("ombrix-bench-live-order-bare");
  auto db = seeded(dir);
  const std::string file = db->databaseFile().string();
  runToEnd(db->close());
  db::Connection c(file);
  for (auto _ : state) {
    c.executeScript("BEGIN");
    c.execute("UPDATE local_channel_categories SET user_order = NULL");
    db::Statement set = c.prepare(
        "UPDATE local_channel_categories SET user_order = ? WHERE category_id = ? AND "
        "channel_id = ?");
    for (int k = 0; k < kOrdered; ++k) {
      for (int i = 0; i < kPerCategory; ++i) {
        set.bindInt(1, kPerCategory - 1 - i).bindText(2, categoryId(k));
        set.bindText(3, "ch" + std::to_string(k * kPerCategory + i));
        set.run();
      }
    }
    c.executeScript("COMMIT");
  }
}
BENCHMARK(BM_BarePositionsByChannelId20k)->Apply(bench::fiveRunsInMilliseconds);

// One page of the management list over a merged selection of 100 categories
// (20,000 channels), merged by quality copy as the screen does; `range(0)`
// is the page index, `query` empty for the baseline.
void managedPage(benchmark::State& state, const char* query) {
  static const auto dir = freshDir("ombrix-bench-live-order-search");
  static auto db = seeded(dir);
  std::vector<std::string> members;
  for (int k = 0; k < kOrdered; ++k) members.push_back(categoryId(k));
  LocalLiveChannelRepository repository(*db);
  const int64_t offset = state.range(0) * 100;
  bench::timeEachRun(
      state,
      [&]() -> QCoro::Task<size_t> {
        auto browsing = repository.browseManagedLiveChannels(members, offset, query);
        std::vector<LocalChannel> page = co_await std::move(browsing);
        co_return deduplicateQualityVariants(std::move(page), members.size()).size();
      },
      [](size_t rows) { return rows == 100 ? nullptr : "not a full page"; });
}
void BM_ManagedSearchPage3Letters(benchmark::State& state) { managedPage(state, "spo"); }
BENCHMARK(BM_ManagedSearchPage3Letters)->Arg(0)->Arg(10)->Apply(bench::fiveRunsInMilliseconds);
void BM_ManagedFirstPageWithoutSearch(benchmark::State& state) { managedPage(state, ""); }
BENCHMARK(BM_ManagedFirstPageWithoutSearch)->Arg(0)->Apply(bench::fiveRunsInMilliseconds);

}  // namespace

int main(int argc, char** argv) { return ombrix::bench::runBenchmarks(argc, argv); }
