#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/startup/first_setup.h"
#include "core/startup/startup_hints.h"
#include "runtime/state/state.h"

namespace ombrix {

// The sign-in state as the first setup reads it: the status and the
// account owner (the user's id, else the account id in the stored token).
// Follows the account state cell.
enum class SetupSignInStatus { loading, authenticated, signedOut };
struct SetupSignIn {
  SetupSignInStatus status = SetupSignInStatus::signedOut;
  std::optional<std::string> owner;
  bool operator==(const SetupSignIn&) const = default;
};
extern const state::Provider<SetupSignIn> setupSignInProvider;

// The selected profile id (`selectedProfileIdProvider`).
extern const state::Provider<std::optional<std::string>> firstSetupSelectedProfileProvider;

// Remembers the first setup of the signed-in account for this process; only
// an open profile customisation outlasts it (in the start-up cache).
// Sign-out or another account empties it.
//
// Thread affinity: the UI thread.
class FirstSetupNotifier : public state::Notifier<std::optional<FirstSetup>> {
 public:
  // Stores or removes the pending customisation (the start-up cache).
  using PendingStore = std::function<QCoro::Task<void>(std::optional<PendingProfileCustomization>)>;

  // The start-up cache's `setPendingProfileCustomization`.
  static PendingStore startupCacheStore();

  explicit FirstSetupNotifier(PendingStore store = startupCacheStore())
      : store_(std::move(store)) {}
  std::optional<FirstSetup> build(state::Ref&) override { return std::nullopt; }

  // Registration: {owner, no profile, every flag false}.
  void begin(const std::string& ownerId);
  // The first profile was created (only when signed in with an owner).
  void completeProfile(bool addLater, bool importPending, const std::string& profileId);
  // The user customises the new profile (only when signed in with an owner);
  // the pending customisation is stored and awaited (failures ignored).
  QCoro::Task<void> beginProfileCustomization(bool importPending, std::string profileId);
  // Closes an open customisation: removes the stored one, then clears
  // `customizing` when the owner and profile are still the same.
  QCoro::Task<void> finishProfileCustomization();
  // The first import ended: only when `setup` is the current record.
  void completeImport(const FirstSetup& setup);

 private:
  void watchAccount();
  std::optional<std::string> signedInOwner();
  QCoro::Task<void> store(std::optional<PendingProfileCustomization> pending);

  PendingStore store_;
  bool watching_ = false;
  state::ProviderSubscription accountSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const state::NotifierProvider<FirstSetupNotifier> firstSetupProvider;

// The first setup when signed in as its owner; none otherwise.
extern const state::Provider<std::optional<FirstSetup>> currentFirstSetupProvider;
// The current first setup while its import is pending for the selected profile.
extern const state::Provider<std::optional<FirstSetup>> firstSetupImportProvider;

// The library import's progress as the progress page shows it: the bar's
// value limited to 0..1 (none: running), and the whole percentage.
struct LibraryProgressDisplay {
  std::optional<double> value;
  std::optional<int> percent;
};
LibraryProgressDisplay libraryProgressDisplay(std::optional<double> progress);

}  // namespace ombrix
