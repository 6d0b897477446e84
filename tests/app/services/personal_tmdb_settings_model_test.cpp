// The personal TMDB row and its credential dialog over the real credential
// cell, the stand-in backend and the TMDB stand-in.
#include <gtest/gtest.h>

#include "app/services/personal_tmdb_settings_model.h"
#include "runtime/l10n/app_localizations.h"
#include "support/personal_tmdb_world.h"

namespace ombrix {
namespace {

using test::TmdbStandIn;
using Phase = PersonalTmdbCredentialDialogModel::Phase;

// Drives the row and dialog models directly, without a scene. Tests get a loaded row from
// loadedRow(), open its dialog, and compare the row's texts, the device's credential and the
// backend's copy; the loading test builds its own row instead.
class PersonalTmdbRow : public test::PersonalTmdbWorld {
 protected:
  void SetUp() override {
    PersonalTmdbWorld::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
  }
  // The row once the credential is loaded.
  std::unique_ptr<PersonalTmdbSettingsModel> loadedRow() {
    auto row = std::make_unique<PersonalTmdbSettingsModel>(cells());
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns the row.
    EXPECT_TRUE(test::processEventsUntil([&] { return !row->loading(); }));
    return row;
  }
};

TEST_F(PersonalTmdbRow, ARefusedCredentialKeepsTheDialogOpenWithItsErrorAndText) {
  auto row = loadedRow();
  EXPECT_EQ(row->title(), "Personal TMDB API");
  EXPECT_EQ(row->subtitle(), "Get content details directly from TMDB.");
  // Taken after the load, so backend calls made while loading do not count. Each refusal below
  // must leave the number exactly here.
  const size_t afterBuild = mirrorCalls();
  row->open();
  PersonalTmdbCredentialDialogModel* dialog = row->dialog();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->canRemove()) << "nothing stored to remove";
  EXPECT_EQ(dialog->text(), "");

  struct Case {
    const char* name;
    TmdbStandIn::Fault fault;
    QString text;
  };
  // Two ways to be refused: a well-formed key answered with an unsuccessful result, and a wrong
  // token with no fault set, where the text itself draws the refusal. The second has outer spaces
  // and a lowercase prefix, so the "as typed" check would notice if the field were trimmed or
  // rewritten.
  const std::vector<Case> cases = {
      {"success false", TmdbStandIn::Fault::unsuccessfulAuthentication, TmdbStandIn::kApiKey},
      {"401", TmdbStandIn::Fault::none, " bearer wrong.token "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every case, so the first case's fault does not carry over into the second.
    tmdb.fault = c.fault;
    dialog->setText(c.text);
    // Awaiting the task means the outcome is settled on the next line; save(), used in the next
    // test, returns while the work is still running.
    test::await(dialog->saveText(dialog->text()));
    // Comparing with the pointer from open() shows that it is the same dialog, not one closed and
    // opened again.
    EXPECT_EQ(row->dialog(), dialog) << "still open";
    EXPECT_EQ(dialog->phase(), Phase::failed);
    EXPECT_EQ(dialog->text(), c.text) << "as typed";
    EXPECT_EQ(mirrorCalls(), afterBuild) << "the backend is not asked";
    EXPECT_EQ(deviceCredential(), std::nullopt);
    // An edit clears the error.
    dialog->setText(c.text + "x");
    EXPECT_EQ(dialog->phase(), Phase::idle);
  }
  EXPECT_EQ(row->subtitle(), "Get content details directly from TMDB.");
}

TEST_F(PersonalTmdbRow, ASavedCredentialClosesTheDialogAndRemoveIsOfferedNextTime) {
  auto row = loadedRow();
  row->open();
  PersonalTmdbCredentialDialogModel* dialog = row->dialog();
  ASSERT_TRUE(dialog);
  dialog->setText(QString("  Bearer ") + TmdbStandIn::kReadToken);
  dialog->save();
  // saving() is already true when save() returns, before any event has run. That is what lets the
  // immediate second call be dropped, and the single recorded TMDB test further down confirms it.
  EXPECT_TRUE(dialog->saving());
  dialog->save();  // a second save while one runs is ignored
  // The dialog pointer taken above is not used after this; later steps read row->dialog() again.
  ASSERT_TRUE(test::processEventsUntil([&] { return row->dialog() == nullptr; }));
  EXPECT_EQ(tmdbTests().size(), 1u);
  EXPECT_TRUE(row->hasCredential());
  EXPECT_EQ(row->subtitle(), "Your TMDB API is used for content details.");
  EXPECT_EQ(deviceCredential(), TmdbStandIn::kReadToken);

  row->open();
  ASSERT_TRUE(row->dialog());
  EXPECT_TRUE(row->dialog()->canRemove());
  // The field is filled with the stored form, so the outer spaces and the prefix typed earlier are
  // gone.
  EXPECT_EQ(row->dialog()->text(), TmdbStandIn::kReadToken);
  row->dialog()->remove();
  ASSERT_TRUE(test::processEventsUntil([&] { return row->dialog() == nullptr; }));
  EXPECT_FALSE(row->hasCredential());
  // Removing clears the backend's copy too, not just the row's state.
  EXPECT_EQ(backendCopy(), std::nullopt);
  EXPECT_EQ(row->subtitle(), "Get content details directly from TMDB.");
}

TEST_F(PersonalTmdbRow, TheRowOpensNothingWhileTheCredentialLoads) {
  // The backend holds the answer back for a while.
  backend->script("GET", kMirror, standin::Fault{.delay = std::chrono::milliseconds(300)});
  // Built directly because loadedRow() would wait until loading is over. The delayed answer has to
  // be scripted first, since the row is already loading as soon as it is constructed.
  PersonalTmdbSettingsModel row(cells());
  ASSERT_TRUE(row.loading());
  row.open();
  EXPECT_EQ(row.dialog(), nullptr);
  ASSERT_TRUE(test::processEventsUntil([&] { return !row.loading(); }));
  // The same call that did nothing a moment ago now opens the dialog; only loading() has changed.
  row.open();
  EXPECT_NE(row.dialog(), nullptr);
}

}  // namespace
}  // namespace ombrix
