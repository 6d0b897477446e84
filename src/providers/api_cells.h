#pragma once

#include <memory>

#include "core/api/api_health.h"
#include "core/api/backend_client.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/connectivity.h"
#include "runtime/state/provider.h"
#include "runtime/state/stream_provider.h"

namespace ombrix {

// The main backend client; lives as long as its root container. Tests
// override it with a client on their own base address.
inline const auto backendClientProvider = state::Provider<std::shared_ptr<BackendClient>>(
    [](state::Ref& ref) {
      BackendClientOptions options;
      options.clock = &ref.clock();
      return std::make_shared<BackendClient>(std::move(options));
    },
    state::ProviderOptions{}.named("backendClientProvider"));

// The degraded flag: its current value on listening, then every change.
inline const auto apiHealthDegradedProvider = state::StreamProvider<bool>(
    [](state::Ref&) {
      return state::ValueStream<bool>([](const state::StreamObserver<bool>& observer) {
        auto& tracker = ApiHealthTracker::instance();
        const int id = tracker.addListener([observer](bool v) {
          if (observer.onValue) observer.onValue(v);
        });
        if (observer.onValue) observer.onValue(tracker.isDegraded());
        return state::StreamSubscription([id] { ApiHealthTracker::instance().removeListener(id); });
      });
    },
    state::ProviderOptions{true}.named("apiHealthDegradedProvider"));

// True while the backend is considered degraded (the tracker's flag until
// the stream has a value).
inline const auto isApiDegradedProvider = state::Provider<bool>(
    [](state::Ref& ref) {
      const auto value = ref.watch(apiHealthDegradedProvider);
      if (value.hasValue() && !value.hasError()) return *value.valueOrNull();
      return ApiHealthTracker::instance().isDegraded();
    },
    state::ProviderOptions{true}.named("isApiDegradedProvider"));

// True while at least one player is active.
inline const auto playerActivityProvider = state::StreamProvider<bool>(
    [](state::Ref&) {
      return state::ValueStream<bool>([](const state::StreamObserver<bool>& observer) {
        auto& tracker = AppLifecycleTracker::instance();
        auto connection = std::make_shared<QMetaObject::Connection>(QObject::connect(
            &tracker, &AppLifecycleTracker::playerActivityChanged, &tracker, [observer](bool v) {
              if (observer.onValue) observer.onValue(v);
            }));
        if (observer.onValue) observer.onValue(tracker.playerActive());
        return state::StreamSubscription([connection] { QObject::disconnect(*connection); });
      });
    },
    state::ProviderOptions{true}.named("playerActivityProvider"));

// The kinds of network connection the platform reports ("none" when offline).
enum class ConnectionKind { none, wifi, ethernet, mobile, other };
bool hasAnyConnection(const std::vector<ConnectionKind>& kinds);

// True while the device has some network connection.
inline const auto connectivityProvider = state::StreamProvider<bool>(
    [](state::Ref&) {
      return state::ValueStream<bool>([](const state::StreamObserver<bool>& observer) {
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

}  // namespace ombrix
