#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "app/sync/sync_progress_views.h"
#include "base/async/clock.h"
#include "core/sources/source.h"
#include "core/sync/boot_sync_state.h"
#include "runtime/state/container.h"

namespace ombrix {

// A source arrived while a device pairing is pending: some id of `current`
// is not in `previous` (none: an empty set).
bool shouldHandleRemoteSourceArrival(const std::set<std::string>& current, bool pendingPairing,
                                     const std::optional<std::set<std::string>>& previous);
// False on the sign-in, device-link, profile, onboarding and player pages.
bool syncBannerShowsForRoute(std::string_view path);

// Invalidates the account's sources, its profiles and the profile's sources,
// so that they are fetched again (on resume and every 600 s).
void refreshAccountConfiguration(state::ProviderContainer& container);

// What the host does outside itself; the application's value goes to the
// container's cells and the start-up cache.
struct GlobalSyncBannerServices {
  Clock* clock = nullptr;
  std::function<void()> pollSources;                  // invalidates the profile's source list
  std::function<void()> refreshAccountConfiguration;  // the 600 s heartbeat
  std::function<void()> reevaluate;                   // the start-up sync's due work again
  std::function<bool()> pendingPairing;
  std::function<void()> clearPendingPairing;
  std::function<void()> setHasSourcesHint;
  std::function<void(const std::string& profileId, const std::vector<Source>& sources)>
      checkForExternalSync;
  std::function<void()> completionRefresh;
};
GlobalSyncBannerServices defaultGlobalSyncBannerServices(state::ProviderContainer& container,
                                                         Clock& clock);

// One build's inputs.
struct GlobalSyncBannerInputs {
  std::string routePath;
  bool playerInFront = false;
  std::optional<std::vector<Source>> sources;  // none while the list has no value
  std::optional<std::string> profileId;        // the current profile
  BootSyncState bootState;
};

// The layer over every page that watches the account's sources for syncs
// running on the server or in the background: the automatic-sync toast,
// polling every 2 s while such a sync runs (a sync update under 600 s old),
// one catalogue refresh per sync end (none within 5 s of the last), the
// freshness check of each source list, sources arriving during a pending
// pairing, and the 600 s account heartbeat. Inactive (timers stopped, no
// toast) on the sign-in, profile, onboarding and player pages and while a
// player is in front. Work on other cells runs after the current frame.
//
// Thread affinity: the UI thread.
class GlobalSyncBannerHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(bool active READ active NOTIFY changed)
  Q_PROPERTY(ombrix::AutomaticSyncProgressToastModel* toast READ toast CONSTANT)

 public:
  static constexpr Millis kPollInterval{2000};
  static constexpr Millis kHeartbeat{600000};
  static constexpr Millis kCompletionGuard{5000};

  // Follows the router, the player flag, the source list, the current
  // profile and the start-up sync of `container`, which must outlive it.
  GlobalSyncBannerHost(state::ProviderContainer& container, Clock& clock,
                       std::function<bool()> playerInFront, QObject* parent = nullptr);
  // Driven only through `build` (tests); `toast` follows nothing.
  GlobalSyncBannerHost(GlobalSyncBannerServices services, QObject* parent = nullptr);
  ~GlobalSyncBannerHost() override;

  void build(const GlobalSyncBannerInputs& inputs);
  // Re-reads the inputs from the container (the application's host).
  Q_INVOKABLE void rebuild();

  bool active() const { return active_; }
  bool polling() const { return pollTimer_ != nullptr; }
  bool heartbeatRunning() const { return heartbeat_ != nullptr; }
  AutomaticSyncProgressToastModel* toast() { return toast_.get(); }

 signals:
  void changed();

 private:
  void afterFrame(std::function<void()> work);
  void onSyncCompleted();
  GlobalSyncBannerInputs readInputs() const;

  GlobalSyncBannerServices services_;
  state::ProviderContainer* container_ = nullptr;
  std::function<bool()> playerInFront_;
  std::unique_ptr<AutomaticSyncProgressToastModel> toast_;
  bool active_ = false;
  bool wasSyncing_ = false;
  std::optional<std::set<std::string>> previousIds_;
  std::optional<std::chrono::steady_clock::time_point> lastCompletion_;
  std::unique_ptr<ClockTimer> pollTimer_;
  std::unique_ptr<ClockTimer> heartbeat_;
  std::vector<state::ProviderSubscription> subscriptions_;
  int routerListener_ = 0;
  std::string routePath_;
};

}  // namespace ombrix
