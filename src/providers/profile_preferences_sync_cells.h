#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/preferences/token_storage.h"
#include "runtime/state/state.h"

namespace ombrix {

// The synced entries of a backend "values" object: texts under a
// per-profile key or a background-sync key; anything else is left out.
PreferenceChanges readSyncedPreferenceValues(const nlohmann::json& raw);

// Per-profile preference sync for the current profile; the value tells
// whether sync is on for it.
//
// Every build (a profile switch, a resume, an invalidation) pulls: it reads
// GET "/profiles/<id>/preferences", stores the backend's on/off flag and,
// when on, merges the backend's values into the local ones, refreshes the
// views of synced preferences when anything changed (or the profile
// changed), and uploads the journal. A failed pull falls back silently to
// the stored flag. Local changes of synced keys reach `flush` through the
// preference store's change listener. Results of a profile or selection
// that changed during a request are not written anywhere.
class ProfilePreferencesSyncNotifier
    : public state::AsyncNotifier<bool>,
      public std::enable_shared_from_this<ProfilePreferencesSyncNotifier> {
 public:
  QCoro::Task<bool> build(state::Ref& ref) override;

  // Both switches first wait for a pull in flight, so that its older answer
  // cannot overwrite the flag they store.
  //
  // Turns sync on: uploads the whole local snapshot (without the keys an
  // older backend refuses with 400, which are journalled instead), merges
  // the answer and starts a flush. Returns the backend's "newly_enabled".
  // Backend and format errors are thrown; the flag changes only after the
  // backend accepted.
  QCoro::Task<bool> enable();
  // Turns sync off on the backend, then locally (dropping the journal).
  QCoro::Task<void> disable();
  // Uploads the journal; at most one runs, later requests coalesce into one
  // follow-up. Never throws; what was not acknowledged stays journalled.
  QCoro::Task<void> flush();

 private:
  QCoro::Task<void> flushOnce();
  // Waits for a pull in flight to end (enable and disable run after it).
  QCoro::Task<void> settlePull();
  bool stillCurrent(int64_t epoch, const std::string& profileId);
  void refreshLocalReaders();

  bool flushInFlight_ = false;
  bool flushRequested_ = false;
  std::optional<std::string> lastProfileId_;
};

extern const state::AsyncNotifierProvider<ProfilePreferencesSyncNotifier>
    profilePreferencesSyncProvider;

}  // namespace ombrix
