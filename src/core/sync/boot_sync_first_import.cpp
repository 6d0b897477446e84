/*
 * Runs the one-source import that fills a new profile, and its later retry, as steps around a sync
 * gate. run() sets a running state, waits for the session, reads the profile and its sources,
 * picks one and hands it to the gate as a single work item. The import's waits can outlast the
 * session epoch or the pending setup, so its steps check both again afterwards and leave silently
 * when either is gone. The gate reports its end through the session state, which completeSetup()
 * reads. Exceptions stop at run(), which makes a recap of them, and at retry(), which puts the
 * earlier state back.
 */
#include "core/sync/boot_sync_first_import.h"

#include "base/errors/errors.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

// The running state of a first import before its gate starts.
BootSyncRunning firstImportRunning() {
  BootSyncRunning first;
  first.background = false;
  first.visible = true;
  // The count is known before the sources are read, because the import hands the gate a single
  // item.
  first.totalSources = 1;
  first.canCancel = false;
  return first;
}

// With an id, the first source of that id; without, the first active one.
std::optional<Source> chooseSource(const std::vector<Source>& sources,
                                   const std::optional<std::string>& sourceId) {
  for (const Source& s : sources) {
    // The id match ignores isActive, so an inactive source can come back here and is refused later
    // by the caller. With A inactive and B active, no id gives B, while the id of A gives A.
    if (sourceId ? s.id == *sourceId : s.isActive) return s;
  }
  return std::nullopt;
}

// Throws the failure a first import ends with when the chosen source cannot
// be imported now.
void requireImportable(const std::optional<Source>& chosen, bool playerActive, DateTime now) {
  // This test comes first because the next one dereferences the source. It covers an unknown id,
  // an inactive source and a list without an active one.
  if (!chosen || !chosen->isActive) throw StateError("The first profile has no active source");
  if (playerActive || serverSyncRunsNow(*chosen, now)) {
    throw StateError("The first source is already in use");
  }
}

SourceSyncWorkItem wholeCatalogueOf(const Source& source) {
  return SourceSyncWorkItem{source, allCatalogueContentTypes(), false};
}

BootSyncResult failedImport(const std::optional<Source>& chosen,
                            const std::optional<std::string>& sourceId, std::exception_ptr error) {
  BootSyncResult failed;
  // The failure can come before a source was chosen. If reading the sources throws while "s1" was
  // asked for, the result carries the id "s1" and an empty name; with no id asked for, both are
  // empty.
  failed.sourceId = chosen ? chosen->id : sourceId.value_or("");
  failed.sourceName = chosen ? chosen->name : "";
  failed.outcome = BootSyncOutcome::error;
  failed.error = std::move(error);
  return failed;
}

}  // namespace

BootSyncFirstImport::BootSyncFirstImport(std::shared_ptr<BootSyncSession> session,
                                         std::shared_ptr<BootSyncGate> gate)
    : session_(std::move(session)), gate_(std::move(gate)) {}

bool BootSyncFirstImport::ownedByCustomization() const {
  if (!session_->env().attached()) return false;
  // A setup marked for import after customization is enough by itself; the token owner is not
  // compared for it.
  if (customizationImportPending()) return true;
  const auto pending = session_->env().pendingCustomization();
  if (!pending || !pending->importPending) return false;
  // With no cached token owner, or one other than the customization's, the import is not held back
  // for it.
  const auto owner = session_->env().cachedTokenOwner();
  return owner && *owner == pending->ownerId;
}

bool BootSyncFirstImport::customizationImportPending() const {
  const auto setup = session_->env().firstSetupImport();
  return setup && setup->importAfterCustomization;
}

std::optional<FirstSetup> BootSyncFirstImport::pendingSetupFor(const std::string& profileId) const {
  auto setup = session_->env().firstSetupImport();
  if (setup && setup->profileId == profileId) return setup;
  return std::nullopt;
}

bool BootSyncFirstImport::isCurrent(const Attempt& attempt) const {
  return session_->isCurrent(attempt.epoch) && pendingSetupFor(attempt.profileId).has_value();
}

QCoro::Task<void> BootSyncFirstImport::run(std::string profileId,
                                           std::optional<std::string> sourceId, bool resume) {
  auto self = shared_from_this();
  // Shared with the steps, which fill in the chosen source, so the handler below can name it even
  // when a later step throws.
  auto attempt = std::make_shared<Attempt>();
  attempt->profileId = std::move(profileId);
  attempt->sourceId = std::move(sourceId);
  attempt->resume = resume;
  attempt->epoch = session_->epoch();
  session_->setState(firstImportRunning());
  try {
    auto importing = importSteps(attempt);
    co_await std::move(importing);
  } catch (...) {
    // A failure that arrives after the session moved on or the setup went away is dropped, since
    // the state no longer belongs to this attempt.
    if (isCurrent(*attempt)) {
      session_->setState(BootSyncRecap{
          {failedImport(attempt->chosen, attempt->sourceId, std::current_exception())}});
    }
  }
}

QCoro::Task<void> BootSyncFirstImport::importSteps(std::shared_ptr<Attempt> attempt) {
  auto self = shared_from_this();
  auto ready = session_->ensureReady();
  co_await std::move(ready);
  if (!isCurrent(*attempt)) co_return;
  auto profileReading = session_->env().currentProfile();
  const Profile profile = co_await std::move(profileReading);
  if (!isCurrent(*attempt)) co_return;
  // The check above comes first, so an outdated attempt leaves quietly while a current one on the
  // wrong profile fails into a recap.
  if (profile.id != attempt->profileId) throw StateError("The first profile is unavailable");
  auto sourcesReading = session_->env().sources();
  const std::vector<Source> sources = co_await std::move(sourcesReading);
  if (!isCurrent(*attempt)) co_return;
  attempt->chosen = chooseSource(sources, attempt->sourceId);
  // Must pass before alreadySynced() and importChosen(), which both dereference the chosen source.
  requireImportable(attempt->chosen, session_->env().playerActive(), session_->clock().now());
  auto checking = alreadySynced(attempt);
  const bool synced = co_await std::move(checking);
  if (!isCurrent(*attempt)) co_return;
  if (synced) {
    // No gate runs in this case, so the final state that completeSetup() looks for is set here.
    session_->setState(BootSyncDone{});
  } else {
    auto importing = importChosen(attempt, sources);
    co_await std::move(importing);
  }
  if (!isCurrent(*attempt)) co_return;
  completeSetup(*attempt);
}

QCoro::Task<bool> BootSyncFirstImport::alreadySynced(std::shared_ptr<Attempt> attempt) {
  auto self = shared_from_this();
  // Without resume the record of synced ids is not read, and a source listed there is imported
  // again.
  if (!attempt->resume) co_return false;
  auto reading = session_->env().profileSyncedIds(attempt->profileId);
  co_return (co_await std::move(reading)).count(attempt->chosen->id) != 0;
}

QCoro::Task<void> BootSyncFirstImport::importChosen(std::shared_ptr<Attempt> attempt,
                                                    std::vector<Source> sources) {
  auto self = shared_from_this();
  const Source& chosen = *attempt->chosen;
  // Set before the gate starts, because the gate hands this time to the sync as its notBefore
  // value.
  session_->setDecisionTime(session_->clock().now());
  session_->noteAutomaticAttempt(chosen.id, session_->decisionTime());
  auto registering = session_->env().registerBackgroundDefaults(sources, attempt->profileId);
  co_await std::move(registering);
  if (!isCurrent(*attempt)) co_return;
  const SourceSyncWorkItem item = wholeCatalogueOf(chosen);
  session_->reserveRequestedWork(attempt->profileId, {item});
  // Without budget or total cap, and not cancellable by the user.
  auto gate = gate_->run(BootSyncGate::Request{.profileId = attempt->profileId,
                                               .items = {item},
                                               .enforceCaps = false,
                                               .background = false,
                                               .cancellable = false});
  co_await std::move(gate);
}

// The session's start-up decision counts as taken; a successful import (or
// a source already synced) completes the first setup and warms the rails
// the library opens with. After a recap the import stays pending and the
// recovery page shows.
void BootSyncFirstImport::completeSetup(const Attempt& attempt) {
  session_->setDecided(true);
  // The gate returns normally after a failed sync too, so the outcome is read from the state it
  // left.
  if (!isBootSyncDone(session_->state())) return;
  if (const auto setup = pendingSetupFor(attempt.profileId)) {
    session_->env().completeFirstImport(*setup);
    session_->env().warmPopularRails();
  }
}

QCoro::Task<void> BootSyncFirstImport::retry(std::string profileId, std::string sourceId) {
  auto self = shared_from_this();
  // Kept by value because the gate replaces the session state: a retry begun from a recap gets
  // that recap back when a step throws.
  const BootSyncState before = session_->state();
  const uint64_t epoch = session_->epoch();
  try {
    auto retrying = retrySteps(profileId, sourceId, epoch);
    co_await std::move(retrying);
  } catch (...) {
    const auto error = std::current_exception();
    if (session_->isCurrent(epoch)) session_->setState(before);
    session_->env().logWarning("First import retry deferred",
                               {{"error_type", bootSyncErrorTypeName(error)}});
  }
}

QCoro::Task<void> BootSyncFirstImport::retrySteps(std::string profileId, std::string sourceId,
                                                  uint64_t epoch) {
  auto self = shared_from_this();
  auto ready = session_->ensureReady();
  co_await std::move(ready);
  auto profileReading = session_->env().currentProfile();
  const Profile profile = co_await std::move(profileReading);
  if (!session_->isCurrent(epoch) || profile.id != profileId) co_return;
  auto sourcesReading = session_->env().sources();
  const std::vector<Source> sources = co_await std::move(sourcesReading);
  const std::optional<Source> source = chooseSource(sources, sourceId);
  const DateTime now = session_->clock().now();
  // Asked after the last read, so a player started or a profile switched during the waits is
  // noticed. A refusal leaves the state untouched and logs nothing.
  if (!mayRetry(profileId, source, epoch, now)) co_return;
  session_->setDecisionTime(now);
  session_->noteAutomaticAttempt(source->id, now);
  auto gate = gate_->run(BootSyncGate::Request{
      .profileId = profileId, .items = {wholeCatalogueOf(*source)}, .enforceCaps = false});
  co_await std::move(gate);
}

bool BootSyncFirstImport::mayRetry(const std::string& profileId,
                                   const std::optional<Source>& source, uint64_t epoch,
                                   DateTime now) const {
  // The source is tested for presence before the two conditions that dereference it.
  return session_->isCurrent(epoch) && session_->env().currentProfileIdNow() == profileId &&
         !session_->env().playerActive() && source && source->isActive &&
         !serverSyncRunsNow(*source, now);
}

}  // namespace ombrix
