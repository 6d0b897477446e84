// The quick actions of a live channel over a real catalogue database and
// the application's item menu: which channels offer "Change quality", what
// it and "Replay" choose, and when the menu does not open at all.
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include "app/kit/content_quick_actions_model.h"
#include "app/kit/live_channel_quick_actions.h"
#include "backend/routes.h"
#include "core/preferences/token_storage.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::processEventsUntil;

// "News" in three copies in cat-1: FHD in src-b, FHD and HD in src-a (in
// that order); "Solo" has one copy.
class LiveQuickActions : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    const std::string owner = signUp("live-menus@example.com");
    const std::string profile =
        standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(selectedProfileIdProvider.notifier()).select(profile);
    await(container->read(currentProfileProvider.future()));
    db = container->read(appDatabaseProvider);
    await(db->batch([](db::Connection& c) {
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key, "
          "stream_url, tv_archive) VALUES (?1, ?2, ?1, 'live', ?3, ?3, ?3, ?4, ?5, 0, ?6, ?7, 1)");
      struct Row {
        const char* id;
        const char* source;
        const char* name;
        const char* quality;
        const char* group;
      };
      const Row rows[] = {{"news-b-fhd", "src-b", "News", "FHD", "g-news"},
                          {"news-a-fhd", "src-a", "News", "FHD", "g-news"},
                          {"news-a-hd", "src-a", "News", "HD", "g-news"},
                          {"solo", "src-a", "Solo", "HD", "g-solo"}};
      int order = 0;
      for (const Row& r : rows) {
        ch.bindText(1, r.id)
            .bindText(2, r.source)
            .bindText(3, r.name)
            .bindText(4, r.quality)
            .bindInt(5, order++)
            .bindText(6, r.group)
            .bindText(7, std::string("http://panel.test/live/") + r.id + ".ts");
        ch.run();
        c.execute("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)",
                  std::vector<db::SqlValue>{"cat-1", r.id});
      }
      return 0;
    }));
    host = std::make_unique<ContentQuickActionsHost>(
        QuickActionsServices{.container = container.get(), .clock = &clock});
    QObject::connect(host.get(), &ContentQuickActionsHost::sheetRequested, host.get(),
                     [this](ContentQuickActionsModel* model) {
                       menu = model;
                       ++menus;
                     });
  }
  void TearDown() override {
    host.reset();
    db.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  LiveChannelQuickActionsServices services() {
    LiveChannelQuickActionsServices s;
    s.quality.database = db.get();
    s.quality.sources = [this]() -> QCoro::Task<std::vector<Source>> {
      ++sourceReads;
      if (switchProfileWhileCounting) ++epoch;
      co_return std::vector<Source>{Source{.id = "src-a", .name = "Panel A", .isActive = true},
                                    Source{.id = "src-b", .name = "Panel B", .isActive = true}};
    };
    s.quality.hiddenChannelIds = []() -> QCoro::Task<std::shared_ptr<const std::set<std::string>>> {
      co_return std::make_shared<const std::set<std::string>>();
    };
    s.quality.sourcePriorities = []() -> QCoro::Task<SourcePriorityMap> {
      co_return SourcePriorityMap{{"src-b", 0}, {"src-a", 1}};
    };
    s.quality.showPicker =
        [this](LiveQualityPickerRequest request) -> QCoro::Task<std::optional<QualityVariant>> {
      ++pickerShown;
      for (const QualityVariant& v : request.variants) {
        if (pickAnswer && v.channelId == *pickAnswer) co_return v;
      }
      co_return std::nullopt;
    };
    s.quality.canUseSource = [](const std::string&) { return true; };
    s.profileSelectionEpoch = [this] { return epoch; };
    s.showCatchupPrograms = [this](Channel channel) -> QCoro::Task<void> {
      catchupFor.push_back(channel.id);
      co_return;
    };
    return s;
  }
  Channel listed(const std::string& id, int64_t copies) {
    LocalChannelRepository repository(*db);
    std::optional<LocalChannel> row = await(repository.findById(id));
    EXPECT_TRUE(row) << id;
    return channelFromLocal(*row).copyWith({.qualityVariantCount = copies});
  }
  // Opens the quick actions and waits for the menu; null when none opened
  // once the opening ended.
  ContentQuickActionsModel* open(const Channel& channel, std::optional<std::string> category,
                                 bool fromHome) {
    menu = nullptr;
    const int before = menus;
    auto opening =
        showLiveChannelQuickActions(&view, services(), std::move(category), channel, fromHome);
    opened = std::make_unique<QCoro::Task<void>>(std::move(opening));
    (void)processEventsUntil([&] { return menus > before || opened->isReady(); });
    return menus > before ? menu.data() : nullptr;
  }
  void finishOpening() {
    ASSERT_TRUE(opened);
    await(std::move(*opened));
    opened.reset();
  }

  test::TempDir dir;
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  std::shared_ptr<AppDatabase> db;
  std::unique_ptr<ContentQuickActionsHost> host;
  QPointer<ContentQuickActionsModel> menu;
  std::unique_ptr<QCoro::Task<void>> opened;
  QObject view;
  int menus = 0;
  int sourceReads = 0;
  int pickerShown = 0;
  int64_t epoch = 0;
  bool switchProfileWhileCounting = false;
  std::optional<std::string> pickAnswer;
  std::vector<std::string> catchupFor;
};

TEST_F(LiveQuickActions, ChangeQualityGoesWithSeveralCountedCopies) {
  Channel addon = listed("solo", 1);
  addon.sourceId = "stremio-live:tv.addon";
  addon.liveGroupKey = "g-news";
  Channel raw = listed("news-a-hd", 1);
  raw.useRawLiveName = true;
  struct Case {
    const char* what;
    Channel channel;
    std::optional<std::string> category;
    bool fromHome;
    QString quality;  // the row's subtitle; empty: no row
    bool counted;
  } cases[] = {
      {"one copy from a tile", listed("solo", 1), "cat-1", false, "", false},
      {"counted one from a tile", listed("news-a-hd", 1), "cat-1", false, "", false},
      {"three counted by the list", listed("news-a-hd", 3), "cat-1", false, "3 qualities", false},
      {"counted one from the live home", listed("news-a-hd", 1), std::nullopt, true, "3 qualities",
       true},
      {"one copy from the live home", listed("solo", 1), std::nullopt, true, "", true},
      {"an add-on channel is never counted", addon, std::nullopt, true, "", false},
      {"a raw live name is never counted", raw, std::nullopt, true, "", false},
  };
  for (const Case& c : cases) {
    sourceReads = 0;
    ContentQuickActionsModel* sheet = open(c.channel, c.category, c.fromHome);
    ASSERT_TRUE(sheet) << c.what;
    const QVariantMap row = sheet->rowData("quality");
    EXPECT_EQ(row.value("subtitle").toString(), c.quality) << c.what;
    EXPECT_EQ(sourceReads > 0, c.counted) << c.what;
    sheet->dismiss();
    finishOpening();
    EXPECT_TRUE(catchupFor.empty()) << c.what;
  }
  EXPECT_EQ(pickerShown, 0);
}

TEST_F(LiveQuickActions, ChangeQualityAsksDespiteASavedPickAndKeepsTheNewOne) {
  await(TokenStorage::saveLiveQualityPreference("g-news", "FHD", "src-a"));
  pickAnswer = "news-b-fhd";
  ContentQuickActionsModel* sheet = open(listed("news-a-hd", 3), "cat-1", false);
  ASSERT_TRUE(sheet);
  sheet->activate("quality");
  ASSERT_TRUE(processEventsUntil([&] { return pickerShown == 1; }));
  finishOpening();
  ASSERT_TRUE(processEventsUntil([&] {
    const auto saved = await(TokenStorage::getLiveQualityPreference("g-news"));
    return saved && saved->sourceId == "src-b";
  }));
  EXPECT_EQ(await(TokenStorage::getLiveQualityPreference("g-news")),
            (LiveQualityPreference{"FHD", "src-b"}));
  EXPECT_TRUE(catchupFor.empty()) << "nothing follows a change of quality";
}

TEST_F(LiveQuickActions, ReplayOpensTheCatchUpOfTheChosenCopy) {
  struct Case {
    const char* what;
    std::optional<LiveQualityPreference> saved;
    std::optional<std::string> pick;
    int64_t copies;
    std::vector<std::string> catchup;
  } cases[] = {
      {"the saved copy", LiveQualityPreference{"fhd", "src-a"}, std::nullopt, 3, {"news-a-fhd"}},
      {"the picked copy", std::nullopt, "news-a-hd", 3, {"news-a-hd"}},
      {"the picker dismissed", std::nullopt, std::nullopt, 3, {}},
      {"one copy: itself, unasked", std::nullopt, std::nullopt, 1, {"news-b-fhd"}},
  };
  for (const Case& c : cases) {
    catchupFor.clear();
    pickerShown = 0;
    if (c.saved) {
      await(TokenStorage::saveLiveQualityPreference("g-news", c.saved->quality, c.saved->sourceId));
    } else {
      await(TokenStorage::removePref("live_quality_g-news"));
    }
    pickAnswer = c.pick;
    ContentQuickActionsModel* sheet = open(listed("news-b-fhd", c.copies), "cat-1", false);
    ASSERT_TRUE(sheet) << c.what;
    sheet->activate("replay");
    finishOpening();
    EXPECT_EQ(catchupFor, c.catchup) << c.what;
    EXPECT_EQ(pickerShown, c.copies > 1 && !c.saved ? 1 : 0) << c.what;
  }
}

TEST_F(LiveQuickActions, NoMenuAfterAProfileSwitchOrOnceTheViewWentAway) {
  switchProfileWhileCounting = true;
  EXPECT_FALSE(open(listed("news-a-hd", 1), std::nullopt, true));
  finishOpening();
  switchProfileWhileCounting = false;

  auto gone = std::make_unique<QObject>();
  auto opening = showLiveChannelQuickActions(gone.get(), services(), std::nullopt,
                                             listed("news-a-hd", 1), true);
  gone.reset();
  await(std::move(opening));
  EXPECT_EQ(menus, 0);
}

}  // namespace
}  // namespace ombrix
