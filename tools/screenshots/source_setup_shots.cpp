/*
 * Shoots the add-source screen once per mode and size, six shots in all, from one container with
 * fixed data. The profile and both source lists are overridden, so neither a backend nor a
 * database has to supply them. The profile is awaited before the first model is built, and each
 * shot then gets a model of its own, so a failed attempt in one does not show in the next.
 */
#include "source_setup_shots.h"
#include "app/qml_modules.h"

#include <QCoreApplication>

#include "app/sources/source_setup_screen_model.h"
#include "core/sources/source.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

Source shotSource(const char* id, const char* name, bool xtream) {
  Source s;
  s.id = id;
  s.name = name;
  s.isActive = true;
  s.sourceType = xtream ? SourceKind::xtream : SourceKind::m3u;
  return s;
}

}  // namespace

bool shootSourceSetup(const ShootFile& shoot) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{"p1", "Ada"};
  }));
  // Source "a" is in the profile's list and in the account's list below, so "b" and "c" are the
  // ones left to link. Both overrides hold finished values, so the screen has no loading state to
  // wait for.
  overrides.push_back(
      sourcesStateProvider.overrideWithValue(state::AsyncValue<ProfileScopedList<Source>>::data(
          ProfileScopedList<Source>(std::nullopt, {shotSource("a", "Living room", true)}))));
  overrides.push_back(userSourcesStateProvider.overrideWithValue(
      state::AsyncValue<AccountScopedList<Source>>::data(AccountScopedList<Source>(
          "u1", {shotSource("a", "Living room", true), shotSource("b", "Sports pack", true),
                 shotSource("c", "World news playlist", false)}))));
  state::ProviderContainer container(std::move(overrides));
  bool loaded = false;
  auto profile = container.listen(currentProfileProvider, [&](const auto&...) { loaded = true; });
  // This loop has no time limit. It relies on the override above, which returns its profile
  // without waiting for anything.
  while (!container.read(currentProfileProvider).hasValue())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

  bool ok = true;
  const QString screen = ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                              QStringLiteral("SourceSetupScreen.qml"))
                             .toString();
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    using Mode = SourceSetupScreenModel::Mode;
    for (const auto& [mode, name] :
         {std::pair{Mode::Create, "create"}, std::pair{Mode::Existing, "existing"},
          std::pair{Mode::Remote, "remote"}}) {
      SourceSetupScreenServices services;
      services.container = &container;
      SourceSetupScreenModel model(services);
      model.start();
      model.setMode(mode);
      // Tests the form itself, not the mode, because the pointer may be null.
      if (model.createForm()) {
        model.createForm()->form()->setHost("http://panel.example:8080");
        model.createForm()->form()->setUsername("ada");
        // A failed attempt (no password) shows its message above the button.
        model.createForm()->submit();
      }
      // For example source-setup-create-1280x800.
      ok &= shoot(screen, {{"model", QVariant::fromValue(&model)}}, width, height,
                  QString("source-setup-%1-%2x%3").arg(name).arg(width).arg(height), nullptr);
    }
  }
  (void)loaded;
  return ok;
}

}  // namespace ombrix
