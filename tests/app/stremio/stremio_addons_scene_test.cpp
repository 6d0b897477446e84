// The add-ons screen in its real scene against the stand-in backend: an
// add-on installed from its local URL by keys, moved down with the keys of
// the reorderable list and removed through the confirm dialog.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/stremio/stremio_addons_screen_model.h"
#include "backend/routes.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/platform/clipboard.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"
#include "support/quick_scene.h"

namespace ombrix::test {
namespace {

// Drives the add-ons screen by key events, with one add-on already installed for profile p1, and
// checks the outcome in the model's rows, the notices and the calls the backend counted. The
// fixture installs through the same provider container that the model later reads. The test starts
// the model, waits for its one row and only then loads the scene with the model as a property.
// Saves and list changes arrive through the event loop, so they are waited for before the checks
// that depend on them.
class StremioAddonsScene : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("scene@example.com");
    // The id p1 must match the profile the override below returns and the reorder path the test
    // counts calls on.
    standin::insertProfile(backend->db(), owner, {{"id", "p1"}, {"name", "One"}}, 1000);
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(), appDatabaseIn(dir.path()),
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{"p1", "One"};
        })});
    await(container->read(stremioAddonActionsProvider)
              ->install(addons.base("subs") + "/manifest.json"));
  }
  void TearDown() override {
    // Reverse order of creation: the scene holds a raw pointer to the model, and the model's
    // services hold one to the container.
    scene.reset();
    model.reset();
    container.reset();
    BackendTest::TearDown();
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : model->rows()->entries()) out.push_back(e.name);
    return out;
  }

  TempDir dir;
  LocalSubtitleAddons addons;
  std::unique_ptr<state::ProviderContainer> container;
  MemoryClipboard clipboard;
  std::vector<QString> notices;
  std::unique_ptr<StremioAddonsScreenModel> model;
  QQmlEngine engine;
  std::unique_ptr<QuickScene> scene;
};

TEST_F(StremioAddonsScene, InstallByKeysMoveDownAndRemoveWithTheDialog) {
  StremioAddonsScreenServices services;
  services.container = container.get();
  services.clipboard = &clipboard;
  services.notify = [this](const QString& m, std::optional<SnackBarAction>) {
    notices.push_back(m);
  };
  model = std::make_unique<StremioAddonsScreenModel>(services);
  model->start();
  ASSERT_TRUE(processEventsUntil([&] { return model->rows()->count() == 1; }));
  scene = std::make_unique<QuickScene>(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Ombrix/Stremio/StremioAddonsScreen.qml")), 1280, 800,
      QVariantMap{{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->settle();

  QQuickItem* install = scene->find("stremioAddonInstall");
  ASSERT_TRUE(install);
  EXPECT_FALSE(install->isEnabled());
  QQuickItem* field = scene->find("stremioAddonUrl");
  ASSERT_TRUE(field);
  field->forceActiveFocus(Qt::TabFocusReason);
  scene->type(QString::fromStdString(addons.base("catalog") + "/manifest.json"));
  EXPECT_TRUE(install->isEnabled());
  scene->tap(Qt::Key_Return);
  // The row count alone is not enough: the checks of the emptied field and the notice below need
  // the install to have ended too.
  ASSERT_TRUE(
      processEventsUntil([&] { return model->rows()->count() == 2 && !model->installing(); }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Test Subtitles", "Catalog Only"}));
  EXPECT_EQ(model->url(), QString()) << "the installed URL leaves the field";
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), QStringLiteral("Extension installed successfully"));

  // The first row moves down with Alt+Down; the order is saved.
  const std::string first = model->rows()->entries()[0].id;
  // Lets the scene catch up with the second row before an item is looked up by its id.
  scene->settle();
  QQuickItem* row = scene->find(QString::fromStdString("stremioAddonRow-" + first));
  ASSERT_TRUE(row);
  row->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Down, Qt::AltModifier);
  // Checked without a wait: the move shows in the rows at once, while the save is waited for
  // separately.
  EXPECT_EQ(names(), (std::vector<std::string>{"Catalog Only", "Test Subtitles"}));
  ASSERT_TRUE(processEventsUntil([&] { return !model->saving(); }));
  EXPECT_EQ(backend->count("PUT", "/profiles/p1/stremio-addons/reorder"), 1u);

  // Remove the moved add-on: the dialog's Cancel is focused first; Tab to Remove.
  scene->settle();
  // Looked up again by id, which follows the add-on to its new place, rather than reusing the item
  // found before the move.
  row = scene->find(QString::fromStdString("stremioAddonRow-" + first));
  ASSERT_TRUE(row);
  // The button's name carries no id and two rows are listed, so the search starts from the row
  // that is meant.
  QQuickItem* remove = QuickScene::findUnder(row, "stremioAddonRemove");
  ASSERT_TRUE(remove);
  remove->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Space);
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "stremioRemoveCancel");
  scene->tap(Qt::Key_Tab);
  ASSERT_EQ(scene->focusedName(), "stremioRemoveConfirm");
  scene->tap(Qt::Key_Space);
  ASSERT_TRUE(processEventsUntil([&] { return model->rows()->count() == 1; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Catalog Only"}));
  EXPECT_EQ(notices.back(), QStringLiteral("Extension removed"));
}

}  // namespace
}  // namespace ombrix::test
