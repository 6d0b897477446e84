// The real profile picker in a QML scene, driven with the keyboard against
// the stand-in backend: arrows to a PIN-protected card, Enter, its PIN,
// Enter, and home; Escape on the first page asks whether to quit.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "app/profiles/profile_dialogs.h"
#include "app/profiles/profile_selection_model.h"
#include "backend/routes.h"
#include "core/sources/source_share_access.h"
#include "l10n/app_localizations.h"
#include "providers/profile_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using test::await;
using test::processEventsUntil;

constexpr const char* kAda = "11111111-1111-4111-8111-111111111111";
constexpr const char* kKid = "22222222-2222-4222-8222-222222222222";

const char* kSelectionScene = R"(
import QtQuick
import Ombrix.Core
import "screens"
import "widgets"
ComponentKitScope {
    id: root
    required property ProfileSelectionModel pickerModel
    required property ProfileDialogs dialogs
    TVBackHandler { currentPage: page }
    DirectionalFocusTraversal {}
    ProfileSelectionScreen {
        id: page
        anchors.fill: parent
        model: root.pickerModel
        focus: true
    }
    Connections {
        target: root.dialogs
        function onPinDialogRequested(model) {
            const dialog = pinDialog.createObject(root, { "model": model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
    }
    Component {
        id: pinDialog
        ProfilePinDialog {}
    }
}
)";

class PickerScene : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    SourceShareAccess::instance().reset();
    // The start-up profile is process-wide: no selection leaks from a test.
    StartupCache::setProfileId(std::nullopt);
    const std::string user = signUp("scene@example.com");
    standin::insertSource(
        backend->db(), user,
        {{"name", "tv"}, {"source_type", "m3u"}, {"url", "http://127.0.0.1:9/x"}});
    standin::insertProfile(backend->db(), user, {{"id", kAda}, {"name", "Ada"}}, 1);
    standin::insertProfile(backend->db(), user,
                           {{"id", kKid}, {"name", "Kid"}, {"pin", "1234"}, {"is_kids", true}}, 1);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    dialogs = std::make_unique<ProfileDialogs>(*container, [] {});
  }
  void TearDown() override {
    scene.reset();
    model.reset();
    dialogs.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  void open() {
    ProfileSelectionServices s;
    s.container = container.get();
    s.go = [this](const std::string& location) { went.push_back(location); };
    s.canPop = [] { return false; };
    s.showPinDialog = [this](Profile p) { return dialogs->showProfilePinDialog(std::move(p)); };
    s.quit = [this] { ++quits; };
    model = std::make_unique<ProfileSelectionModel>(std::move(s));
    model->setRoute(true, std::nullopt, std::nullopt);
    model->start();
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kSelectionScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/src/PickerUnderTest.qml")), 1280,
        800,
        QVariantMap{{"pickerModel", QVariant::fromValue(model.get())},
                    {"dialogs", QVariant::fromValue(dialogs.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return scene->find("profileCard-1") != nullptr; }));
    scene->find("profileCard-0")->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName() == "profileCard-0"; }));
  }

  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ProfileDialogs> dialogs;
  QQmlEngine engine;
  std::unique_ptr<ProfileSelectionModel> model;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<std::string> went;
  int quits = 0;
};

TEST_F(PickerScene, ArrowToALockedCardEnterItsPinAndLandHome) {
  open();
  scene->tap(Qt::Key_Right);
  ASSERT_EQ(scene->focusedName(), "profileCard-1");
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName() == "profilePinInput"; }))
      << scene->focusedName().toStdString();
  EXPECT_TRUE(went.empty());
  scene->type("1234");
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return !went.empty(); }));
  EXPECT_EQ(went, std::vector<std::string>{"/home"});
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::optional<std::string>(kKid));
}

TEST_F(PickerScene, EscapeOnTheFirstPageAsksToQuitWithCancelFocused) {
  open();
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName() == "exitConfirmNo"; }))
      << scene->focusedName().toStdString();
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(went.empty());
}

}  // namespace
}  // namespace ombrix
