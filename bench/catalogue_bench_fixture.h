#pragma once

// A catalogue the size of a large account, shared by the catalogue benchmarks:
// two sources ("s1", "s2") with 60,000 live channels, 200,000 films and 40,000
// series over some hundreds of categories per type, and a 1,000,000-row guide
// over the live channels. Rows are written once, in one transaction with the
// full-text triggers dropped and the stored browse order rebuilt at the end,
// the way bulk writers do.
//
// Shape, so that readers can be checked against it:
// - every item belongs to one category of its own source; categories of a
//   type alternate between the sources and are named "<Type> <n>" (so the
//   same name occurs once per type), display order n;
// - films and series: every fifth title has no TMDB id, every fourth row
//   repeats the TMDB id of an earlier title in another quality;
// - live channels carry the guide id "tvg<n>" and the guide holds the same
//   number of half-hour programmes for each, one of them on air when the
//   fixture is built;
// - with `hiddenRows` > 0, that many further films sit in categories listed
//   in `hiddenCategoryIds` (ids "hidden-movie-<n>" of "s1");
// - with `liveSources` > 2, live category n belongs to source n % liveSources
//   and is named "Live <n / liveSources>", so that every live name occurs
//   once per source; with `largeLiveCategory` > 0, the categories 0 …
//   liveSources - 1 (one name across the sources) carry that many channels
//   each and the other live channels spread over the rest;
// - with `topicLiveNames`, every live category from `liveSources` on is named
//   after a topic of the live home ("Sports <n / 36>", "News …", …, taken
//   in turn), so that the live home finds its topic rails.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/local/app_database.h"
#include "data/local/browse_title_order.h"
#include "data/local/schema_migrations.h"

namespace ombrix::bench {

struct CatalogueBenchOptions {
  int live = 60000;
  int films = 200000;
  int series = 40000;
  int categoriesPerType = 400;  // across both sources
  int guideRows = 1000000;
  int hiddenRows = 0;
  int hiddenCategories = 20;
  int liveSources = 2;
  int largeLiveCategory = 0;
  bool topicLiveNames = false;
  // A folder under the temporary folder, emptied first.
  std::string folder = "ombrix-bench-catalogue";
};

class CatalogueBenchFixture {
 public:
  static constexpr int64_t kSlot = 1800;

  explicit CatalogueBenchFixture(const CatalogueBenchOptions& options = {})
      : options_(options),
        now_(std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count()) {
    AppDatabaseOptions o;
    o.documentsDirectory = freshDir(options.folder.c_str());
    db = std::make_shared<AppDatabase>(o);
    runToEnd(db->batch([this](db::Connection& c) {
      fill(c);
      return 0;
    }));
  }

  const CatalogueBenchOptions& options() const { return options_; }
  // When the fixture was built: every channel's guide has a programme on air
  // then (the middle one), and items were added within the 58 days before.
  int64_t nowSeconds() const { return now_; }
  int64_t guideStartSeconds() const {
    const int perChannel = options_.live > 0 ? options_.guideRows / options_.live : 0;
    return (now_ / kSlot) * kSlot - (perChannel / 2) * kSlot;
  }
  static std::string categoryId(const std::string& type, int n) {
    return type + "-cat-" + std::to_string(n);
  }
  // The source of category n of a type.
  static const char* sourceOfCategory(int n) { return n % 2 == 0 ? "s1" : "s2"; }
  std::string sourceOfLiveCategory(int n) const {
    return options_.liveSources > 2 ? "s" + std::to_string(n % options_.liveSources + 1)
                                    : sourceOfCategory(n);
  }
  // The live category of live channel n.
  int liveCategoryOf(int n) const {
    const int large = options_.largeLiveCategory * options_.liveSources;
    if (options_.largeLiveCategory <= 0) return n % options_.categoriesPerType;
    if (n < large) return n % options_.liveSources;
    return options_.liveSources + (n - large) % (options_.categoriesPerType - options_.liveSources);
  }
  std::vector<std::string> liveSourceIds() const {
    std::vector<std::string> ids;
    for (int i = 1; i <= std::max(2, options_.liveSources); ++i)
      ids.push_back("s" + std::to_string(i));
    return ids;
  }

  std::shared_ptr<AppDatabase> db;
  const std::vector<std::string> sources{"s1", "s2"};
  std::set<std::string> hiddenCategoryIds;

 private:
  static std::string nameOf(std::mt19937& rng) {
    static const char* syl[] = {"ka",  "lo", "mar", "ti",  "ben", "sa",  "ro", "vel", "do", "na",
                                "gri", "fe", "lu",  "pan", "zo",  "ter", "mi", "cor", "ha", "ste"};
    std::uniform_int_distribution<int> s(0, 19), len(2, 3);
    std::string out;
    const int words = len(rng);
    for (int w = 0; w < words; ++w) {
      if (w) out += ' ';
      const int n = len(rng);
      for (int i = 0; i < n; ++i) out += syl[s(rng)];
    }
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
  }

  static constexpr const char* kTopicNames[] = {"Sports",  "News",   "Kids",      "Music",
                                                "Cinema",  "Series", "Docs",      "Religion",
                                                "Regions", "Radio",  "Lifestyle", "Animation"};

  std::string liveCategoryName(int n) const {
    if (options_.topicLiveNames && n >= options_.liveSources) {
      return std::string(kTopicNames[n % 12]) + " " + std::to_string(n / 36);
    }
    return "Live " + std::to_string(options_.liveSources > 2 ? n / options_.liveSources : n);
  }

  static std::string capitalised(const std::string& type) {
    std::string out = type;
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
  }

  void fill(db::Connection& c) {
    SchemaMigrations::dropFts5Triggers(c);
    db::Statement cat = c.prepare(
        "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, ?, "
        "?, ?)");
    const int cats = options_.categoriesPerType;
    for (const char* type : {"live", "movie", "series"}) {
      const bool sharedNames = std::string(type) == "live" && options_.liveSources > 2;
      for (int n = 0; n < cats; ++n) {
        const bool live = std::string(type) == "live";
        cat.bindText(1, categoryId(type, n))
            .bindText(2, sharedNames ? sourceOfLiveCategory(n) : sourceOfCategory(n))
            .bindText(3, live ? liveCategoryName(n) : capitalised(type) + " " + std::to_string(n))
            .bindText(4, type)
            .bindInt(5, n);
        cat.run();
      }
    }
    for (int n = 0; n < (options_.hiddenRows > 0 ? options_.hiddenCategories : 0); ++n) {
      const std::string id = "hidden-movie-" + std::to_string(n);
      hiddenCategoryIds.insert(id);
      cat.bindText(1, id)
          .bindText(2, "s1")
          .bindText(3, "Hidden " + std::to_string(n))
          .bindText(4, "movie")
          .bindInt(5, cats + n);
      cat.run();
    }

    db::Statement ch = c.prepare(
        "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
        "cleaned_name, search_name, year, quality, tmdb_id, source_order, added_at, tvg_id, "
        "source_rating, live_group_key, stream_url) VALUES (?1, ?2, ?1, ?3, ?4, ?4, lower(?4), "
        "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    db::Statement link =
        c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
    const char* qualities[] = {"HD", "FHD", "4K", "SD", ""};
    int64_t order = 0;
    auto insert = [&](const std::string& id, const std::string& type, int n,
                      const std::string& category, const std::string& source) {
      const bool live = type == "live";
      const int title = n % 4 == 3 ? n / 2 : n;  // every fourth row repeats a title
      std::mt19937 nameRng(static_cast<unsigned>(title * 3 + (type == "series" ? 1 : 0)));
      const std::string name = nameOf(nameRng);
      ch.bindText(1, id).bindText(2, source).bindText(3, type).bindText(4, name);
      ch.bindInt(5, 1960 + title % 60).bindText(6, qualities[n % 5]);
      if (live || title % 5 == 0) {
        ch.bindNull(7);
      } else {
        ch.bindInt(7, (type == "series" ? 5'000'000 : 100'000) + title);
      }
      ch.bindInt(8, order++).bindInt(9, now_ - (n * 37LL) % 5'000'000);
      ch.bindText(10, live ? "tvg" + std::to_string(n) : "");
      ch.bindDouble(11, (title % 100) / 10.0);
      ch.bindText(12, live ? name : "");
      ch.bindText(13, "http://bench.example/" + type + "/" + id);
      ch.run();
      link.bindText(1, category).bindText(2, id);
      link.run();
    };
    struct Kind {
      const char* type;
      int count;
    };
    for (const Kind& k : {Kind{"live", options_.live}, Kind{"movie", options_.films},
                          Kind{"series", options_.series}}) {
      const bool live = std::string(k.type) == "live";
      for (int n = 0; n < k.count; ++n) {
        const int category = live ? liveCategoryOf(n) : n % cats;
        insert(std::string(k.type).substr(0, 1) + std::to_string(n), k.type, n,
               categoryId(k.type, category),
               live ? sourceOfLiveCategory(category) : sourceOfCategory(category));
      }
    }
    for (int n = 0; n < options_.hiddenRows; ++n) {
      insert("h" + std::to_string(n), "movie", options_.films + n,
             "hidden-movie-" + std::to_string(n % options_.hiddenCategories), "s1");
    }
    c.execute(
        "INSERT INTO local_channels_fts(rowid, channel_id, search_name) SELECT rowid, id, "
        "search_name FROM local_channels WHERE search_name IS NOT NULL");
    SchemaMigrations::createFts5Triggers(c);

    db::Statement ep = c.prepare(
        "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    const int perChannel = options_.live > 0 ? options_.guideRows / options_.live : 0;
    for (int n = 0; n < options_.live; ++n) {
      const std::string tvg = "tvg" + std::to_string(n);
      const std::string source = sourceOfLiveCategory(liveCategoryOf(n));
      for (int p = 0; p < perChannel; ++p) {
        const int64_t start = guideStartSeconds() + p * kSlot;
        ep.bindText(1, tvg + "-" + std::to_string(p))
            .bindText(2, source)
            .bindText(3, tvg)
            .bindText(4, "Programme " + std::to_string(p))
            .bindInt(5, start)
            .bindInt(6, start + kSlot);
        ep.run();
      }
    }
    BrowseTitleOrder::refreshStale(c);
    c.execute("ANALYZE");
  }

  CatalogueBenchOptions options_;
  int64_t now_;
};

}  // namespace ombrix::bench
