// The profile wizard's dialog at each of its steps.
#include "profile_wizard_shots.h"

#include <functional>

#include "app/profiles/profile_wizard_model.h"
#include "core/sources/source.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

Source shotSource(const char* id, const char* name) {
  Source s;
  s.id = id;
  s.name = name;
  s.isActive = true;
  return s;
}

Profile shotProfile(const char* id, const char* name, const char* avatar, bool pin) {
  Profile p;
  p.id = id;
  p.name = name;
  p.avatarUrl = avatar;
  p.hasPin = pin;
  return p;
}

}  // namespace

// Takes 20 pictures, ten wizard states at two sizes. One container with fixed sources and profiles
// serves them all, while the wizard model is rebuilt for each so that steps taken for one picture
// don't leak into the next.
bool shootProfileWizard(const ShootFile& shoot) {
  std::vector<state::ProviderOverride> overrides;
  // Both lists are overridden as loaded data, so the wizard has two sources and two profiles to
  // offer as soon as it starts.
  overrides.push_back(userSourcesStateProvider.overrideWithValue(
      state::AsyncValue<AccountScopedList<Source>>::data(AccountScopedList<Source>(
          std::nullopt, {shotSource("a", "Living room"), shotSource("b", "Sports pack")}))));
  overrides.push_back(
      profilesStateProvider.overrideWithValue(state::AsyncValue<ProfileList>::data(ProfileList(
          std::nullopt,
          {shotProfile("5d1c7f7e-2a51-4a8e-9c39-7b3f1e0b6a10", "Ada", "ombrix:cinema", false),
           shotProfile("7a2f3c1d-0b4e-4f6a-8c9d-1e2f3a4b5c6d", "Mia", "ombrix:pirate", true)}))));
  state::ProviderContainer container(std::move(overrides));

  // `prepare` walks a started model to the state to be drawn. `onboarding` defaults to false, so
  // the dialog entries leave it out.
  struct Shot {
    const char* name;
    std::function<void(ProfileWizardModel&)> prepare;
    bool onboarding = false;
  };
  const Shot shots[] = {
      {"details", [](ProfileWizardModel& m) { m.setName("Sam"); }},
      {"controls",
       [](ProfileWizardModel& m) {
         // Later steps are reached as a user would reach them: a name first, then one goNext() for
         // the controls and two for the source step.
         m.setName("Sam");
         m.goNext();
         m.setPinEnabled(true);
         m.setPin("12");
         m.setIsKids(true);
       }},
      {"source-existing",
       [](ProfileWizardModel& m) {
         m.setName("Sam");
         m.goNext();
         m.goNext();
       }},
      {"source-new",
       [](ProfileWizardModel& m) {
         m.setName("Sam");
         m.goNext();
         m.goNext();
         // The choice is made before the form is filled in, so the host is typed into the kind of
         // source being shown.
         m.chooseSource(ProfileWizardModel::SourceChoice::newSource);
         m.sourceForm()->setHost("http://panel.example:8080");
       }},
      {"source-extensions",
       [](ProfileWizardModel& m) {
         m.setName("Sam");
         m.goNext();
         m.goNext();
         m.chooseSource(ProfileWizardModel::SourceChoice::extensions);
         m.setExtensionUrlsText("https://addons.example/manifest.json");
       }},
      {"copy-choose", [](ProfileWizardModel& m) { m.startDuplicate(); }},
      {"copy-details",
       [](ProfileWizardModel& m) {
         m.startDuplicate();
         // This id is Mia's in the overridden list and must match it. Her profile has a PIN, which
         // is why a source PIN is filled in below.
         m.selectDuplicateSource("7a2f3c1d-0b4e-4f6a-8c9d-1e2f3a4b5c6d");
         m.setName("Mia's copy");
         m.setSourcePin("12");
       }},
      {"onboarding-source",
       [](ProfileWizardModel& m) { m.sourceForm()->setHost("http://panel.example:8080"); }, true},
      {"onboarding-extensions",
       [](ProfileWizardModel& m) {
         // Onboarding begins at the source step, so no goNext() is needed here.
         m.chooseOnboardingSource(ProfileWizardModel::SourceChoice::extensions);
         m.setExtensionUrlsText("https://addons.example/manifest.json");
       },
       true},
      {"onboarding-profile",
       [](ProfileWizardModel& m) {
         // Putting off the source moves onboarding on to the profile step, where the name belongs.
         m.addLater();
         m.setName("Ada");
       },
       true},
  };
  bool ok = true;
  const QString dialog =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/ProfileWizardShot.qml");
  const QString page = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/OnboardingShot.qml");
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    for (const Shot& shot : shots) {
      ProfileWizardServices services;
      services.container = &container;
      // Messages are dropped, as there is nowhere in a still picture to show them.
      services.showMessage = [](const QString&) {};
      ProfileWizardOptions options;
      options.onboarding = shot.onboarding;
      // The container outlives this model, which is given a raw pointer to it. start() has to run
      // before `prepare`, whose steps build on the started state.
      ProfileWizardModel model(options, services);
      model.start();
      shot.prepare(model);
      // Onboarding is a page of its own and opens no popup. The other states are drawn by opening
      // the "wizard" popup of the dialog file.
      ok &= shoot(shot.onboarding ? page : dialog, {{"model", QVariant::fromValue(&model)}}, width,
                  height, QString("profile-wizard-%1-%2x%3").arg(shot.name).arg(width).arg(height),
                  shot.onboarding ? nullptr : "wizard");
    }
  }
  return ok;
}

}  // namespace ombrix
