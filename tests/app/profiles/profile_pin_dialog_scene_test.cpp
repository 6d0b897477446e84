// The real PIN dialog in a QML scene, driven with the keyboard against the
// stand-in backend: a wrong PIN and Enter, the right PIN and Enter, Escape.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "app/profiles/profile_pin_dialog_model.h"
#include "runtime/l10n/app_localizations.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using test::await;

// pinModel is a required property, so the scene loads only when open() passes it as an initial
// property. The alias lets C++ fetch the dialog from the root object.
const char* kScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles
ComponentKitScope {
    id: root
    required property ProfilePinDialogModel pinModel
    property alias dialog: dialog
    TVBackHandler {}
    ProfilePinDialog {
        id: dialog
        model: root.pinModel
    }
}
)";

class PinDialogScene : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    KitStyle::instance().setReducedMotion(true);
    signUp("scene@example.com", "account password");
    // The profile is parsed from the backend's own reply, so it carries the id that the unlock
    // path is built from.
    profile = Profile::fromJson(
        await(api().post("/profiles", {{"name", "Kid"}, {"pin", "1234"}, {"is_kids", true}}))
            .json()["profile"]);
    BackendClientOptions options;
    options.baseUrl = backend->baseUrl();
    services.backend = std::make_shared<BackendClient>(std::move(options));
  }
  void TearDown() override {
    // The scene goes first because its QML root holds the raw pointer taken with model.get().
    // Freeing the model earlier would leave live bindings on a dead object.
    scene.reset();
    model.reset();
    services = {};
    BackendTest::TearDown();
  }
  void open() {
    model = std::make_unique<ProfilePinDialogModel>(profile, services);
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kScene),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/profiles/PinUnderTest.qml")),
        500, 900, QVariantMap{{"pinModel", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    dialog = scene->root()->property("dialog").value<QObject*>();
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    // Keys go to the focused item, so the helper waits until the PIN field has focus. Digits typed
    // earlier could be lost.
    ASSERT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "profilePinInput"; }))
        << scene->focusedName().toStdString();
  }

  Profile profile;
  ProfilePinDialogServices services;
  test::QmlEngine engine;
  std::unique_ptr<ProfilePinDialogModel> model;
  std::unique_ptr<test::QuickScene> scene;
  // Not owned: it points into the scene's object tree and dangles once the scene is reset.
  QObject* dialog = nullptr;
};

TEST_F(PinDialogScene, WrongThenRightPinWithEnter) {
  open();
  scene->type("9999");
  scene->tap(Qt::Key_Return);
  // The refusal comes back over HTTP, so the event loop has to run before the error can appear.
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->error().isEmpty(); }));
  EXPECT_EQ(model->error(), "Incorrect PIN");
  auto* error = scene->find("profilePinError");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->property("text").toString(), "Incorrect PIN");
  // The digits stay for another try.
  EXPECT_EQ(dialog->property("pin").toString(), "9999");
  EXPECT_EQ(scene->find("profilePinInput")->property("text").toString(), "9999");
  EXPECT_FALSE(model->closed());

  // One Backspace for each digit of "9999"; otherwise "1234" would be typed after the old digits.
  for (int i = 0; i < 4; ++i) scene->tap(Qt::Key_Backspace);
  scene->type("1234");
  // Qt::Key_Enter is the keypad key and Qt::Key_Return the main one, so the two attempts cover
  // both.
  scene->tap(Qt::Key_Enter);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->closed(); }));
  EXPECT_EQ(model->answer(), std::optional<bool>(true));
  EXPECT_TRUE(test::processEventsUntil([&] { return !dialog->property("visible").toBool(); }));
}

TEST_F(PinDialogScene, EscapeGivesNoValue) {
  open();
  scene->type("12");
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->closed(); }));
  EXPECT_EQ(model->answer(), std::nullopt);
  // Closing alone would not prove this: the partial PIN "12" must never have reached the unlock
  // route.
  EXPECT_EQ(backend->count("POST", "/profiles/" + profile.id + "/unlock"), 0u);
}

}  // namespace
}  // namespace ombrix
