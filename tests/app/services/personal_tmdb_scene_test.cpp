// The personal TMDB row and its dialog in a real QML scene, driven with the
// keyboard and the mouse, and under the TV flag with the remote's keys and
// the on-screen keyboard.
#include <gtest/gtest.h>

#include "app/qml_modules.h"
#include "app/services/personal_tmdb_settings_model.h"
#include "runtime/l10n/app_localizations.h"
#include "support/personal_tmdb_world.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

// Each test opens a QuickScene on the real settings section with row as its model, sends keys and
// clicks into that scene, then checks three places: the items found by object name, the row model,
// and the credential stored on the device. Loading and saving finish on the event loop, so every
// step that depends on them waits through processEventsUntil before checking.
class PersonalTmdbScene : public PersonalTmdbWorld {
 protected:
  // The locale is fixed because the tests compare whole English sentences. The row is built after
  // the base setup, whose cells() it takes, and the wait matters because a row that is still
  // loading opens no dialog.
  void SetUp() override {
    PersonalTmdbWorld::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    row = std::make_unique<PersonalTmdbSettingsModel>(cells());
    ASSERT_TRUE(processEventsUntil([&] { return !row->loading(); }));
  }
  void TearDown() override {
    // The row was built over the base's cells, so it goes before the base is torn down. Scenes are
    // locals of the test bodies and are already gone by now, so none is left holding the row's raw
    // pointer.
    row.reset();
    PersonalTmdbWorld::TearDown();
  }
  std::unique_ptr<QuickScene> open(int width = 1280, int height = 800) {
    auto scene = std::make_unique<QuickScene>(
        engine,
        moduleQmlUrl(QStringLiteral("Ombrix.Services"),
                     QStringLiteral("PersonalTmdbSettingsSection.qml")),
        width, height, QVariantMap{{"model", QVariant::fromValue(row.get())}});
    return scene;
  }
  // Both sides must agree: the field exists and is visible in the scene, and the model holds a
  // dialog. A field that is not found counts as not shown.
  bool dialogShown(QuickScene& scene) {
    QQuickItem* field = scene.find("personalTmdbCredentialField");
    return field && field->isVisible() && row->dialog();
  }
  // The field is used without a null check, so this is for calls made once dialogShown has held.
  QString errorShown(QuickScene& scene) {
    return scene.find("personalTmdbCredentialField")->property("errorText").toString();
  }

  QmlEngine engine;
  std::unique_ptr<PersonalTmdbSettingsModel> row;
};

TEST_F(PersonalTmdbScene, ARefusedKeyShowsTheErrorAndAGoodTokenClosesTheDialog) {
  auto scene = open();
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->find("personalTmdbRow")->forceActiveFocus();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return dialogShown(*scene); }));
  EXPECT_FALSE(scene->find("personalTmdbRemove")->isVisible());
  // Focus must have left the row before anything is typed, or the key text and the Enter below
  // would go to the row instead of the dialog.
  ASSERT_TRUE(processEventsUntil(
      [&] { return scene->focused() && scene->focused()->objectName() != "personalTmdbRow"; }));

  // Enter in the field saves; TMDB refuses the key.
  scene->type("ffffffffffffffffffffffffffffffff");
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return row->dialog() && row->dialog()->failed(); }));
  scene->settle();
  EXPECT_EQ(errorShown(*scene).toStdString(),
            "Couldn't save the change. Check your TMDB key and connection, then try again.");
  // A refusal leaves the typed key in the field for correction and writes nothing to the device.
  EXPECT_EQ(row->dialog()->text(), "ffffffffffffffffffffffffffffffff");
  EXPECT_EQ(deviceCredential(), std::nullopt);

  // Typing clears the error; the mouse saves the token.
  scene->tap(Qt::Key_A, Qt::ControlModifier);
  // Everything is selected first, so this text replaces the refused key. The prefix is typed on
  // purpose: the stored value checked below is the bare token, so saving has to strip "Bearer ".
  scene->type(QString("Bearer ") + TmdbStandIn::kReadToken);
  EXPECT_EQ(errorShown(*scene), "");
  scene->click(scene->find("personalTmdbSave"));
  // The dialog going away marks the end of a successful save, so the stored credential is read
  // only after it.
  ASSERT_TRUE(processEventsUntil([&] { return row->dialog() == nullptr; }));
  EXPECT_EQ(deviceCredential(), TmdbStandIn::kReadToken);
  EXPECT_EQ(row->subtitle(), "Your TMDB API is used for content details.");

  // Opened again it offers Remove; Escape leaves everything as it is.
  scene->click(scene->find("personalTmdbRow"));
  ASSERT_TRUE(processEventsUntil([&] { return dialogShown(*scene); }));
  // The same button was hidden on the first opening, when nothing was stored.
  EXPECT_TRUE(scene->find("personalTmdbRemove")->isVisible());
  scene->tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return row->dialog() == nullptr; }));
  EXPECT_EQ(deviceCredential(), TmdbStandIn::kReadToken);
}

TEST_F(PersonalTmdbScene, OnTvTheFieldTakesTheKeyFromTheOnScreenKeyboard) {
  // Declared before the scene, so the override is in place when the QML loads and, as locals are
  // destroyed in reverse order, is still there when the scene goes.
  TvModeOverride tv;
  auto scene = open(1920, 1080);
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->find("personalTmdbRow")->forceActiveFocus();
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return dialogShown(*scene); }));
  QQuickItem* field = scene->find("personalTmdbCredentialField");
  // The next Return has to land in the field, so active focus is awaited and not just visibility.
  ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }));

  // The remote's select opens the keyboard; its "Done" puts the text in and
  // saves it.
  scene->tap(Qt::Key_Return);
  // Two objects are involved: the field's keyboard property carries opened and finish, and that
  // object's own keyboard property carries the value being typed.
  QObject* keyboard = field->property("keyboard").value<QObject*>();
  ASSERT_TRUE(keyboard);
  ASSERT_TRUE(processEventsUntil([&] { return keyboard->property("opened").toBool(); }));
  QObject* keys = keyboard->property("keyboard").value<QObject*>();
  ASSERT_TRUE(keys);
  // The text is set in one go instead of key by key, and finish is then called in place of
  // pressing "Done". Nothing clicks the save button, so the dialog closing shows that finishing
  // saves by itself.
  keys->setProperty("value", QString(TmdbStandIn::kApiKey));
  ASSERT_TRUE(QMetaObject::invokeMethod(keyboard, "finish"));
  ASSERT_TRUE(processEventsUntil([&] { return row->dialog() == nullptr; }));
  EXPECT_EQ(deviceCredential(), TmdbStandIn::kApiKey);
}

}  // namespace
}  // namespace ombrix::test
