// The device-code dialog's items in its real scene, and the services page
// walked with the remote's keys in TV mode.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/services/external_services_model.h"
#include "app/services/service_connection_dialog_model.h"
#include "app/services/tracker_settings_model.h"
#include "core/preferences/token_storage.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "support/personal_tmdb_credential_override.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

// An item that was not created counts as hidden, just like one that exists but is invisible. Qt's
// isVisible() also takes the parents into account, so an item inside a hidden body reads as not
// shown.
bool shown(QuickScene& scene, const char* name) {
  QQuickItem* item = scene.find(QString::fromLatin1(name));
  return item && item->isVisible();
}

TEST(ServiceDialogScene, ShowsTheCodeOrOnlyTheFailure) {
  AppLocalizations::instance().setLocale({"en", ""});
  struct Case {
    const char* name;
    ServiceDialogContent content;
    // The two lists name only what matters for the case; items in neither list are not checked.
    std::vector<const char*> visible;
    std::vector<const char*> hidden;
  };
  const std::vector<Case> cases = {
      {"code without a page",
       {false, {}, QStringLiteral("AB12CD"), {}},
       {"serviceDialogCode", "serviceDialogCopy", "serviceDialogWaiting",
        "serviceDialogInstruction"},
       {"serviceDialogContinue", "serviceDialogRetry", "serviceDialogError",
        "serviceDialogLoading"}},
      {"failure beside a code",
       {false, QStringLiteral("Failed to connect"), QStringLiteral("AB12CD"),
        QStringLiteral("https://trakt.tv/activate/AB12CD")},
       {"serviceDialogError", "serviceDialogRetry", "serviceDialogClose"},
       {"serviceDialogCode", "serviceDialogContinue", "serviceDialogWaiting",
        "serviceDialogLoading"}},
      {"requesting",
       {true, {}, {}, {}},
       {"serviceDialogLoading"},
       {"serviceDialogCode", "serviceDialogRetry", "serviceDialogError"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryClipboard clipboard;
    // The dialog's model holds the clipboard's address, so the clipboard is declared first and
    // outlives it. The launcher does nothing because no button is pressed here.
    ServiceConnectionDialogModel model(QStringLiteral("Trakt.tv"),
                                       QStringLiteral("Connect Trakt.tv"),
                                       {&clipboard, [](const QUrl&) {}});
    // Presented before the scene is built, so the dialog appears with its final content and not
    // with a passing state.
    model.present(c.content);
    // Engine and scene are declared after the model they point to, so they are destroyed before it
    // at the end of each case.
    QQmlEngine engine;
    QuickScene scene(
        engine,
        "import QtQuick\nimport Ombrix.Services\nItem {\n"
        "  property ServiceConnectionDialogModel given\n"
        "  ServiceConnectionDialog { model: parent.given }\n}\n",
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/services/Scene.qml")), 500,
        900, QVariantMap{{"given", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    // The title is awaited first because before the dialog opens every item would read as hidden,
    // and the checks of the hidden list would pass without meaning anything. Settling inside the
    // condition lets the scene advance on each try.
    ASSERT_TRUE(processEventsUntil([&] {
      scene.settle();
      return shown(scene, "serviceDialogTitle");
    }));
    for (const char* name : c.visible) EXPECT_TRUE(shown(scene, name)) << name;
    for (const char* name : c.hidden) EXPECT_FALSE(shown(scene, name)) << name;
    // Only the failure case carries an error text; there the item must show it word for word.
    if (c.content.errorText) {
      QQuickItem* error = scene.find(QStringLiteral("serviceDialogError"));
      EXPECT_EQ(error->property("text").toString(), *c.content.errorText);
    }
  }
}

// The OpenSubtitles card reads its account from the preferences.
class ServicesPageScene : public ::testing::Test {
 protected:
  // In-memory stores keep the test away from the machine's real preferences and start out empty
  // each time.
  void SetUp() override {
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  // The configuration is static, so without the reset the next test in the process would inherit
  // it.
  void TearDown() override { TokenStorage::resetForTesting(); }
};

TEST_F(ServicesPageScene, TheRemoteWalksTheCardsAndOpensOne) {
  AppLocalizations::instance().setLocale({"en", ""});
  // Set before the models and the scene are built, so they see TV mode from the start. The setting
  // is static, which is why the test puts it back at the end.
  PlatformUtils::setTVOverride(true);
  // Every status is supplied as data, so no backend is needed. The services are configured but not
  // connected, which is what gives the Seenr card a connect row later on.
  state::ProviderContainer container({
      currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Ada"}),
      traktStatusProvider.overrideWithData(TraktStatus{.configured = true}),
      simklStatusProvider.overrideWithData(DeviceSyncStatus{.configured = true}),
      seenrStatusProvider.overrideWithData(DeviceSyncStatus{.configured = true}),
      test::personalTmdbCredentialBuiltBy(
          [](state::Ref&) -> QCoro::Task<std::optional<std::string>> {
            // An empty optional means that no personal credential is stored.
            co_return std::optional<std::string>();
          }),
  });
  ExternalServicesModel hub(container);
  ServiceSectionServices services;
  services.container = &container;
  services.notify = [](const QString&) {};
  // The test owns this model and hands it to the page, which lets it wait for the status itself.
  TrackerSettingsModel seenr(TrackerSettingsModel::Service::seenr, services);
  seenr.start();
  // The connect row depends on this view, so it must be settled before the card is opened.
  ASSERT_TRUE(
      processEventsUntil([&] { return seenr.view() == TrackerSettingsModel::View::notConnected; }));
  {
    // The inner block destroys the scene and then the engine before the TV override is lifted, and
    // before the models and the container that they use.
    QQmlEngine engine;
    QuickScene scene(
        engine,
        "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Services\nItem {\n"
        "  property ExternalServicesModel given\n"
        "  property TrackerSettingsModel seenr\n"
        "  DirectionalFocusTraversal {}\n"
        "  ExternalServicesSections {\n"
        "    width: parent.width; injected: parent.given; seenrModel: parent.seenr\n  }\n}\n",
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/services/Scene.qml")),
        1920, 1080,
        QVariantMap{{"given", QVariant::fromValue(&hub)}, {"seenr", QVariant::fromValue(&seenr)}});
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    scene.settle();
    QQuickItem* trakt = scene.find(QStringLiteral("serviceCardHeader-trakt"));
    ASSERT_TRUE(trakt);
    trakt->forceActiveFocus(Qt::TabFocusReason);
    // Collapsed cards hand the focus on from header to header.
    for (const char* next : {"serviceCardHeader-simkl", "serviceCardHeader-seenr",
                             "serviceCardHeader-tmdb", "serviceCardHeader-subtitles"}) {
      // Settling after each key lets the focus change finish before its name is read; otherwise
      // the next key could start from the wrong card.
      scene.tap(Qt::Key_Down);
      scene.settle();
      EXPECT_EQ(scene.focusedName().toStdString(), next);
    }
    // Two steps up from the subtitles header pass TMDB and end on Seenr.
    scene.tap(Qt::Key_Up);
    scene.tap(Qt::Key_Up);
    scene.settle();
    // Fatal on failure because the keys that follow make sense only from this header.
    ASSERT_EQ(scene.focusedName(), QStringLiteral("serviceCardHeader-seenr"));
    // OK opens the card; Down reaches its connect row, Up comes back.
    scene.tap(Qt::Key_Return);
    // Read from the hub's model, which shows that the key reached the state behind the card and
    // not just its looks.
    EXPECT_TRUE(hub.seenr()->expanded());
    scene.settle();
    scene.tap(Qt::Key_Down);
    scene.settle();
    // With the card collapsed, the same key led from this header to TMDB's; now that it is open,
    // the card's own row comes first.
    EXPECT_EQ(scene.focusedName(), QStringLiteral("trackerConnectRow"));
    scene.tap(Qt::Key_Up);
    scene.settle();
    EXPECT_EQ(scene.focusedName(), QStringLiteral("serviceCardHeader-seenr"));
  }
  PlatformUtils::setTVOverride(std::nullopt);
}

}  // namespace
}  // namespace ombrix::test
