/*
 * Connects the application router to the state container in both directions. Hooks let the router
 * read cells or start work when it needs to, and listeners tell it when sign-in, disclaimer,
 * profile or source state changes. The three signed-in providers stand between the router and the
 * account's cells and yield none unless the status is authenticated. The hooks keep a plain
 * pointer to the container and the listeners one to the router, so both objects must outlive those
 * callbacks.
 */
#include "app/routes/router_cells.h"

#include "app/routes/router_inputs.h"
#include "base/async/async.h"
#include "core/player/native_player_presentation.h"
#include "core/player/persistent_player_presentation.h"
#include "providers/announcement_cells.h"
#include "providers/auth_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/live_channel_order_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preferences_sync_cells.h"
#include "providers/series_freshness_cells.h"
#include "providers/source_reconciliation_cells.h"

namespace ombrix {

// Provides a function, not the inputs themselves, so each redirect reads the state of that moment.
const state::Provider<RedirectInputsReader> redirectInputsReaderProvider(
    [](state::Ref&) -> RedirectInputsReader {
      return [](state::ProviderContainer& c) { return readRedirectInputs(c); };
    },
    state::ProviderOptions{}.named("redirectInputsReaderProvider"));

namespace {
// Watches the status alone: a change of user details under the same status does not rerun the
// providers built on this. A status still loading counts as not signed in.
bool signedIn(state::Ref& ref) {
  return ref.watch(authProvider.select([](const AuthState& s) { return s.status; })) ==
         AuthStatus::authenticated;
}
}  // namespace

const state::Provider<std::optional<state::AsyncValue<ProfileList>>> signedInProfilesProvider(
    [](state::Ref& ref) -> std::optional<state::AsyncValue<ProfileList>> {
      // Returns before the second watch, so a signed-out session creates no dependency on the
      // profile list. The outer optional means signed out; loading and failure are told by the
      // value inside.
      if (!signedIn(ref)) return std::nullopt;
      return ref.watch(profilesStateProvider);
    },
    state::ProviderOptions{}.named("signedInProfilesProvider"));

const state::Provider<std::optional<state::AsyncValue<Profile>>> signedInCurrentProfileProvider(
    [](state::Ref& ref) -> std::optional<state::AsyncValue<Profile>> {
      if (!signedIn(ref)) return std::nullopt;
      return ref.watch(currentProfileProvider);
    },
    state::ProviderOptions{}.named("signedInCurrentProfileProvider"));

const state::Provider<std::optional<state::AsyncValue<bool>>> signedInHasSourcesProvider(
    [](state::Ref& ref) -> std::optional<state::AsyncValue<bool>> {
      // Keeps "signed out" apart from "answer still loading", which the first-answer listener
      // below treats alike but other readers may not.
      if (!signedIn(ref)) return std::nullopt;
      return ref.watch(hasSourcesProvider);
    },
    state::ProviderOptions{}.named("signedInHasSourcesProvider"));

const state::Provider<std::shared_ptr<AppRouter>> routerProvider(
    [](state::Ref& ref) {
      // Read, not watched: a dependency here would build a new router whenever the reader changed.
      RedirectInputsReader reader = ref.read(redirectInputsReaderProvider);
      state::ProviderContainer* container = &ref.container();
      AppRouterHooks hooks;
      hooks.redirectInputs = [reader, container] { return reader(*container); };
      hooks.knownProfiles = [container] {
        KnownProfiles known;
        const auto value = container->read(signedInProfilesProvider);
        if (!value) return known;
        const state::AsyncValue<ProfileList>& list = *value;
        known.loading = list.isLoading();
        if (const auto& profiles = list.valueOrNull()) {
          // Engaged before the loop, so a loaded list without profiles gives an empty id list,
          // while a list not yet available leaves the ids unset.
          known.ids.emplace();
          for (const Profile& p : *profiles) known.ids->push_back(p.id);
        }
        return known;
      };
      hooks.selectedProfileId = [container] { return container->read(selectedProfileIdProvider); };
      hooks.clearSelectedProfile = [container] {
        container->read(selectedProfileIdProvider.notifier()).clear();
      };
      hooks.setActivePreferenceProfile = [](const std::string& profileId) {
        TokenStorage::selectPreferenceProfile(profileId);
      };
      hooks.syncProfilePreferences = [container]() -> QCoro::Task<bool> {
        // Without the invalidation the read could return the future of an earlier, finished sync.
        // The container is used only before the suspension, so the coroutine does not touch the
        // lambda's captures after it resumes.
        container->invalidate(profilePreferencesSyncProvider);
        auto pulling = container->read(profilePreferencesSyncProvider.future());
        co_return co_await pulling;
      };
      hooks.syncChannelUserState = [container] { return syncChannelUserState(*container); };
      hooks.syncLiveChannelOrder = [container]() -> QCoro::Task<void> {
        container->invalidate(liveChannelOrderSyncProvider);
        auto syncing = container->read(liveChannelOrderSyncProvider.future());
        co_await std::move(syncing);
      };
      hooks.refreshAnnouncements = [container] {
        // Not awaited: the hook returns at once while the refresh runs on by itself.
        detach(container->read(announcementProvider.notifier()).refresh(), "announcement");
      };
      hooks.closePlayer = [] {
        // Both players are told to stop and neither is waited for. The native one is stopped only
        // when it has a session.
        detach(PersistentPlayerPresentation::instance().close(), "Player");
        NativePlayerPresentation& native = NativePlayerPresentation::instance();
        if (native.sessionId()) detach(native.stop(), "Player");
      };
      hooks.runBootSync = [container] {
        return container->read(bootSyncStateProvider.notifier()).run();
      };
      hooks.reevaluateBootSync = [container] {
        return container->read(bootSyncStateProvider.notifier()).reevaluate();
      };
      hooks.resetBootSyncForSessionChange = [container] {
        return container->read(bootSyncStateProvider.notifier()).resetForSessionChange();
      };
      hooks.refreshSeriesFreshness = [container]() -> QCoro::Task<void> {
        auto refreshing = refreshSeriesFreshnessIn(*container);
        co_await std::move(refreshing);
      };
      auto router = std::make_shared<AppRouter>(std::move(hooks));
      AppRouter* raw = router.get();
      // The redirect runs again when the disclaimer flag settles.
      ref.listen(disclaimerAcceptedProvider, [raw](const state::AsyncValue<bool>& value) {
        // A failed read counts as settled too, since only loading is held back.
        if (!value.isLoading()) raw->onDisclaimerSettled();
      });
      // Every change of the sign-in state.
      ref.listen(authProvider, [raw](const AuthState* previous, const AuthState& next) {
        // The first report has no previous state and counts as a status change. A new state under
        // the same status is still passed on, with the flag false.
        const bool statusChanged = !previous || previous->status != next.status;
        raw->onAuthChanged(next.status == AuthStatus::authenticated, statusChanged);
      });
      // The selected id, the current profile and the loaded list.
      ref.listen(selectedProfileIdProvider, [raw](const std::optional<std::string>* previous,
                                                  const std::optional<std::string>& next) {
        // No previous value and a previous value of none both reach the router as none.
        raw->onSelectedProfileChanged(previous ? *previous : std::nullopt, next);
      });
      // Remembers the last reported id across calls. Going from A through loading back to A
      // reports nothing; from A through loading to B reports A and B once.
      auto lastCurrent = std::make_shared<std::optional<std::string>>();
      ref.listen(signedInCurrentProfileProvider,
                 [raw, lastCurrent](const std::optional<state::AsyncValue<Profile>>& value) {
                   // A reload must not look like the loss of the profile. Signing out gives none,
                   // not loading, so it passes this check and is reported.
                   if (value && value->isLoading()) return;
                   std::optional<std::string> next;
                   if (value && !value->hasError() && value->hasValue())
                     next = value->valueOrNull()->id;
                   if (next == *lastCurrent) return;
                   // The old id is copied and the stored one replaced before the call, so a nested
                   // notification would compare against the new id.
                   const std::optional<std::string> previous = *lastCurrent;
                   *lastCurrent = next;
                   raw->onCurrentProfileChanged(previous, next);
                 });
      ref.listen(signedInProfilesProvider,
                 [raw](const std::optional<state::AsyncValue<ProfileList>>& value) {
                   // Runs after each finished load, not just the first.
                   if (value && value->hasValue() && !value->isLoading()) raw->onProfilesLoaded();
                 });
      // Marks the step from unknown to known. The sequence loading, true, false calls the router
      // once, at true; a later loading or sign-out clears the mark, so the next answer calls it
      // again.
      auto hasSourcesKnown = std::make_shared<bool>(false);
      ref.listen(signedInHasSourcesProvider,
                 [raw, hasSourcesKnown](const std::optional<state::AsyncValue<bool>>& value) {
                   const bool known = value && value->hasValue() && !value->isLoading();
                   if (known && !*hasSourcesKnown) raw->onFirstHasSources();
                   *hasSourcesKnown = known;
                 });
      return router;
    },
    state::ProviderOptions{}.named("routerProvider"));

}  // namespace ombrix
