/*
 * Draws the profile and onboarding screens in fixed states, without a backend. Picker shots go
 * through a provider container whose answers are overridden, which a selection model reads before
 * its QML screen is handed to the caller's `shoot` function. The other screens get a bare model or
 * a plain property, with their state set directly. Models live on the stack or in a local pointer
 * for the length of one picture, so `shoot` must be finished with them when it returns. Results
 * are combined so that one failure doesn't stop the rest.
 */
#include "profile_screen_shots.h"
#include "app/qml_modules.h"

#include <QCoreApplication>

#include "app/profiles/onboarding_profile_model.h"
#include "app/profiles/onboarding_screen_model.h"
#include "app/profiles/profile_selection_model.h"
#include "base/errors/errors.h"
#include "providers/profile_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

Profile shotProfile(const char* id, const char* name, const char* avatar, bool kids, bool pin) {
  Profile p;
  p.id = id;
  p.name = name;
  p.avatarUrl = avatar;
  p.isKids = kids;
  p.hasPin = pin;
  return p;
}

// A container whose has-sources answer and profile list are fixed.
std::unique_ptr<state::ProviderContainer> pickerState(bool hasSources,
                                                      state::AsyncValue<ProfileList> list) {
  // The overrides must be in place before the container is built, since they are handed to its
  // constructor.
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(hasSourcesProvider.overrideWith(
      [hasSources](state::Ref&) -> QCoro::Task<bool> { co_return hasSources; }));
  overrides.push_back(profilesStateProvider.overrideWithValue(std::move(list)));
  auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  // The callback does nothing. The subscription is held in `answer` while the loop below waits,
  // and is released on return.
  auto answer = container->listen(hasSourcesProvider, [](const auto&...) {});
  // The answer comes from a coroutine, so it may not be there on the first read. The loop has no
  // round limit and ends only once a value is present, so the override has to yield one. Waiting
  // here means the picker model starts with the answer known.
  while (!container->read(hasSourcesProvider).hasValue())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return container;
}

}  // namespace

// The three entries differ on purpose in what a card can show: Ada has a generated avatar, Mia is
// a kids profile with a PIN, and Sam has neither flag.
ProfileList shotProfileList() {
  return ProfileList(
      "u1",
      {shotProfile("11111111-1111-4111-8111-111111111111", "Ada", "dicebear:lorelei:Felix", false,
                   false),
       shotProfile("22222222-2222-4222-8222-222222222222", "Mia", "ombrix:pirate", true, true),
       shotProfile("33333333-3333-4333-8333-333333333333", "Sam", "ombrix:cinema", false, false)});
}

// The model keeps a raw pointer to the container. The container is declared first, so it is
// destroyed after the model.
bool shootProfilePicker(const ShootFile& shoot, bool hasSources,
                        const state::AsyncValue<ProfileList>& list, const QString& name, int width,
                        int height, const char* popup) {
  auto container = pickerState(hasSources, list);
  ProfileSelectionServices services;
  services.container = container.get();
  ProfileSelectionModel model(std::move(services));
  // The route is set before start() so that the model begins with it.
  model.setRoute(true, std::nullopt, std::nullopt);
  model.start();
  // These rounds deliver what start() queued, so the first frame shows the requested state.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return shoot(ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Profiles"),
                                    QStringLiteral("ProfileSelectionScreen.qml"))
                   .toString(),
               {{"model", QVariant::fromValue(&model)}}, width, height, name, popup);
}

// Takes 11 pictures per size, 22 in all: six pickers, two switch covers, one onboarding profile
// and two onboarding screens.
bool shootProfileScreens(const ShootFile& shoot) {
  const ProfileList profiles = shotProfileList();
  struct PickerShot {
    const char* name;
    bool hasSources;
    state::AsyncValue<ProfileList> list;
    const char* popup;
  };
  // Loading and error are fixed values, not the outcome of a request, so they stay put while the
  // picture is taken. The exception is wrapped without being thrown.
  const PickerShot pickers[] = {
      {"profiles-cards", true, state::AsyncValue<ProfileList>::data(profiles), nullptr},
      {"profiles-empty", false, state::AsyncValue<ProfileList>::data(ProfileList("u1", {})),
       nullptr},
      {"profiles-loading", true, state::AsyncValue<ProfileList>::loading(), nullptr},
      {"profiles-error", true,
       state::AsyncValue<ProfileList>::error(std::make_exception_ptr(StateError("offline"))),
       nullptr},
      {"profiles-manage-sheet", true, state::AsyncValue<ProfileList>::data(profiles),
       "manageSheet"},
      {"profiles-exit-question", true, state::AsyncValue<ProfileList>::data(profiles),
       "exitDialog"},
  };
  bool ok = true;
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    // The size ends each picture's name, as in "profiles-cards-1280x800", so the wide and narrow
    // versions don't overwrite each other.
    const QString size = QString("%1x%2").arg(width).arg(height);
    for (const PickerShot& shot : pickers) {
      ok &= shootProfilePicker(shoot, shot.hasSources, shot.list,
                               QString("%1-%2").arg(shot.name, size), width, height, shot.popup);
    }
    for (const bool failed : {false, true}) {
      // The cover needs no model: the `failed` property alone switches it from spinner to error.
      ok &= shoot(ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Profiles"),
                                       QStringLiteral("ProfileTransitionCover.qml"))
                      .toString(),
                  {{"failed", failed}}, width, height,
                  QString("profile-switch-%1-%2").arg(failed ? "error" : "spinner", size), nullptr);
    }
    // Empty services are enough because only field setters are called on this model here; nothing
    // is submitted.
    OnboardingProfileModel first{OnboardingProfileServices{}};
    first.setName("Ada");
    first.setPinEnabled(true);
    first.setIsKids(true);
    ok &= shoot(ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Profiles"),
                                     QStringLiteral("OnboardingProfileScreen.qml"))
                    .toString(),
                {{"model", QVariant::fromValue(&first)}}, width, height,
                QString("onboarding-profile-%1").arg(size), nullptr);
    for (const bool failed : {false, true}) {
      // A new model is made for each state so the failed one can't affect the other. It isn't
      // started: left alone it gives the "checking" picture, and showFailedForPreview() gives
      // "retry".
      OnboardingScreenModel onboarding{OnboardingScreenServices{}};
      if (failed) onboarding.showFailedForPreview();
      ok &= shoot(ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Profiles"),
                                       QStringLiteral("OnboardingScreen.qml"))
                      .toString(),
                  {{"model", QVariant::fromValue(&onboarding)}}, width, height,
                  QString("onboarding-%1-%2").arg(failed ? "retry" : "checking", size), nullptr);
    }
  }
  return ok;
}

}  // namespace ombrix
