// The live settings page and the channel management screen in real QML
// scenes, driven by the keyboard (and, under the TV flag, the remote's
// keys): the live buffer row revealed from the route, and a category
// picked, reordered with the move keys, stored with "Done" and renamed.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/kit/settings_target.h"
#include "app/qml_modules.h"
#include "app/settings/channel_management_model.h"
#include "app/settings/live_settings_model.h"
#include "backend/routes.h"
#include "data/local/app_database.h"
#include "providers/boot_sync_cells.h"
#include "providers/category_management_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

constexpr const char* kSceneProfile = "8e4f3a51-0000-4000-8000-0000000000d4";

class LiveSettingsScenes : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("nico@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kSceneProfile}, {"name", "Nico"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    overrides.push_back(catalogueReadyForUseProvider.overrideWithValue(true));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kSceneProfile, "Nico"};
        }));
    overrides.push_back(channelUserStateSyncProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<ChannelUserStateSyncOutcome> { co_return {}; }));
    overrides.push_back(managementLiveCategoriesProvider.overrideWithData(
        std::vector{ManagementCategory{"news", "s1", "News", "live", {"news"}, {"s1"}},
                    ManagementCategory{"sport", "s1", "Sport", "live", {"sport"}, {"s1"}}}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    db = container->read(appDatabaseProvider);
    await(db->batch([](db::Connection& c) {
      for (const char* category : {"news", "sport"}) {
        c.execute(
            "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, "
            "'s1', ?, 'live', 0)",
            std::vector<db::SqlValue>{category, category});
        for (int i = 0; i < 3; ++i) {
          const std::string id = std::string(category) + std::to_string(i);
          c.execute(
              "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
              "cleaned_name, search_name, quality, source_order, added_at) VALUES (?1, 's1', ?1, "
              "'live', ?1, ?1, ?1, 'HD', ?2, 0)",
              std::vector<db::SqlValue>{id, int64_t(i)});
          c.execute("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)",
                    std::vector<db::SqlValue>{category, id});
        }
      }
      return 0;
    }));
  }
  void TearDown() override {
    db.reset();
    await(container->dispose());
    BackendTest::TearDown();
  }

  std::map<std::string, int64_t> sportOrder() {
    std::map<std::string, int64_t> out;
    const auto rs = await(db->select(
        "SELECT channel_id, user_order FROM local_channel_categories WHERE category_id = 'sport' "
        "AND user_order IS NOT NULL"));
    for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()] = rs[i][1].asInt();
    return out;
  }

  // Picks "Sport", reorders its first channel down with the move keys (or
  // the card's Down), stores it with "Done" and renames the top channel.
  void walkChannelManagement(bool tv) {
    TvModeOverride flag(tv);
    ChannelManagementModel model(ChannelManagementServices{container.get(), nullptr, {}}, tv);
    QuickScene scene(engine,
                     moduleQmlUrl(QStringLiteral("Ombrix.Settings"),
                                  QStringLiteral("ChannelManagementScreen.qml")),
                     1280, 800, {{"injected", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] { return model.listView() == ChannelManagementModel::ListView::ListReady; }));
    scene.settle();
    scene.find("categorySelector")->forceActiveFocus();

    // The picker: Down to "Sport", Enter.
    scene.tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return scene.find("pickerRow-sport") != nullptr; }));
    scene.settle();
    scene.tap(Qt::Key_Down);
    scene.tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return model.selectedName() == "Sport"; }));
    ASSERT_TRUE(processEventsUntil(
        [&] { return model.listView() == ChannelManagementModel::ListView::ListReady; }));
    // The picker hands the focus back to the selector when its closing ends,
    // which a loaded machine may reach after the steps below have begun.
    QObject* picker = scene.root()->findChild<QObject*>("categoryPicker");
    ASSERT_TRUE(picker);
    ASSERT_TRUE(processEventsUntil([&] { return !picker->property("visible").toBool(); }));
    scene.settle();

    // "Reorder", then into the list.
    scene.find("reorderButton")->forceActiveFocus();
    scene.tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] {
      return model.reorderMode() && model.listView() == ChannelManagementModel::ListView::ListReady;
    }));
    scene.settle();
    if (tv) {
      QQuickItem* card = scene.find("channelRow-sport0");
      ASSERT_TRUE(card);
      // The card's Down button.
      std::function<QQuickItem*(QQuickItem*)> down = [&](QQuickItem* item) -> QQuickItem* {
        const QVariant button = item->property("downButton");
        if (button.isValid()) return button.value<QQuickItem*>();
        for (QQuickItem* child : item->childItems())
          if (QQuickItem* found = down(child)) return found;
        return nullptr;
      };
      QQuickItem* downButton = down(card);
      ASSERT_TRUE(downButton);
      downButton->forceActiveFocus();
      scene.tap(Qt::Key_Return);
    } else {
      // The list's rows are made a frame after it is ready.
      ASSERT_TRUE(processEventsUntil([&] {
        scene.frame();
        return scene.find("channelRow-sport0") != nullptr;
      }));
      // The button hands the focus to the list, once the list has placed its
      // rows (a loaded machine may take a few frames more).
      ASSERT_TRUE(processEventsUntil([&] {
        if (scene.focusedName() == "reorderButton") scene.tap(Qt::Key_Down);
        return scene.focused() && scene.focusedName() == "channelRow-sport0";
      })) << scene.focusedName().toStdString();
      scene.tap(Qt::Key_Down, Qt::AltModifier);
    }
    ASSERT_TRUE(processEventsUntil([&] {
      return !model.rows()->channels().empty() && model.rows()->channels()[0].id == "sport1";
    }));

    // "Done" stores the order.
    QSignalSpy settled(&model, &ChannelManagementModel::settled);
    scene.find("reorderButton")->forceActiveFocus();
    scene.tap(Qt::Key_Return);
    // The tap's own event processing may already have seen it.
    ASSERT_TRUE(settled.count() > 0 || settled.wait(10000));
    EXPECT_EQ(sportOrder(),
              (std::map<std::string, int64_t>{{"sport0", 1}, {"sport1", 0}, {"sport2", 2}}));

    // Rename the top channel: Enter on the row, a name, Enter.
    ASSERT_TRUE(processEventsUntil(
        [&] { return model.listView() == ChannelManagementModel::ListView::ListReady; }));
    scene.settle();
    QQuickItem* row = scene.find("channelRow-sport1");
    ASSERT_TRUE(row);
    if (tv) {
      QQuickItem* rename = QuickScene::findUnder(row, "tvRenameButton");
      ASSERT_TRUE(rename);
      rename->forceActiveFocus();
    } else {
      row->forceActiveFocus();
    }
    scene.tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] {
      QQuickItem* field = scene.find("renameField");
      return field && field->isVisible();
    }));
    scene.settle();
    scene.find("renameField")->setProperty("text", "Match Day");
    QQuickItem* save = scene.find("renameSave");
    ASSERT_TRUE(save);
    save->forceActiveFocus();
    const qsizetype before = settled.count();
    scene.tap(Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return settled.count() > before; }));
    EXPECT_EQ(
        model.rows()->data(model.rows()->index(0), ChannelManagementRows::NameRole).toString(),
        "Match Day");
  }

  TempDir dir;
  QmlEngine engine;
  std::unique_ptr<state::ProviderContainer> container;
  std::shared_ptr<AppDatabase> db;
};

TEST_F(LiveSettingsScenes, TheRouteRevealsAndHighlightsTheLiveBufferRow) {
  LiveSettingsModel model(LiveSettingsServices{container.get(), {}}, false);
  const QVariantMap entry{{"args", QVariantMap{{"category", "live"}, {"setting", "live-buffer"}}}};
  QuickScene scene(
      engine, moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml")),
      500, 600, {{"entry", entry}, {"liveModel", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  auto* page = qobject_cast<SettingsTargetPage*>(scene.root());
  ASSERT_TRUE(page);
  QSignalSpy revealed(page, &SettingsTargetPage::targetRevealed);
  std::function<SettingsTarget*(QQuickItem*)> target = [&](QQuickItem* item) -> SettingsTarget* {
    if (auto* t = qobject_cast<SettingsTarget*>(item); t && t->targetId() == "live-buffer")
      return t;
    for (QQuickItem* child : item->childItems())
      if (SettingsTarget* found = target(child)) return found;
    return nullptr;
  };
  // The scene's first frames may already have ended the reveal, before the
  // spy was there: the row's highlight (2 s) tells it too.
  SettingsTarget* buffer = nullptr;
  ASSERT_TRUE(processEventsUntil([&] {
    buffer = target(scene.root());
    return revealed.count() > 0 || (buffer && buffer->highlighted());
  }));
  if (revealed.count() > 0) {
    EXPECT_EQ(revealed.last().first().toString(), "live-buffer");
  }
  EXPECT_TRUE(page->revealed());
  EXPECT_GT(scene.find("settingsScroller")->property("contentY").toDouble(), 0);
  ASSERT_TRUE(buffer);
  EXPECT_TRUE(buffer->highlighted());
  EXPECT_EQ(scene.find("settingsTitle")->property("text").toString(), "Live TV");
}

TEST_F(LiveSettingsScenes, ChannelsArePickedReorderedStoredAndRenamedByKeyboard) {
  walkChannelManagement(false);
}

TEST_F(LiveSettingsScenes, ChannelsArePickedReorderedStoredAndRenamedByRemote) {
  walkChannelManagement(true);
}

}  // namespace
}  // namespace ombrix::test
