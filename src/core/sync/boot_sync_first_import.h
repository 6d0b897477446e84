#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source.h"
#include "core/startup/first_setup.h"
#include "core/sync/boot_sync_gate.h"
#include "core/sync/boot_sync_session.h"

namespace ombrix {

// The first import of a new profile: its chosen source, with all its
// content, in a foreground gate the user cannot cancel. A success completes
// the first setup; a failure leaves a recap for the recovery page, whose
// retry is here too. The workflow keeps the queue and the flags around
// these calls; this class does the work.
//
// Thread affinity: the UI thread. Kept in a shared_ptr: a running import
// holds it.
class BootSyncFirstImport : public std::enable_shared_from_this<BootSyncFirstImport> {
 public:
  BootSyncFirstImport(std::shared_ptr<BootSyncSession> session, std::shared_ptr<BootSyncGate> gate);

  // A profile customization owns the first import: the start-up decision
  // and the reevaluation step aside, and the customization starts it.
  bool ownedByCustomization() const;
  // The pending first-setup import belongs to a profile customization.
  bool customizationImportPending() const;
  // The first setup whose import is pending for the profile, if any.
  std::optional<FirstSetup> pendingSetupFor(const std::string& profileId) const;

  // Imports the source (none: the first active one; `resume`: a source
  // already synced for the profile is not synced again) and takes the
  // session's start-up decision. Ends without further effect once the
  // session, the notifier or the pending setup is gone; any other failure
  // ends in a recap with one error result. Never fails.
  QCoro::Task<void> run(std::string profileId, std::optional<std::string> sourceId, bool resume);

  // Syncs the source again in a foreground gate when the profile is still
  // current, no player is active and the source is free; a failure restores
  // the state found at the start and is logged. Does not complete the first
  // setup (the gate view does, when the gate ends done). Never fails.
  QCoro::Task<void> retry(std::string profileId, std::string sourceId);

 private:
  struct Attempt {
    std::string profileId;
    std::optional<std::string> sourceId;
    bool resume = false;
    uint64_t epoch = 0;
    std::optional<Source> chosen;
  };

  // Mounted, in the import's session, and the import still pending.
  bool isCurrent(const Attempt& attempt) const;
  QCoro::Task<void> importSteps(std::shared_ptr<Attempt> attempt);
  QCoro::Task<bool> alreadySynced(std::shared_ptr<Attempt> attempt);
  QCoro::Task<void> importChosen(std::shared_ptr<Attempt> attempt, std::vector<Source> sources);
  void completeSetup(const Attempt& attempt);

  QCoro::Task<void> retrySteps(std::string profileId, std::string sourceId, uint64_t epoch);
  // The profile is still current, no player is active and the source is
  // active and free.
  bool mayRetry(const std::string& profileId, const std::optional<Source>& source, uint64_t epoch,
                DateTime now) const;

  std::shared_ptr<BootSyncSession> session_;
  std::shared_ptr<BootSyncGate> gate_;
};

}  // namespace ombrix
