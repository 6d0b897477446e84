// The real add-profile wizard in a QML scene, driven by keys alone against
// the stand-in backend: a name and Enter, the PIN switch and boxes, Tab to
// Continue, Create on step 3; Escape goes back a step, and closes on step 1.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "app/profiles/profile_wizard_model.h"
#include "app/qml_modules.h"
#include "backend/routes.h"
#include "data/local/local_db_test_support.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/theme.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"
#include "support/xtream_panels.h"

namespace ombrix {
namespace {

using test::await;

// The alias lets the test reach the dialog as a property of the root, and the required model has
// to be passed in when the scene is created.
const char* kWizardScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles
ComponentKitScope {
    id: root
    required property ProfileWizardModel wizardModel
    property alias dialog: dialog
    TVBackHandler {}
    ProfileWizardDialog {
        id: dialog
        model: root.wizardModel
    }
}
)";

// Onboarding fills the scene itself instead of sitting in a dialog, so there is nothing to open;
// it asks for the focus directly.
const char* kOnboardingScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles
ComponentKitScope {
    id: root
    required property ProfileWizardModel wizardModel
    ProfileWizardOnboarding { anchors.fill: parent; model: root.wizardModel; focus: true }
}
)";

class WizardScene : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    userId = signUp("scene@example.com");
    // Written straight to the backend's database before the container reads anything, so the
    // wizard finds an existing source to offer.
    standin::insertSourceForm(backend->db(), userId,
                              {{"name", "Living room"}, {"url", "http://panel.test/a.m3u"}});
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(), test::appDatabaseIn(dbFixture.dir.path(), &dbFixture.telemetry)});
    // The sources are loaded before any wizard starts; the tests then read the preselected source
    // choice on step 3 without waiting for it.
    await(container->read(userSourcesProvider.future()));
  }
  void TearDown() override {
    // The scene goes before the model it shows, and the model before the container it reads from.
    // The container's disposal is awaited while the backend is still up.
    scene.reset();
    model.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Starts the model, shows the dialog and returns once the name field has the focus, so a test
  // can type at once. A test that needs more data on the backend has to insert it before this
  // call.
  void open() {
    ProfileWizardServices services;
    services.container = container.get();
    services.showMessage = [this](const QString& text) { messages.push_back(text); };
    model = std::make_unique<ProfileWizardModel>(ProfileWizardOptions{}, std::move(services));
    model->start();
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kWizardScene),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/profiles/WizardUnderTest.qml")),
        1280, 800, QVariantMap{{"wizardModel", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    QObject* dialog = scene->root()->property("dialog").value<QObject*>();
    ASSERT_TRUE(dialog);
    // The dialog is known here only as a QObject, so its QML open() is called by name.
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(focusedOn("profileWizardName-input"));
  }
  // Focus may move some events after a key, so this waits for it. On a timeout the failure names
  // the item that has the focus instead.
  bool focusedOn(const QString& name) {
    const bool reached = test::processEventsUntil([&] { return scene->focusedName() == name; });
    if (!reached) ADD_FAILURE() << "focus on " << scene->focusedName().toStdString();
    return reached;
  }
  // Tab until `name` has the focus (at most 12 steps).
  bool tabTo(const QString& name) {
    // No Tab is sent if the item already has the focus. The bound ends the walk when the item is
    // not in the Tab chain, and focusedOn() then reports where it stopped.
    for (int i = 0; i < 12 && scene->focusedName() != name; ++i) scene->tap(Qt::Key_Tab);
    return focusedOn(name);
  }

  // Members are destroyed in reverse order, so the engine outlives the scene and the container
  // outlives the model even without TearDown().
  std::string userId;
  test::LocalDbFixture dbFixture;
  std::unique_ptr<state::ProviderContainer> container;
  test::QmlEngine engine;
  std::unique_ptr<ProfileWizardModel> model;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<QString> messages;
};

TEST_F(WizardScene, KeysAloneCreateAProfileWithAPin) {
  open();
  scene->type("Sam");
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(model->step(), 2);
  ASSERT_TRUE(focusedOn("profileWizardPinSwitch"));
  // Escape on step 2 goes back a step; Enter on the name comes back.
  scene->tap(Qt::Key_Escape);
  ASSERT_EQ(model->step(), 1);
  ASSERT_TRUE(focusedOn("profileWizardName-input"));
  // Nothing is typed again: that Enter alone reaches step 2 shows the name survived the step back.
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(model->step(), 2);
  ASSERT_TRUE(focusedOn("profileWizardPinSwitch"));

  // Space turns the switch on; the PIN input is looked for only after that.
  scene->tap(Qt::Key_Space);
  ASSERT_TRUE(model->pinEnabled());
  ASSERT_TRUE(tabTo("profilePinInput"));
  scene->type("1234");
  EXPECT_EQ(model->pin(), "1234");
  ASSERT_TRUE(tabTo("profileWizardPrimary"));
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(model->step(), 3);
  // The account already has a source, so step 3 starts on it and Create needs no further choice.
  EXPECT_EQ(model->sourceChoice(), ProfileWizardModel::SourceChoice::existingSource);

  ASSERT_TRUE(tabTo("profileWizardPrimary"));
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->closed(); }));
  ASSERT_TRUE(model->result());
  // Asks the backend rather than the model: exactly one "Sam" exists, and its id is the one the
  // wizard reports.
  const auto rows = backend->db().query("SELECT id, pin_hash FROM profiles WHERE name = 'Sam'", {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(model->result()->createdProfileId, rows[0][0].text);
  // The column holds a hash, so only the presence of a text is checked, not "1234" itself.
  EXPECT_EQ(rows[0][1].kind, standin::SqlValue::Kind::text);
  EXPECT_TRUE(messages.empty());
}

// The source step's cards (Tab to one, Enter) hand their own choice to the
// model: the dialog's new source and extensions (its existing source is
// the first choice), onboarding's remote configuration and new source.
TEST_F(WizardScene, SourceCardsChooseTheirSource) {
  using Choice = ProfileWizardModel::SourceChoice;
  open();
  scene->type("Sam");
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(model->step(), 2);
  ASSERT_TRUE(tabTo("profileWizardPrimary"));
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(model->step(), 3);
  ASSERT_EQ(model->sourceChoice(), Choice::existingSource);
  // If the card is not reached, tabTo() has recorded the failure and Enter is withheld, so it does
  // not press some other item.
  auto choose = [&](const char* card) {
    if (tabTo(card)) scene->tap(Qt::Key_Return);
  };
  // The choice starts at the existing source, so each card here has to change it: first to the new
  // source, then to the extensions.
  const std::pair<const char*, Choice> dialogCards[] = {
      {"wizardSourceNewAddCard", Choice::newSource},
      {"wizardSourceExtensionsCard", Choice::extensions},
  };
  for (const auto& [card, choice] : dialogCards) {
    choose(card);
    EXPECT_EQ(model->sourceChoice(), choice) << card;
  }
  // The old scene still points to the old model, so it is dropped first, before either is built
  // anew.
  scene.reset();
  model.reset();

  ProfileWizardServices services;
  services.container = container.get();
  model = std::make_unique<ProfileWizardModel>(ProfileWizardOptions{.onboarding = true},
                                               std::move(services));
  scene = std::make_unique<test::QuickScene>(
      engine, QByteArray(kOnboardingScene),
      QUrl::fromLocalFile(
          QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/profiles/OnboardingUnderTest.qml")),
      1280, 800, QVariantMap{{"wizardModel", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  // The cards may appear after the scene has loaded; without the wait, tabTo() could spend its 12
  // steps before they exist.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return scene->find("wizardSourcePairingCard") != nullptr; }));
  // Pairing comes first, so that choosing the new source is a real change whatever the page starts
  // with.
  const std::pair<const char*, Choice> onboardingCards[] = {
      {"wizardSourcePairingCard", Choice::pairing},
      {"wizardSourceNewCard", Choice::newSource},
  };
  for (const auto& [card, choice] : onboardingCards) {
    choose(card);
    EXPECT_EQ(model->sourceChoice(), choice) << card;
  }
}

// The PIN boxes of a copy: every box up to the next one to fill is
// highlighted, whether or not the field has the focus.
TEST_F(WizardScene, CopyPinBoxesHighlightUpToTheNextBoxToFill) {
  // Inserted before open(), so the model can find a profile to copy; the copy entry is awaited
  // below for the same reason.
  const std::string ana = standin::insertProfile(backend->db(), userId, {{"name", "Ana"}}, 1000);
  open();
  ASSERT_TRUE(test::processEventsUntil([&] { return model->showDuplicateEntry(); }));
  // The model is driven directly up to the PIN step, since this test is about the boxes and not
  // the way to them.
  model->startDuplicate();
  model->selectDuplicateSource(QString::fromStdString(ana));
  ASSERT_EQ(model->duplicateStep(), 2);
  // Draws the new step, so that its field exists and has a place to be clicked.
  scene->frame();
  QQuickItem* field = scene->find("profileWizardCopyNewPin");
  ASSERT_TRUE(field);
  scene->click(field);
  scene->type("12");
  EXPECT_EQ(model->pin(), "12");
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int box = 0; box < 4; ++box) {
      SCOPED_TRACE(box);
      QQuickItem* at = test::QuickScene::findUnder(field, QStringLiteral("pinBox-%1").arg(box));
      ASSERT_TRUE(at);
      // With "12" typed, boxes 0 and 1 are filled and box 2 is next, so 0 to 2 are highlighted and
      // box 3 is plain.
      const bool highlighted = box <= 2;
      // The border is a grouped property, an object of its own, so its colour and width are read
      // through it.
      EXPECT_EQ(at->property("border").value<QObject*>()->property("color").value<QColor>(),
                highlighted ? Theme::instance().primary() : Theme::instance().outline());
      EXPECT_EQ(at->property("border").value<QObject*>()->property("width").toReal(),
                highlighted ? 2 : 1);
    }
  };
  check("focused");
  scene->tap(Qt::Key_Tab);
  // The prefix also covers items inside the field, such as its input, so the focus has left it
  // altogether.
  ASSERT_FALSE(scene->focusedName().startsWith("profileWizardCopyNewPin"));
  check("unfocused");
}

// A held arrow moves the avatar grid's focus once: its repeats do nothing.
TEST_F(WizardScene, HeldArrowKeysMoveTheAvatarGridOnce) {
  open();
  for (int i = 0; i < 12 && !scene->focusedName().startsWith("avatarCell-"); ++i) {
    scene->tap(Qt::Key_Tab);
  }
  ASSERT_EQ(scene->focusedName().toStdString(), "avatarCell-dicebear:lorelei:Felix");
  // Right comes before Left so that Left has a column to go back to.
  for (const int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
    SCOPED_TRACE(key);
    const std::string before = scene->focusedName().toStdString();
    scene->press(key);
    // The third argument marks the press as an auto-repeat: this is one real press held for three
    // repeats.
    for (int repeat = 0; repeat < 3; ++repeat) scene->press(key, Qt::NoModifier, true);
    scene->release(key);
    scene->settle();
    // This shows only that the focus moved, not how far; a repeat that moved it again would pass
    // here too.
    EXPECT_NE(scene->focusedName().toStdString(), before);
    EXPECT_TRUE(scene->focusedName().startsWith("avatarCell-"));
    const std::string moved = scene->focusedName().toStdString();
    // Repeats with no fresh press before them: the focus must stay put, which shows that it is the
    // repeats that do nothing.
    for (int repeat = 0; repeat < 3; ++repeat) scene->press(key, Qt::NoModifier, true);
    scene->release(key);
    scene->settle();
    EXPECT_EQ(scene->focusedName().toStdString(), moved);
  }
}

TEST_F(WizardScene, EscapeOnTheFirstStepClosesWithoutAResult) {
  open();
  scene->type("Sam");
  // A name is already typed, yet Escape still closes the wizard, and it leaves no result behind.
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->closed(); }));
  EXPECT_FALSE(model->result());
}

// Onboarding: in TV mode page 1's address field (the new source's form)
// and page 2's profile name take the focus when their page first shows; on
// the desktop no field takes it by itself.
TEST_F(WizardScene, OnboardingFocusesItsFirstFieldOnlyInTvMode) {
  for (const bool tvMode : {true, false}) {
    SCOPED_TRACE(tvMode ? "TV" : "desktop");
    // Set before the model and scene are built, so both see the mode from the start; it lasts for
    // one pass of the loop.
    test::TvModeOverride tv(tvMode);
    ProfileWizardServices services;
    services.container = container.get();
    model = std::make_unique<ProfileWizardModel>(ProfileWizardOptions{.onboarding = true},
                                                 std::move(services));
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kOnboardingScene),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/profiles/OnboardingUnderTest.qml")),
        1280, 800, QVariantMap{{"wizardModel", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return scene->find("wizardOnboardingSourceForm") != nullptr; }));
    // Gives a focus request made when the page first shows the time to take effect. The desktop
    // pass depends on it: checking that no field has the focus would otherwise succeed too early.
    scene->frame();
    scene->settle();
    ASSERT_TRUE(scene->find("wizardOnboardingSourceForm")->isVisible());
    if (tvMode) {
      EXPECT_TRUE(focusedOn("serverUrlField-frame"));
    } else {
      // Any name containing "Field" counts, so the user name and password fields are ruled out
      // along with the address.
      EXPECT_FALSE(scene->focusedName().contains("Field")) << scene->focusedName().toStdString();
    }
    // Skips the source through the model, since only the focus on page 2 matters here. The step is
    // awaited, as it need not change within the call.
    model->addLater();
    ASSERT_TRUE(test::processEventsUntil([&] { return model->step() == 2; }));
    scene->frame();
    scene->settle();
    ASSERT_TRUE(scene->find("onboardingProfileName")->isVisible());
    if (tvMode) {
      EXPECT_TRUE(focusedOn("onboardingProfileName-frame"));
    } else {
      EXPECT_FALSE(scene->focusedName().startsWith("onboardingProfileName"))
          << scene->focusedName().toStdString();
    }
    // Left to the next pass, assigning the new model would destroy the old one while the old scene
    // still points to it.
    scene.reset();
    model.reset();
  }
}

// Onboarding on the desktop: Enter in the new source's address field does
// what "Continue" does: the panel is tested, the profile made with it, and
// page 2 opens.
TEST_F(WizardScene, EnterInTheOnboardingAddressFieldContinues) {
  // A panel that really answers is needed, because continuing tests the address before the profile
  // is made.
  tools::XtreamPanel panel{test::tinyPanel()};
  ProfileWizardServices services;
  services.container = container.get();
  model = std::make_unique<ProfileWizardModel>(ProfileWizardOptions{.onboarding = true},
                                               std::move(services));
  scene = std::make_unique<test::QuickScene>(
      engine, QByteArray(kOnboardingScene),
      QUrl::fromLocalFile(
          QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/profiles/OnboardingUnderTest.qml")),
      1280, 800, QVariantMap{{"wizardModel", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return scene->find("wizardOnboardingSourceForm") != nullptr; }));
  const auto fill = [&](const char* field, const std::string& text) {
    scene->click(scene->find(QString::fromLatin1(field)));
    // The named field wraps its text input, so the focus is expected on the "-input" item before
    // anything is typed.
    ASSERT_TRUE(focusedOn(QString::fromLatin1(field) + "-input"));
    scene->type(QString::fromStdString(text));
  };
  fill("usernameField", panel.options().username);
  fill("passwordField", panel.options().password);
  // The address is filled last so that it has the focus when Enter is pressed; the other two must
  // already be complete by then.
  fill("serverUrlField", panel.baseUrl());
  scene->tap(Qt::Key_Return);
  // The long limit covers both the panel's test and the profile's creation. If page 2 does not
  // open, the wizard's own error text is printed.
  EXPECT_TRUE(
      test::processEventsUntil([&] { return model->step() == 2; }, std::chrono::seconds(30)))
      << model->onboardingError().toStdString();
}

}  // namespace
}  // namespace ombrix
