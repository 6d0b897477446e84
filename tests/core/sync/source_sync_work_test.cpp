/*
 * Checks how the planner decides which sources need a sync and for which content types, all
 * measured against one fixed instant. The main test is a table: each row changes an active, synced
 * source and the facts about it, workFor plans that one source, and the result is compared with
 * the expected types. The other tests cover the order of the work, its split into background and
 * foreground, and the stricter rules for background work.
 */
#include "core/sync/source_sync_work.h"

#include <gtest/gtest.h>

#include "core/sync/catalog_background_sync.h"

namespace ombrix::test {
namespace {

using Type = CatalogueContentType;

// A fixed instant makes every age exact, so limits can be tested to the minute without depending
// on the real clock.
const DateTime kNow = DateTime::utc(2026, 3, 10, 12);
// Works in microseconds: hoursAgo(5, 59) is 359 minutes, or 21,540,000,000 microseconds before
// kNow.
DateTime hoursAgo(int64_t hours, int64_t minutes = 0) {
  return DateTime::fromMicrosecondsSinceEpoch(
      kNow.microsecondsSinceEpoch() - (hours * 60 + minutes) * 60'000'000LL, true);
}

// Active but without any interval or version. Such a source is not due once it is synced, so a row
// has to add the reason for work itself.
Source source(const std::string& id, SourceKind kind = SourceKind::xtream) {
  Source s;
  s.id = id;
  s.isActive = true;
  s.sourceType = kind;
  return s;
}

// The facts of one source; every map starts empty, the source is synced.
struct Facts {
  LastSyncedByType lastSynced;
  std::map<std::string, DateTime> lastFailed;
  std::map<std::string, int64_t> connections, definitions;
  std::set<std::string> synced{"s"};
  SourceSyncWorkOptions options;
};

// Takes the facts by value, so setting the time here does not touch the caller's copy. One source
// can give at most one item, and an empty result becomes nullopt.
std::optional<SourceSyncWorkItem> workFor(const Source& s, Facts facts) {
  facts.options.now = kNow;
  auto work = sourceSyncWorkItems({s}, facts.lastSynced, facts.lastFailed, facts.connections,
                                  facts.definitions, facts.synced, facts.options);
  EXPECT_LE(work.size(), 1u);
  if (work.empty()) return std::nullopt;
  return work.front();
}

const CatalogueContentTypeSet kAll{Type::live, Type::movie, Type::series};

TEST(SourceSyncWork, DueRulesDecideInOrder) {
  struct Case {
    const char* name;
    std::function<void(Source&, Facts&)> setUp;
    std::optional<CatalogueContentTypeSet> expected;  // none: nothing due
    bool pushOnly = false;
  };
  // Clearing the synced set makes a full sync due by itself. A row that clears it and still
  // expects nothing therefore proves that an earlier rule, such as inactive, server-side sync or
  // recent failure, wins over it.
  const std::vector<Case> cases{
      {"inactive, never synced",
       [](Source& s, Facts& f) {
         s.isActive = false;
         f.synced.clear();
       },
       std::nullopt},
      {"server-side content sync with fresh progress",
       [](Source& s, Facts& f) {
         f.synced.clear();
         s.contentSyncInProgress = true;
         // Five minutes counts as fresh and the eleven minutes of the next row as stale, so the
         // limit lies between the two.
         s.syncUpdatedAt = hoursAgo(0, 5);
       },
       std::nullopt},
      {"server-side live sync with stale progress counts as none",
       [](Source& s, Facts& f) {
         f.synced.clear();
         s.liveSyncInProgress = true;
         s.syncUpdatedAt = hoursAgo(0, 11);
       },
       kAll},
      {"failure 5 h 59 min ago",
       [](Source&, Facts& f) {
         f.synced.clear();
         f.lastFailed["s"] = hoursAgo(5, 59);
       },
       std::nullopt},
      {"failure exactly 6 h ago",
       [](Source&, Facts& f) {
         // Together with the row before, this fixes the edge: 5 h 59 min still holds the source
         // back, exactly 6 h no longer does.
         f.synced.clear();
         f.lastFailed["s"] = hoursAgo(6);
       },
       kAll},
      {"never synced, no intervals", [](Source&, Facts& f) { f.synced.clear(); }, kAll},
      {"connection version raised, no intervals",
       [](Source& s, Facts& f) {
         s.connectionVersion = 3;
         f.connections["s"] = 2;
       },
       kAll},
      {"connection version equal: interval rules",
       [](Source& s, Facts& f) {
         s.connectionVersion = 3;
         f.connections["s"] = 3;
         // The definition version is raised as well, from 1 to 9, but is ignored: with a
         // connection version on both sides, only that one is compared.
         s.definitionVersion = 9;
         f.definitions["s"] = 1;
       },
       std::nullopt},
      {"connection version absent: definition versions decide",
       [](Source& s, Facts& f) {
         // A stored connection version alone does not count when the source itself has none. The
         // definition versions are compared instead, and 2 is above 1.
         f.connections["s"] = 3;
         s.definitionVersion = 2;
         f.definitions["s"] = 1;
       },
       kAll},
      {"per-type intervals: live due only",
       [](Source& s, Facts& f) {
         s.autoSyncLiveEveryDays = 1;
         s.autoSyncMovieEveryDays = 3;
         // Live is 30 h old against an interval of 24 h and so is due. Movies are 48 h old against
         // 72 h and are not. Series has no interval of any kind and is left out.
         f.lastSynced["s"] = {{Type::live, hoursAgo(30)}, {Type::movie, hoursAgo(48)}};
       },
       CatalogueContentTypeSet{Type::live}},
      {"general interval for types without their own, unknown last sync",
       [](Source& s, Facts& f) {
         s.autoSyncEveryDays = 2;
         s.autoSyncLiveEveryDays = 7;
         // Live uses its own 7 days and not the general 2, so 24 h is too recent. Movies fall back
         // to 48 h and miss it by one hour. Series has no known last sync, which counts as due.
         f.lastSynced["s"] = {{Type::live, hoursAgo(24)}, {Type::movie, hoursAgo(47)}};
       },
       CatalogueContentTypeSet{Type::series}},
      {"live on start-up at start-up",
       [](Source& s, Facts&) {
         s.autoSyncLiveEveryDays = 30;
         s.autoSyncLiveOnStartup = true;
       },
       CatalogueContentTypeSet{Type::live}},
      {"live on start-up already requested",
       [](Source& s, Facts& f) {
         s.autoSyncLiveEveryDays = 30;
         s.autoSyncLiveOnStartup = true;
         // The last live sync is unknown here, which would be due under the interval rule. Nothing
         // is planned, so the start-up flag takes live out of that rule.
         f.options.requestedStartupTypesBySource["s"] = {Type::live};
       },
       std::nullopt},
      {"live on start-up during a re-evaluation, interval run out",
       [](Source& s, Facts& f) {
         s.autoSyncLiveEveryDays = 1;
         s.autoSyncLiveOnStartup = true;
         // 100 h is far beyond the one-day interval, yet live is not due: with the start-up flag
         // set, it is refreshed at start-up only.
         f.lastSynced["s"] = {{Type::live, hoursAgo(100)}};
         f.options.includeStartupRefresh = false;
       },
       std::nullopt},
      {"on-start-up flag without an interval",
       [](Source& s, Facts&) { s.autoSyncMovieOnStartup = true; }, std::nullopt},
      {"M3U due by interval syncs everything",
       [](Source& s, Facts& f) {
         s.sourceType = SourceKind::m3u;
         s.autoSyncEveryDays = 1;
         // Live is one hour past its 24 h, and the work covers all types, because an M3U source is
         // not split by type.
         f.lastSynced["s"] = {{Type::live, hoursAgo(25)}};
       },
       kAll},
      {"M3U on start-up",
       [](Source& s, Facts&) {
         s.sourceType = SourceKind::m3u;
         s.autoSyncEveryDays = 5;
         s.autoSyncLiveOnStartup = true;
       },
       kAll},
      {"M3U without a general interval, whatever its flags",
       [](Source& s, Facts&) {
         s.sourceType = SourceKind::m3u;
         // For M3U the per-type interval and the start-up flag have no effect by themselves. Only
         // the general interval switches automatic syncing on.
         s.autoSyncLiveEveryDays = 1;
         s.autoSyncLiveOnStartup = true;
       },
       std::nullopt},
      {"not due, missing from the profile's synced sources: push only",
       [](Source&, Facts& f) { f.options.currentProfileSyncedSourceIds = std::set<std::string>{}; },
       CatalogueContentTypeSet{}, true},
      {"not due, already synced for the profile",
       [](Source&, Facts& f) {
         // A set is given and contains the source, so no push is needed. The earlier rows leave
         // this option unset, which also gives no push-only work, unlike the empty set of the row
         // before.
         f.options.currentProfileSyncedSourceIds = std::set<std::string>{"s"};
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source s = source("s");
    Facts facts;
    c.setUp(s, facts);
    const auto item = workFor(s, facts);
    // Must hold before the expected types are dereferenced below. Rows that expect nothing stop at
    // the continue.
    ASSERT_EQ(item.has_value(), c.expected.has_value());
    if (!item) continue;
    EXPECT_EQ(item->contentTypes, *c.expected);
    EXPECT_EQ(item->pushOnly, c.pushOnly);
    EXPECT_EQ(item->source.id, "s");
  }
}

TEST(SourceSyncWork, KeepsSourceOrderAndPartitionsByBackgroundAndLocalCatalogue) {
  std::vector<Source> sources{source("c"), source("a"), source("b")};
  // The ids are not in alphabetical order, so a planner that sorted them would fail here. The
  // expected result is "c" before "b", as given.
  const auto work = sourceSyncWorkItems(sources, {}, {}, {}, {}, {"a"}, {{}, true, kNow, {}});
  ASSERT_EQ(work.size(), 2u);  // "a" is synced and has no interval
  EXPECT_EQ(work[0].source.id, "c");
  EXPECT_EQ(work[1].source.id, "b");

  std::vector<SourceSyncWorkItem> items;
  // "w" belongs to the same sets as "x" but comes last, which shows that each part keeps the order
  // of the input.
  for (const char* id : {"x", "y", "z", "w"}) items.push_back({source(id), kAll, false});
  // x: background and synced; y: background, never synced; z: synced only.
  const auto [background, foreground] =
      partitionAutomaticSyncWork(items, {"x", "y", "w"}, {"x", "z", "w"});
  std::vector<std::string> bg, fg;
  for (const auto& i : background) bg.push_back(i.source.id);
  for (const auto& i : foreground) fg.push_back(i.source.id);
  EXPECT_EQ(bg, (std::vector<std::string>{"x", "w"}));
  EXPECT_EQ(fg, (std::vector<std::string>{"y", "z"}));
}

TEST(SourceSyncWork, BackgroundWorkNeedsAnIntervalAndTheSwitch) {
  // "none" is switched on but has no interval, while "off" has an interval but is missing from the
  // enabled ids. Each lacks just one of the two conditions.
  Source noInterval = source("none");
  Source off = source("off");
  off.autoSyncEveryDays = 1;
  Source due = source("due");
  due.autoSyncSeriesEveryDays = 1;
  Source startup = source("startup");
  startup.autoSyncLiveEveryDays = 1;
  startup.autoSyncLiveOnStartup = true;
  const auto work = dueBackgroundSourceWork({noInterval, off, due, startup},
                                            {"none", "due", "startup"}, {}, {}, {}, {}, {});
  // Never synced: "due" and "startup" get full work, "none" none at all.
  ASSERT_EQ(work.size(), 2u);
  EXPECT_EQ(work[0].source.id, "due");
  EXPECT_TRUE(work[0].isFull());
  EXPECT_EQ(work[1].source.id, "startup");

  // Synced: the start-up flag never counts in the background.
  const std::set<std::string> synced{"due", "startup"};
  // Now that both are synced, only intervals can make them due. Series has no known last sync and
  // is due, while live of "startup" is governed by its start-up flag and drops out.
  const auto later =
      dueBackgroundSourceWork({due, startup}, {"due", "startup"}, {}, {}, {}, {}, synced);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].source.id, "due");
  EXPECT_EQ(later[0].contentTypes, CatalogueContentTypeSet{Type::series});
}

}  // namespace
}  // namespace ombrix::test
