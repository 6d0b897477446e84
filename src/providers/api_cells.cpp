/*
 * Exposes the backend client and three status signals as state cells. The streams follow one
 * order: hook the change signal, hand the observer the present value, then return a subscription
 * whose end undoes the hook. The degraded flag also has a plain boolean cell, which asks the
 * tracker directly while the stream has no usable value.
 */
#include "providers/api_cells.h"

#include <algorithm>

namespace ombrix {

const state::Provider<std::shared_ptr<BackendClient>> backendClientProvider(
    [](state::Ref& ref) {
      BackendClientOptions options;
      // Only the address is passed, so the clock must live as long as the client uses it.
      options.clock = &ref.clock();
      return std::make_shared<BackendClient>(std::move(options));
    },
    state::ProviderOptions{}.named("backendClientProvider"));

const state::StreamProvider<bool> apiHealthDegradedProvider(
    [](state::Ref&) {
      return state::ValueStream<bool>([](const state::StreamObserver<bool>& observer) {
        auto& tracker = ApiHealthTracker::instance();
        // Listening starts before the present value is sent, so a change cannot slip in between
        // the two unseen.
        const int id = tracker.addListener([observer](bool v) {
          if (observer.onValue) observer.onValue(v);
        });
        if (observer.onValue) observer.onValue(tracker.isDegraded());
        return state::StreamSubscription([id] { ApiHealthTracker::instance().removeListener(id); });
      });
    },
    state::ProviderOptions{true}.named("apiHealthDegradedProvider"));

const state::Provider<bool> isApiDegradedProvider(
    [](state::Ref& ref) {
      const auto value = ref.watch(apiHealthDegradedProvider);
      // An error that still carries an earlier value does not count as a value here; the tracker's
      // own flag answers instead.
      if (value.hasValue() && !value.hasError()) return *value.valueOrNull();
      return ApiHealthTracker::instance().isDegraded();
    },
    state::ProviderOptions{true}.named("isApiDegradedProvider"));

const state::StreamProvider<bool> playerActivityProvider(
    [](state::Ref&) {
      return state::ValueStream<bool>([](const state::StreamObserver<bool>& observer) {
        auto& tracker = AppLifecycleTracker::instance();
        // The handle is kept so that ending the subscription removes just this hook and leaves
        // other listeners of the shared tracker in place.
        auto connection = std::make_shared<QMetaObject::Connection>(QObject::connect(
            &tracker, &AppLifecycleTracker::playerActivityChanged, &tracker, [observer](bool v) {
              if (observer.onValue) observer.onValue(v);
            }));
        if (observer.onValue) observer.onValue(tracker.playerActive());
        return state::StreamSubscription([connection] { QObject::disconnect(*connection); });
      });
    },
    state::ProviderOptions{true}.named("playerActivityProvider"));

const state::StreamProvider<bool> connectivityProvider(
    [](state::Ref&) {
      return state::ValueStream<bool>([](const state::StreamObserver<bool>& observer) {
        // Made for this one listener. The end handler captures it, which keeps it alive and
        // signalling after this function has returned.
        auto connectivity = std::make_shared<SystemConnectivity>();
        auto connection = std::make_shared<QMetaObject::Connection>(
            QObject::connect(connectivity.get(), &Connectivity::onlineChanged, connectivity.get(),
                             [observer](bool online) {
                               if (observer.onValue) observer.onValue(online);
                             }));
        if (observer.onValue) observer.onValue(connectivity->isOnline());
        return state::StreamSubscription(
            [connectivity, connection] { QObject::disconnect(*connection); });
      });
    },
    state::ProviderOptions{true}.named("connectivityProvider"));

bool hasAnyConnection(const std::vector<ConnectionKind>& kinds) {
  // An empty list gives false, as does {none}; {none, wifi} gives true.
  return std::any_of(kinds.begin(), kinds.end(),
                     [](ConnectionKind k) { return k != ConnectionKind::none; });
}

}  // namespace ombrix
