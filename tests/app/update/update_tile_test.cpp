/*
 * Checks the update tile first as a plain mapping from download state to action area, then on the
 * real settings screen. The page fixture overrides the providers for the update status, the
 * repository and the folder opener, puts the section model on that container and gives the model
 * to the QML scene. A click or key press then travels from the tile through the model to a
 * download from the loopback server into a temporary folder, and the resulting phase comes back
 * through the provider. Tests wait for a model status or download phase, then let the scene settle
 * before reading its items.
 */
#include <gtest/gtest.h>

#include "app/qml_modules.h"
#include "app/update/update_section_model.h"
#include "fixtures/test_http_server.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/update_artifacts.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using test::QuickScene;

TEST(UpdateTile, ActionAreaByPhase) {
  using A = UpdateTileAction;
  struct Case {
    DownloadState state;
    bool hasDownload;
    UpdateTileView view;
  };
  // In each view, the flag after the action is set only for a download at zero progress, and the
  // number is the rounded percentage: 0.426 gives 43, and 0.995 already gives 100 while the phase
  // is still downloading. The next flag is set only for the error phase, and the last two say
  // whether the pointer and the keyboard may act.
  const Case cases[] = {
      {{DownloadPhase::idle, 0, {}}, true, {A::download, false, 0, false, true, true}},
      // A release without an artifact: nothing to download.
      {{DownloadPhase::idle, 0, {}}, false, {A::none, false, 0, false, false, false}},
      {{DownloadPhase::downloading, 0, {}}, true, {A::progress, true, 0, false, false, false}},
      {{DownloadPhase::downloading, 0.426, {}},
       true,
       {A::progress, false, 43, false, false, false}},
      {{DownloadPhase::downloading, 0.995, {}},
       true,
       {A::progress, false, 100, false, false, false}},
      {{DownloadPhase::readyToInstall, 1, "/d/f"},
       true,
       {A::openFolder, false, 0, false, true, true}},
      // Opening: the pointer may ask again, the keyboard may not.
      {{DownloadPhase::installing, 1, "/d/f"}, true, {A::openFolder, false, 0, false, true, false}},
      {{DownloadPhase::error, 0, {}}, true, {A::retry, false, 0, true, true, true}},
  };
  for (const Case& c : cases) {
    // The trace number holds the phase in thousands plus the progress in thousandths. Both idle
    // rows yield the same number and differ only in hasDownload.
    SCOPED_TRACE(int(c.state.phase) * 1000 + int(c.state.progress * 1000));
    EXPECT_EQ(updateTileView(c.state, c.hasDownload), c.view);
  }
}

// The about page over a release served by a loopback host, downloading into
// a temporary folder, with a recording folder opener.
class AboutPage : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.on("GET", "/Ombrix.AppImage", test::Reply::bytes(test::appImageBody(4096)));
    const fs::path folder = folder_.path();
    container_ = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        updateStatusProvider.overrideWith([this](state::Ref& ref) -> QCoro::Task<UpdateStatus> {
          // Watching the counter makes this provider run again when a forced check raises it.
          // Checks numbered below firstGoodCheck_ fail: with the default 0 the first one succeeds,
          // with 1 the check at counter 0 fails and the one at counter 1 finds the release.
          const int checks = ref.watch(forceUpdateCheckProvider);
          if (checks < firstGoodCheck_) co_return UpdateStatus{UpdateAvailability::error, {}};
          co_return UpdateStatus{UpdateAvailability::available,
                                 UpdateInfo{"2.0.0", 200, server_.url("/Ombrix.AppImage"),
                                            "Smoother zapping", "Zapping fluide"}};
        }),
        updateRepositoryProvider.overrideWith([folder](state::Ref&) {
          return std::make_shared<UpdateRepository>(
              UpdateRepositoryOptions{.downloadFolder = [folder] { return folder; }});
        }),
        updateFolderOpenerProvider.overrideWithValue(
            FolderOpener([this](const fs::path& f) { opened_.push_back(f); })),
    });
    model_ = std::make_unique<UpdateSectionModel>(*container_);
    // The entry arguments select the about category, so the scene opens on the page that holds the
    // tile.
    scene_ = std::make_unique<QuickScene>(
        engine_,
        ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"),
                             QStringLiteral("SettingsScreen.qml")),
        500, 900,
        QVariantMap{{"entry", QVariantMap{{"args", QVariantMap{{"category", "about"}}}}},
                    {"updateModel", QVariant::fromValue(model_.get())}});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the root
    // item without checking it.
    ASSERT_TRUE(scene_->root()) << scene_->error().toStdString();
  }
  // The localizations are one shared instance, so a language set by one test would otherwise carry
  // over into the next.
  void TearDown() override { AppLocalizations::instance().setLocale({"en", ""}); }

  QQuickItem* item(const char* name) { return scene_->find(name); }
  // Needs an existing item, whereas shown() also takes a name that the scene doesn't hold and
  // reports it as not shown.
  QString text(const char* name) { return item(name)->property("text").toString(); }
  bool shown(const char* name) { return item(name) && item(name)->isVisible(); }
  DownloadState download() { return container_->read(updateDownloadProvider); }
  // Returns false when the phase isn't reached in time. The scene settles afterwards in either
  // case, so that item checks see the bindings updated.
  bool waitFor(DownloadPhase phase) {
    const bool ok = test::processEventsUntil([&] { return download().phase == phase; });
    scene_->settle();
    return ok;
  }

  // Members are destroyed in reverse order: the scene goes before its engine, the engine before
  // the model shown in it, and the model before the container it reads. The server and the folder
  // go last.
  test::TestHttpServer server_;
  test::TempDir folder_;
  int firstGoodCheck_ = 0;
  std::vector<fs::path> opened_;
  std::unique_ptr<state::ProviderContainer> container_;
  std::unique_ptr<UpdateSectionModel> model_;
  test::QmlEngine engine_;
  std::unique_ptr<QuickScene> scene_;
};

TEST_F(AboutPage, KeyboardDownloadsAndOpensTheFolder) {
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model_->status() == UpdateSectionModel::Status::Available; }));
  scene_->settle();
  EXPECT_EQ(text("settingsTitle"), "Help and about");
  EXPECT_EQ(text("updateTileTitle"), "Update available");
  EXPECT_EQ(text("updateTileVersion"), "Version 2.0.0 is available");
  EXPECT_TRUE(shown("updateTileNotes"));
  EXPECT_TRUE(shown("updateTileDownload"));
  EXPECT_FALSE(shown("updateStatusText"));

  // The action area takes the focus, never its button.
  for (int i = 0; i < 8 && scene_->focusedName() != "updateTileAction"; ++i)
    scene_->tap(Qt::Key_Tab);
  // The loop also ends after eight Tabs without a match, so the focus is checked before a key is
  // sent.
  ASSERT_EQ(scene_->focusedName(), "updateTileAction");
  scene_->tap(Qt::Key_Return);
  ASSERT_TRUE(waitFor(DownloadPhase::readyToInstall));
  EXPECT_TRUE(shown("updateTileOpenFolder"));
  EXPECT_FALSE(shown("updateTileDownload"));
  // The button inside the area has changed from download to open folder, yet the focus stays, so
  // the next key press works without another Tab.
  EXPECT_EQ(scene_->focusedName(), "updateTileAction");

  scene_->tap(Qt::Key_Space);
  // Opening the folder ends in readyToInstall again, the phase it started from.
  ASSERT_TRUE(waitFor(DownloadPhase::readyToInstall));
  // One entry means that the key press opened the folder exactly once.
  EXPECT_EQ(opened_, std::vector<fs::path>{folder_.path()});
}

TEST_F(AboutPage, MouseRetriesAFailedDownload) {
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model_->status() == UpdateSectionModel::Status::Available; }));
  // An earlier download failed (its address was refused).
  const UpdateInfo refused{"2.0.0", 200, "http://cdn.example/Ombrix.AppImage", {}, {}};
  // Goes straight to the notifier instead of through the tile, and is awaited so that the failure
  // is recorded before the scene settles.
  test::await(container_->read(updateDownloadProvider.notifier()).download(refused));
  scene_->settle();
  EXPECT_TRUE(shown("updateTileRetry"));
  EXPECT_EQ(text("updateTileFailed"), "Download failed");

  // Retry downloads the tile's release.
  scene_->click(item("updateTileRetry"));
  // Reaching this phase shows that the retry took the address from the status provider, not the
  // one that had just failed.
  ASSERT_TRUE(waitFor(DownloadPhase::readyToInstall));
  EXPECT_FALSE(shown("updateTileFailed"));
  // The file name carries the release's version, here 2.0.0.
  EXPECT_TRUE(fs::exists(folder_ / "Ombrix-update-2.0.0-x86_64.AppImage"));
  scene_->click(item("updateTileOpenFolder"));
  ASSERT_TRUE(waitFor(DownloadPhase::readyToInstall));
  EXPECT_EQ(opened_, std::vector<fs::path>{folder_.path()});
}

TEST_F(AboutPage, ShowsProgressWhileDownloading) {
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model_->status() == UpdateSectionModel::Status::Available; }));
  // Held phases, as the download would set them.
  class Held : public UpdateDownloadNotifier {
   public:
    // A fixed state that no transfer moves on, so the page can be examined in the middle of a
    // download.
    DownloadState build(state::Ref&) override { return {DownloadPhase::downloading, 0.426, {}}; }
  };
  state::ProviderContainer held(
      {updateStatusProvider.overrideWithData(UpdateStatus{
           UpdateAvailability::available, UpdateInfo{"2.0.0", 200, "https://h/a", {}, {}}}),
       updateDownloadProvider.overrideWith([] { return std::make_shared<Held>(); })});
  // Built on the second container and declared after it, so it is destroyed first.
  UpdateSectionModel model(held);
  scene_->root()->setProperty("updateModel", QVariant::fromValue(&model));
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model.status() == UpdateSectionModel::Status::Available; }));
  scene_->settle();
  // 0.426 is 42.6 percent, shown rounded.
  EXPECT_EQ(text("updateTilePercent"), "43%");
  EXPECT_TRUE(item("updateTileProgress")->property("determinate").toBool());
  EXPECT_FALSE(shown("updateTileNotes"));
  for (int i = 0; i < 8 && scene_->focusedName() != "updateTileAction"; ++i)
    scene_->tap(Qt::Key_Tab);
  scene_->tap(Qt::Key_Return);  // nothing while downloading
  // The value is handed through without arithmetic, so exact equality holds. A download started by
  // the key press would have replaced it.
  EXPECT_EQ(held.read(updateDownloadProvider).progress, 0.426);
  scene_->root()->setProperty("model", QVariant::fromValue(model_.get()));
}

TEST_F(AboutPage, FailedCheckRetriesWithAForcedCheck) {
  firstGoodCheck_ = 1;
  // The provider may have run already with the old limit, so it is invalidated after
  // firstGoodCheck_ changes. The counter is still 0, below the limit of 1, and the new check
  // fails.
  container_->invalidate(updateStatusProvider);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model_->status() == UpdateSectionModel::Status::Error; }));
  scene_->settle();
  EXPECT_EQ(text("updateStatusText"), "Couldn't check for updates");
  EXPECT_FALSE(shown("updateAvailableTile"));
  scene_->click(item("updateCheckRetry"));
  // The click raises the watched counter to 1, which by itself runs the status provider again and
  // now meets the limit.
  EXPECT_EQ(container_->read(forceUpdateCheckProvider), 1);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model_->status() == UpdateSectionModel::Status::Available; }));
  scene_->settle();
  EXPECT_TRUE(shown("updateAvailableTile"));

  AppLocalizations::instance().setLocale({"fr", ""});
  // The notes follow the current language without a new check, since the release carries both
  // texts.
  EXPECT_EQ(model_->notes(), "Zapping fluide");
}

}  // namespace
}  // namespace ombrix
