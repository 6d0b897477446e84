// The real profile picker in a QML scene, driven with the keyboard against
// the stand-in backend: arrows to a PIN-protected card, Enter, its PIN,
// Enter, and home; Escape on the first page asks whether to quit. Under the
// TV flag the manage entry opens the dialog form, whose rows open their
// actions (moves by one place, sent as the full order).
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "app/profiles/profile_dialogs.h"
#include "app/profiles/profile_selection_model.h"
#include "backend/routes.h"
#include "core/sources/source_share_access.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

#include <nlohmann/json.hpp>

namespace ombrix {
namespace {

using test::await;
using test::processEventsUntil;

// These ids are fixed rather than generated, so a test can name the exact profile it expects in
// the selection provider, in a row's profileId or in the body of a reorder call.
constexpr const char* kAda = "11111111-1111-4111-8111-111111111111";
constexpr const char* kKid = "22222222-2222-4222-8222-222222222222";

// The root takes both C++ objects as required properties, so open() has to pass pickerModel and
// dialogs or the scene has no root. The PIN dialog is not part of the scene from the start: a
// pinDialogRequested signal creates one with the model it carries, and closing it destroys it, so
// each request starts with a new dialog.
const char* kSelectionScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles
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
  // The base set-up comes first because signUp() and backend->db() below need the running backend.
  // This method stops short of building the picker; each test calls open() for that, which leaves
  // a subclass time to change the platform first.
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
    // Ada goes in before Kid and the tests count on that order: card and row 0 are Ada, who has no
    // PIN, and card and row 1 are Kid, locked with 1234.
    standin::insertProfile(backend->db(), user, {{"id", kAda}, {"name", "Ada"}}, 1);
    standin::insertProfile(backend->db(), user,
                           {{"id", kKid}, {"name", "Kid"}, {"pin", "1234"}, {"is_kids", true}}, 1);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(standinClientOverride());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    dialogs = std::make_unique<ProfileDialogs>(*container, [] {});
  }
  // The order follows who points at whom. The scene holds raw pointers to the model and the
  // dialogs, the model holds the container's pointer and a callback into the dialogs, and the
  // dialogs were built on the container. The container's disposal is awaited before it is
  // destroyed, and the backend goes last.
  void TearDown() override {
    scene.reset();
    model.reset();
    dialogs.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Builds the picker and returns once the first card has the focus, so a test can send keys at
  // once from a known place. It returns void because the ASSERT macros need that.
  void open() {
    ProfileSelectionServices s;
    s.container = container.get();
    // Navigation is recorded instead of carried out; a test reads the locations from went, in the
    // order they were asked for.
    s.go = [this](const std::string& location) { went.push_back(location); };
    // With nothing to pop, the picker counts as the first page, the situation in which Escape asks
    // whether to quit.
    s.canPop = [] { return false; };
    // The model's request for a PIN goes through the same dialogs object the scene listens to, so
    // the Connections block in the QML answers it with a real ProfilePinDialog.
    s.showPinDialog = [this](Profile p) { return dialogs->showProfilePinDialog(std::move(p)); };
    s.quit = [this] { ++quits; };
    model = std::make_unique<ProfileSelectionModel>(std::move(s));
    model->setRoute(true, std::nullopt, std::nullopt);
    model->start();
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kSelectionScene),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/profiles/PickerUnderTest.qml")),
        1280, 800,
        QVariantMap{{"pickerModel", QVariant::fromValue(model.get())},
                    {"dialogs", QVariant::fromValue(dialogs.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    // The cards appear only after the profiles have been loaded, so this waits for the second card
    // before it touches the first.
    ASSERT_TRUE(processEventsUntil([&] { return scene->find("profileCard-1") != nullptr; }));
    scene->find("profileCard-0")->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName() == "profileCard-0"; }));
  }

  // Members are destroyed in reverse order of declaration. The directory therefore outlives the
  // container whose database is in it, and the engine outlives the scene built on it, even if
  // TearDown() has not reset them.
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ProfileDialogs> dialogs;
  test::QmlEngine engine;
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
  // Enter on the locked card may open the PIN input but must not navigate yet; that has to wait
  // until the PIN is accepted.
  EXPECT_TRUE(went.empty());
  scene->type("1234");
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return !went.empty(); }));
  // Comparing the whole list also proves that home was requested once and nothing else was.
  EXPECT_EQ(went, std::vector<std::string>{"/home"});
  EXPECT_EQ(container->read(selectedProfileIdProvider), std::optional<std::string>(kKid));
}

TEST_F(PickerScene, EscapeOnTheFirstPageAsksToQuitWithCancelFocused) {
  open();
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return scene->focusedName() == "exitConfirmNo"; }))
      << scene->focusedName().toStdString();
  // The key goes to the focused button, which is exitConfirmNo, so the quit callback must not run
  // and the counter stays at 0.
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(went.empty());
}

// ---- TV ----

class TvPickerScene : public PickerScene {
 protected:
  // The flag is set before the base set-up so that the container, the dialogs and later the scene
  // are all created in TV mode.
  void SetUp() override {
    PlatformUtils::setTVOverride(true);
    PickerScene::SetUp();
  }
  // The override is static state. It is lifted after the base class has taken the scene down, so
  // the picker never sees the platform change, and later tests in the process do not run as a TV.
  void TearDown() override {
    PickerScene::TearDown();
    PlatformUtils::setTVOverride(std::nullopt);
  }
  // Picks the reorder requests out of the backend's call log and parses their bodies, in the order
  // they arrived. An empty result means that no move has been sent.
  std::vector<nlohmann::json> reorderBodies() const {
    std::vector<nlohmann::json> bodies;
    for (const auto& call : backend->calls()) {
      if (call.method == "PUT" && call.path == "/profiles/reorder") {
        bodies.push_back(nlohmann::json::parse(call.body));
      }
    }
    return bodies;
  }
  // The action tiles the open actions dialog shows, in their order.
  std::vector<std::string> shownActions() const {
    std::vector<std::string> names;
    // Each action is looked up by its object name, and a tile that is missing or hidden is left
    // out. For the first of two rows this gives edit, moveDown, delete.
    for (const char* action : {"edit", "moveUp", "moveDown", "delete"}) {
      QQuickItem* tile = scene->find(QStringLiteral("tvProfileAction-") + action);
      if (tile && tile->isVisible()) names.emplace_back(action);
    }
    return names;
  }
  // A missing tile or label gives an empty string, so the comparison in the test fails with a
  // readable difference instead of following a null pointer.
  QString tileLabel(const char* action) const {
    QQuickItem* tile = scene->find(QStringLiteral("tvProfileAction-") + action);
    QQuickItem* label = tile ? test::QuickScene::findUnder(tile, "tvProfileActionLabel") : nullptr;
    return label ? label->property("text").toString() : QString();
  }
  // Waits for the focus to arrive and, if it does not, reports the item that has it instead. The
  // result is returned so that callers can wrap it in ASSERT_TRUE and stop there.
  bool focusOn(const QString& name) {
    const bool reached = processEventsUntil([&] { return scene->focusedName() == name; });
    if (!reached) ADD_FAILURE() << "focus on " << scene->focusedName().toStdString();
    return reached;
  }
};

TEST_F(TvPickerScene, ManageDialogRowsOpenTheirActionsAndAMoveSendsTheFullOrder) {
  open();
  QQuickItem* page = scene->find("profileSelectionScreen");
  ASSERT_TRUE(page);
  // The focused card draws the TV frame; the manage entry opens the dialog.
  EXPECT_TRUE(
      test::QuickScene::findUnder(scene->find("profileCard-0"), "profileCardTvFrame")->isVisible());
  scene->find("manageProfilesEntry")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("manageProfileTvRow-0"));
  auto* dialog = page->property("manageTvDialog").value<QObject*>();
  ASSERT_TRUE(dialog);
  EXPECT_LE(dialog->property("width").toDouble(), 520);
  // The page has both a sheet and a TV dialog for managing profiles; under the TV flag the sheet
  // must stay hidden.
  EXPECT_FALSE(page->property("manageSheet").value<QObject*>()->property("visible").toBool());

  // The first row: edit (focused first), move down, delete, and Cancel.
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("tvProfileAction-edit"));
  // Ada is at the top of the list, so there is no place to move up to and that tile is not
  // offered.
  EXPECT_EQ(shownActions(), (std::vector<std::string>{"edit", "moveDown", "delete"}));
  EXPECT_EQ(tileLabel("edit"), "Edit profile");
  EXPECT_EQ(tileLabel("moveDown"), "Move down");
  EXPECT_EQ(tileLabel("delete"), "Delete Profile");
  QQuickItem* cancel = scene->find("tvProfileActionsCancel");
  ASSERT_TRUE(cancel && cancel->isVisible());
  EXPECT_EQ(cancel->property("text").toString(), "Cancel");
  // Escape closes the actions; the row keeps the focus; nothing is sent.
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(focusOn("manageProfileTvRow-0"));

  // The last row offers "Move up" and no "Move down"; choosing it swaps the
  // two and sends the full order; the moved profile keeps the focus.
  scene->frame();
  scene->tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("manageProfileTvRow-1"));
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("tvProfileAction-edit"));
  EXPECT_EQ(shownActions(), (std::vector<std::string>{"edit", "moveUp", "delete"}));
  EXPECT_EQ(tileLabel("moveUp"), "Move up");
  scene->frame();
  scene->tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("tvProfileAction-moveUp"));
  // Opening the actions and moving between them must not have sent anything; the request belongs
  // to the Enter that follows.
  EXPECT_TRUE(reorderBodies().empty());
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return reorderBodies().size() == 1; }));
  // The order was Ada, Kid. Moving row 1 up by one place gives Kid, Ada, and the body lists both
  // ids, not just the one that moved.
  EXPECT_EQ(reorderBodies()[0], (nlohmann::json{{"profile_ids", {kKid, kAda}}}));
  ASSERT_TRUE(focusOn("manageProfileTvRow-0"));
  // Row names go by position, so the focus on row 0 alone would not show that the profile moved
  // with it; the id does.
  EXPECT_EQ(scene->focused()->property("profileId").toString(), kKid);

  // Delete asks first; Cancel sends nothing.
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("tvProfileAction-edit"));
  scene->frame();
  // Goes down until the delete tile has the focus. Kid is now the first row, with edit, moveDown
  // and delete, so two presses should do; the limit of three keeps a lost focus from looping
  // forever.
  for (int i = 0; i < 3 && scene->focusedName() != "tvProfileAction-delete"; ++i) {
    scene->tap(Qt::Key_Down);
  }
  ASSERT_TRUE(focusOn("tvProfileAction-delete"));
  scene->tap(Qt::Key_Return);
  // Cancel has the focus when the question opens, so a second Enter declines the deletion.
  ASSERT_TRUE(focusOn("deleteProfileCancel"));
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("manageProfileTvRow-0"));
  for (const auto& call : backend->calls()) EXPECT_NE(call.method, "DELETE") << call.path;
}

}  // namespace
}  // namespace ombrix
