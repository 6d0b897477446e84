#include "app/routes/router_cells.h"

#include "app/routes/router_inputs.h"
#include "core/async/async.h"
#include "providers/announcement_cells.h"
#include "providers/auth_cells.h"
#include "providers/disclaimer_cells.h"

namespace ombrix {

const state::Provider<RedirectInputsReader> redirectInputsReaderProvider(
    [](state::Ref&) -> RedirectInputsReader {
      return [](state::ProviderContainer& c) { return readRedirectInputs(c); };
    },
    state::ProviderOptions{}.named("redirectInputsReaderProvider"));

const state::Provider<std::shared_ptr<AppRouter>> routerProvider(
    [](state::Ref& ref) {
      RedirectInputsReader reader = ref.read(redirectInputsReaderProvider);
      state::ProviderContainer* container = &ref.container();
      AppRouterHooks hooks;
      hooks.redirectInputs = [reader, container] { return reader(*container); };
      hooks.refreshAnnouncements = [container] {
        detach(container->read(announcementProvider.notifier()).refresh(), "announcement");
      };
      auto router = std::make_shared<AppRouter>(std::move(hooks));
      AppRouter* raw = router.get();
      // The redirect runs again when the disclaimer flag settles.
      ref.listen(disclaimerAcceptedProvider, [raw](const state::AsyncValue<bool>& value) {
        if (!value.isLoading()) raw->onDisclaimerSettled();
      });
      // Every change of the sign-in state.
      ref.listen(authProvider, [raw](const AuthState* previous, const AuthState& next) {
        const bool statusChanged = !previous || previous->status != next.status;
        raw->onAuthChanged(next.status == AuthStatus::authenticated, statusChanged);
      });
      return router;
    },
    state::ProviderOptions{}.named("routerProvider"));

}  // namespace ombrix
