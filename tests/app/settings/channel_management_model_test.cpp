// The channel management screen's model over a real database and the
// stand-in backend: search pauses, paging, merged selections, hide and
// rename by channel key, the reorder session and a failed first load.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QSignalSpy>

#include "app/settings/channel_management_model.h"
#include "backend/routes.h"
#include "core/live/live_channel_order.h"
#include "data/local/app_database.h"
#include "providers/boot_sync_cells.h"
#include "providers/category_management_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix::test {
namespace {

// Runs what the event loop has queued now.
void drainManagementEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

constexpr const char* kManagingProfile = "6c2d1e3f-0000-4000-8000-0000000000b2";

// One channel row of the fixture catalogue.
struct SeedChannel {
  std::string id;
  std::string source;
  std::string category;
  std::string name;
  std::string groupKey;
  std::string quality = "HD";
};

class ChannelManagement : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("mara@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kManagingProfile}, {"name", "Mara"}},
                           1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(catalogueReadyForUseProvider.overrideWithValue(true));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kManagingProfile, "Mara"};
        }));
    overrides.push_back(channelUserStateSyncProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<ChannelUserStateSyncOutcome> { co_return {}; }));
    overrides.push_back(managementLiveCategoriesProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<std::vector<ManagementCategory>> {
          co_return entries;
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    db = container->read(appDatabaseProvider);
  }
  void TearDown() override {
    model.reset();
    db.reset();
    await(container->dispose());
    BackendTest::TearDown();
  }

  void seed(const std::vector<SeedChannel>& channels) {
    await(db->batch([channels](db::Connection& c) {
      for (const SeedChannel& s : channels) {
        c.execute(
            "INSERT OR IGNORE INTO local_categories (id, source_id, name, type, display_order) "
            "VALUES (?, ?, ?, 'live', 0)",
            std::vector<db::SqlValue>{s.category, s.source, s.category});
        c.execute(
            "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
            "cleaned_name, search_name, quality, source_order, added_at, live_group_key) VALUES "
            "(?1, ?2, ?1, 'live', ?3, ?3, lower(?3), ?4, (SELECT count(*) FROM local_channels), "
            "0, ?5)",
            std::vector<db::SqlValue>{s.id, s.source, s.name, s.quality, s.groupKey});
        c.execute("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)",
                  std::vector<db::SqlValue>{s.category, s.id});
      }
      return 0;
    }));
  }
  void open(std::vector<ManagementCategory> categories) {
    entries = std::move(categories);
    container->invalidate(managementLiveCategoriesProvider);
    ChannelManagementServices services;
    services.container = container.get();
    services.clock = &clock;
    services.showMessage = [this](const QString& text) { messages.push_back(text.toStdString()); };
    model = std::make_unique<ChannelManagementModel>(std::move(services), false);
    ASSERT_TRUE(processEventsUntil([&] {
      return model->listView() != ChannelManagementModel::ListView::ListLoading &&
             model->categoriesView() == ChannelManagementModel::CategoriesView::CategoriesReady;
    }));
  }
  static ManagementCategory single(const std::string& id, const std::string& source) {
    return {id, source, id, "live", {id}, {source}};
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const LocalChannel& c : model->rows()->channels()) out.push_back(c.id);
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    const ChannelManagementRows* rows = model->rows();
    for (int i = 0; i < rows->rowCount(); ++i) {
      out.push_back(
          rows->data(rows->index(i), ChannelManagementRows::NameRole).toString().toStdString());
    }
    return out;
  }
  void waitIdle() {
    ASSERT_TRUE(processEventsUntil(
        [&] { return model->listView() != ChannelManagementModel::ListView::ListLoading; }));
  }

  TempDir dir;
  FakeClock clock;
  std::vector<ManagementCategory> entries;
  std::vector<std::string> messages;
  std::unique_ptr<state::ProviderContainer> container;
  std::shared_ptr<AppDatabase> db;
  std::unique_ptr<ChannelManagementModel> model;
};

TEST_F(ChannelManagement, TwoSearchEditsWithinThePauseRunOneSearchWithTheSecondText) {
  seed({{"c1", "s1", "news", "One", ""},
        {"c2", "s1", "news", "Nine", ""},
        {"c3", "s1", "news", "Two", ""}});
  open({single("news", "s1")});
  EXPECT_EQ(shown(), (std::vector<std::string>{"c1", "c2", "c3"}));
  const size_t before = clock.firedTimers();
  model->setQuery("Tw");
  clock.advance(std::chrono::milliseconds(100));
  model->setQuery("ne");
  clock.advance(std::chrono::milliseconds(249));
  drainManagementEvents();
  EXPECT_EQ(shown().size(), 3u);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(processEventsUntil([&] { return shown().size() == 2; }));
  EXPECT_EQ(shown(), (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(clock.firedTimers() - before, 1u);

  // Nothing matches: the field stays, with its own empty text.
  model->setQuery("zzz");
  clock.advance(ChannelManagementModel::kSearchPause);
  ASSERT_TRUE(processEventsUntil([&] { return shown().empty(); }));
  waitIdle();
  EXPECT_EQ(model->listView(), ChannelManagementModel::ListView::NoMatch);
}

TEST_F(ChannelManagement, PagesOf100StopAfterAShortPage) {
  std::vector<SeedChannel> many;
  for (int i = 0; i < 199; ++i) {
    many.push_back(
        {"c" + std::to_string(1000 + i), "s1", "big", "Ch " + std::to_string(1000 + i), ""});
  }
  seed(many);
  open({single("big", "s1")});
  EXPECT_EQ(shown().size(), 100u);
  EXPECT_TRUE(model->hasMore());
  // Far from the end nothing loads; near it the next page does.
  model->scrolled(0, 6000, 500);
  drainManagementEvents();
  EXPECT_EQ(model->offset(), 100);
  model->scrolled(5100, 6000, 500);
  ASSERT_TRUE(processEventsUntil([&] { return model->offset() == 199; }));
  EXPECT_FALSE(model->hasMore());
  model->loadMore();
  drainManagementEvents();
  EXPECT_EQ(shown().size(), 199u);
}

TEST_F(ChannelManagement, AMergedSelectionListsEachGroupOnceWithItsBestCopy) {
  seed({{"a-fhd", "s1", "news-a", "News FHD", "g1", "FHD"},
        {"a-other", "s1", "news-a", "Other", ""},
        {"b-4k", "s2", "news-b", "News 4K", "g1", "4K"},
        {"c-sd", "s3", "news-c", "News SD", "g1", "SD"}});
  open({{"news-a", "s1", "News", "live", {"news-a", "news-b", "news-c"}, {"s1", "s2", "s3"}}});
  EXPECT_EQ(shown(), (std::vector<std::string>{"b-4k", "a-other"}));
  // One member lists every copy.
  model.reset();
  open({single("news-a", "s1")});
  EXPECT_EQ(shown(), (std::vector<std::string>{"a-fhd", "a-other"}));
}

TEST_F(ChannelManagement, HidingAChannelStrikesEveryCopyAndARefusalRestoresThem) {
  seed({{"c1", "s1", "news", "One", "g1"},
        {"c1b", "s1", "news", "One HD", "g1"},
        {"c2", "s1", "news", "Two", ""}});
  open({single("news", "s1")});
  const auto hiddenRows = [&] {
    std::vector<bool> out;
    for (const LocalChannel& c : model->rows()->channels()) out.push_back(c.isHidden);
    return out;
  };
  backend->script("PUT", std::string("/profiles/") + kManagingProfile + "/channel-state",
                  {.status = 422, .body = {{"error", "refused"}}});
  QSignalSpy settled(model.get(), &ChannelManagementModel::settled);
  model->toggleHidden(0);
  EXPECT_EQ(hiddenRows(), (std::vector<bool>{true, true, false}));
  ASSERT_TRUE(settled.wait(10000));
  EXPECT_EQ(hiddenRows(), (std::vector<bool>{false, false, false}));
  ASSERT_EQ(messages.size(), 1u);

  backend->clearScripts();
  model->toggleHidden(1);
  ASSERT_TRUE(settled.wait(10000));
  EXPECT_EQ(hiddenRows(), (std::vector<bool>{true, true, false}));
  const auto stored = backend->db().query(
      "SELECT channel_key, is_hidden FROM channel_states WHERE profile_id = ?", {kManagingProfile});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0].text, "g1");
}

TEST_F(ChannelManagement, ARenameOfBlanksClearsTheRename) {
  seed({{"c1", "s1", "news", "One", ""}});
  await(db->execute("UPDATE local_channels SET user_rename = 'Mine'"));
  open({single("news", "s1")});
  EXPECT_EQ(names(), std::vector<std::string>{"Mine"});
  EXPECT_TRUE(model->renameDialog(0).value("canReset").toBool());
  QSignalSpy settled(model.get(), &ChannelManagementModel::settled);
  struct Case {
    QVariant answer;
    std::string shown;
    bool request;
  };
  const std::vector<Case> cases = {
      {QVariant(), "Mine", false},            // cancelled
      {QString("Mine"), "Mine", false},       // unchanged
      {QString("   "), "One", true},          // blanks: cleared
      {QString("One"), "One", false},         // the cleaned name without a rename
      {QString("  First  "), "First", true},  // trimmed
      {QString("__clear__"), "One", true},    // "Reset name"
  };
  for (const Case& c : cases) {
    const int before = settled.count();
    model->applyRename(0, c.answer);
    EXPECT_EQ(names(), std::vector<std::string>{c.shown}) << c.answer.toString().toStdString();
    if (c.request) {
      ASSERT_TRUE(processEventsUntil([&] { return settled.count() > before; }));
    } else {
      drainManagementEvents();
      EXPECT_EQ(settled.count(), before);
    }
  }
  const auto stored = backend->db().query("SELECT rename FROM channel_states WHERE profile_id = ?",
                                          {kManagingProfile});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0].kind, standin::SqlValue::Kind::null);
}

TEST_F(ChannelManagement, DoneStoresTheShownOrderAndAnotherCategoryDropsTheMoves) {
  seed({{"c1", "s1", "news", "One", ""},
        {"c2", "s1", "news", "Two", ""},
        {"c3", "s1", "news", "Three", ""},
        {"d1", "s1", "sport", "Ball", ""}});
  open({single("news", "s1"), single("sport", "s1")});
  const auto order = [&] {
    std::map<std::string, int64_t> out;
    const auto rs = await(db->select(
        "SELECT channel_id, user_order FROM local_channel_categories WHERE user_order IS NOT "
        "NULL"));
    for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()] = rs[i][1].asInt();
    return out;
  };
  QSignalSpy settled(model.get(), &ChannelManagementModel::settled);

  // "Done" without a move still stores explicit positions.
  model->toggleReorder();
  waitIdle();
  model->toggleReorder();
  ASSERT_TRUE(settled.wait(10000));
  EXPECT_EQ(order(), (std::map<std::string, int64_t>{{"c1", 0}, {"c2", 1}, {"c3", 2}}));

  // A drop and a TV step, then "Done".
  model->toggleReorder();
  waitIdle();
  model->move(0, 2);  // c2, c3, c1
  model->moveUp(1);   // c3, c2, c1
  EXPECT_EQ(shown(), (std::vector<std::string>{"c3", "c2", "c1"}));
  model->toggleReorder();
  ASSERT_TRUE(settled.wait(10000));
  EXPECT_EQ(order(), (std::map<std::string, int64_t>{{"c1", 2}, {"c2", 1}, {"c3", 0}}));
  EXPECT_EQ(shown(), (std::vector<std::string>{"c3", "c2", "c1"}));

  // Moves and then another category: nothing is stored.
  model->toggleReorder();
  waitIdle();
  model->moveDown(0);
  model->selectCategory(1);
  waitIdle();
  EXPECT_FALSE(model->reorderMode());
  EXPECT_EQ(order(), (std::map<std::string, int64_t>{{"c1", 2}, {"c2", 1}, {"c3", 0}}));
}

TEST_F(ChannelManagement, AFailedFirstLoadShowsItsErrorAndRetryLoadsAgain) {
  seed({{"c1", "s1", "news", "One", ""}});
  await(db->execute("ALTER TABLE local_channel_categories RENAME TO hidden_links"));
  open({single("news", "s1")});
  EXPECT_EQ(model->listView(), ChannelManagementModel::ListView::ListFailed);
  EXPECT_FALSE(model->listError().isEmpty());
  await(db->execute("ALTER TABLE hidden_links RENAME TO local_channel_categories"));
  model->retry();
  ASSERT_TRUE(processEventsUntil(
      [&] { return model->listView() == ChannelManagementModel::ListView::ListReady; }));
  EXPECT_EQ(shown(), std::vector<std::string>{"c1"});
}

}  // namespace
}  // namespace ombrix::test
